#!/usr/bin/env bash
# make test's runner of builds (scripts/test-builds) on a small project of its own, with real
# CMake and ctest: a build with failing tests, one that passes, one whose build fails and a
# failing format check. Every build runs whatever the ones before it gave, the summary names
# each build's result and its failed tests, and the status says whether anything failed.
set -u
runner=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/XXXXXX)
trap 'rm -rf "$work"' EXIT
project=$work/project
mkdir -p "$project"

# A project without a compiler: each preset's tests are commands. "flaky" has two failing tests
# (one fails, one runs past its timeout) and one passing; "good" passes; "broken" cannot build.
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(fixture LANGUAGES NONE)
enable_testing()
if(BREAK_BUILD)
    add_custom_target(broken ALL COMMAND false)
endif()
add_test(NAME passes COMMAND true)
if(FAIL_TESTS)
    add_test(NAME fails_on_purpose COMMAND false)
    add_test(NAME hangs_on_purpose COMMAND sleep 30)
    # Newer ctest lists a failed test's labels after it.
    set_tests_properties(fails_on_purpose hangs_on_purpose PROPERTIES LABELS unit)
    set_tests_properties(hangs_on_purpose PROPERTIES TIMEOUT 1)
endif()
CMAKE
preset() { # name, cache variables
    printf '{"name": "%s", "generator": "Ninja", "binaryDir": "${sourceDir}/build/%s", "cacheVariables": {%s}}' "$1" "$1" "$2"
}
cat >"$project/CMakePresets.json" <<JSON
{
    "version": 6,
    "configurePresets": [
        $(preset flaky '"FAIL_TESTS": "ON"'),
        $(preset good ''),
        $(preset broken '"BREAK_BUILD": "ON"')
    ],
    "buildPresets": [
        {"name": "flaky", "configurePreset": "flaky"},
        {"name": "good", "configurePreset": "good"},
        {"name": "broken", "configurePreset": "broken"}
    ],
    "testPresets": [
        {"name": "flaky", "configurePreset": "flaky"},
        {"name": "good", "configurePreset": "good"},
        {"name": "broken", "configurePreset": "broken"}
    ]
}
JSON
# The two targets the runner asks of the project's Makefile; FORMAT=bad fails the format check.
printf '%s\n' '.PHONY: build format-check' 'build:' '	@cmake --preset $(PRESET) >/dev/null && cmake --build --preset $(PRESET) -j $(JOBS)' \
    'format-check:' '	@test "$(FORMAT)" != bad' >"$project/Makefile"

run() { # expected status, arguments...
    local expected=$1
    shift
    (cd "$project" && bash "$runner" -j 2 "$@") >"$work/out" 2>&1
    status=$?
    summary=$(sed -n '/^== summary$/,$p' "$work/out")
    [ "$status" -eq "$expected" ] || fail "test-builds $* ended with status $status, not $expected: $(tail -n 20 "$work/out")"
    [ -n "$summary" ] || fail "test-builds $* printed no summary"
}
has() { # line the summary must hold (an extended regular expression), what it shows
    grep -qE -- "$1" <<<"$summary" || fail "$2: the summary has no line like '$1': $summary"
}

# The failing build first: the others still run, and each has its line in the order given.
FORMAT=bad run 1 --format-check flaky good broken
has '^  format check +failed' "a failing format check is named"
has '^  flaky +failed: 2 of 3 tests, [0-9]+ s: fails_on_purpose, hangs_on_purpose \(Timeout\)$' \
    "the failed tests are named, a timeout as one"
has '^  good +passed: 1 tests, [0-9]+ s$' "the build after a failed one runs and passes"
has '^  broken +failed: the build stopped' "a build that fails is named, and its tests not run"
order=$(sed -n 's/^  \([a-z]*\) .*/\1/p' <<<"$summary" | tr '\n' ' ')
[ "$order" = "format flaky good broken " ] || fail "the summary's rows are '$order', not in the order run"
has '^3 of 4 failed$' "three of the four rows failed"
[ -d "$project/build/good/Testing" ] || fail "the good build's tests did not run after the failing one"

# All passing: status 0.
run 0 --format-check good
has '^  format check +passed$' "a clean format check passes"
has '^all 2 passed$' "nothing failed"

# A name that is no preset fails its row, and the rest goes on.
run 1 nonesuch good
has '^  nonesuch +failed: the build stopped' "an unknown preset is a failed build"
has '^  good +passed' "the build after an unknown preset runs"

[ "$failures" -eq 0 ] && echo "test-builds runs every build, names each failure in its summary and fails when one did"
exit $((failures > 0))
