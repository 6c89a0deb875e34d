#!/usr/bin/env bash
# The listing checks (every-test-*.cmake) in a small project of their own, run by ctest beside
# another test as make test runs them: they pass, and the build's Testing/Temporary/LastTest.log
# still holds the whole run afterwards, each test's entry and output, which is where one reads
# why a test skipped.  listing-keeps-last-test-log.sh CHECKS-FOLDER
set -u
checks=$(cd "$1" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/frostelle-listing.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A test in a subfolder as well: the listing follows the build's folders.
mkdir -p "$work/project/sub"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(fixture LANGUAGES NONE)
enable_testing()
foreach(check has-a-timeout name-fits-a-line)
    add_test(NAME every_test_\${check} COMMAND \${CMAKE_COMMAND} -DCTEST=\${CMAKE_CTEST_COMMAND}
        -DBUILD=\${PROJECT_BINARY_DIR} -P $checks/every-test-\${check}.cmake)
    set_tests_properties(every_test_\${check} PROPERTIES TIMEOUT 30)
endforeach()
add_subdirectory(sub)
CMAKE
cat >"$work/project/sub/CMakeLists.txt" <<'CMAKE'
add_test(NAME says_hello COMMAND echo hello-from-the-fixture)
set_tests_properties(says_hello PROPERTIES TIMEOUT 5)
CMAKE
cmake -S "$work/project" -B "$work/build" >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; exit 1; }
(cd "$work/build" && ctest -j 3 --output-on-failure) >"$work/ctest.log" 2>&1 \
    || fail "the fixture's tests failed: $(cat "$work/ctest.log")"

log=$work/build/Testing/Temporary/LastTest.log
[ -f "$log" ] || fail "the run left no LastTest.log"
for name in every_test_has-a-timeout every_test_name-fits-a-line says_hello; do
    grep -qF "Test: $name" "$log" 2>/dev/null || fail "LastTest.log has no entry for $name ($(wc -c <"$log" 2>/dev/null) bytes)"
done
grep -qF hello-from-the-fixture "$log" 2>/dev/null || fail "LastTest.log lacks a test's output"
[ "$failures" -eq 0 ] && echo "the listing checks pass and leave the run's LastTest.log whole"
exit $((failures > 0))
