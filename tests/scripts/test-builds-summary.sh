#!/usr/bin/env bash
# make test's runner of builds (scripts/test-builds) on a small project of its own, with real
# CMake and ctest: a build with failing, skipping and disabled tests, one that passes with a
# skip, a slow one, one whose build fails and a failing format check. Every build runs whatever
# the ones before it gave; the summary counts each build's passed, skipped and failed tests,
# names the skips with their reasons and the failures, and gives the whole run's time; a quiet
# stretch is broken by a line naming the test still running; the status says whether anything
# failed.
set -u
runner=$(realpath "$1")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/XXXXXX)
trap 'rm -rf "$work"' EXIT
project=$work/project
mkdir -p "$project"

# A project without a compiler: each preset's tests are commands. Every build has a passing
# test and one that skips saying why, after a line that is not its reason. "flaky" adds two
# failing tests (one fails, one runs past its timeout), one that skips in silence and a disabled
# one; "slow" a test that is quiet for longer than the heartbeat; "broken" cannot build.
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(fixture LANGUAGES NONE)
enable_testing()
if(BREAK_BUILD)
    add_custom_target(broken ALL COMMAND false)
endif()
add_test(NAME passes COMMAND true)
add_test(NAME skips_on_purpose COMMAND sh -c "echo SKIP: no frobnicator here; echo bye; exit 77")
set_tests_properties(skips_on_purpose PROPERTIES SKIP_RETURN_CODE 77)
if(FAIL_TESTS)
    add_test(NAME skips_in_silence COMMAND sh -c "exit 77")
    add_test(NAME switched_off COMMAND true)
    add_test(NAME fails_on_purpose COMMAND false)
    add_test(NAME hangs_on_purpose COMMAND sleep 30)
    set_tests_properties(skips_in_silence PROPERTIES SKIP_RETURN_CODE 77)
    set_tests_properties(switched_off PROPERTIES DISABLED ON)
    # Newer ctest lists a failed test's labels after it.
    set_tests_properties(fails_on_purpose hangs_on_purpose PROPERTIES LABELS unit)
    set_tests_properties(hangs_on_purpose PROPERTIES TIMEOUT 1)
endif()
if(SLOW_TEST)
    add_test(NAME takes_a_while COMMAND sleep 4)
endif()
CMAKE
preset() { # name, cache variables
    printf '{"name": "%s", "generator": "Ninja", "binaryDir": "${sourceDir}/build/%s", "cacheVariables": {%s}}' "$1" "$1" "$2"
}
presets="flaky good slow broken"
list() { # JSON of one kind of preset, each of the name given
    local name sep=
    for name in $presets; do
        printf '%s{"name": "%s", "configurePreset": "%s"}' "$sep" "$name" "$name"
        sep=,
    done
}
cat >"$project/CMakePresets.json" <<JSON
{
    "version": 6,
    "configurePresets": [
        $(preset flaky '"FAIL_TESTS": "ON"'),
        $(preset good ''),
        $(preset slow '"SLOW_TEST": "ON"'),
        $(preset broken '"BREAK_BUILD": "ON"')
    ],
    "buildPresets": [$(list)],
    "testPresets": [$(list)]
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
# What the summary says of each case: a line like the regular expression, and why.
expected=(
    '^  format check +failed|a failing format check is named'
    '^  flaky +passed 1, skipped 3 \(skips_on_purpose: no frobnicator here; skips_in_silence: it gave no reason; switched_off: Disabled\), failed 2 \(fails_on_purpose; hangs_on_purpose \(Timeout\)\), [0-9]+ s$|skips are counted apart from passes, each with its reason, and the failures named, a timeout as one'
    '^  good +passed 1, skipped 1 \(skips_on_purpose: no frobnicator here\), failed 0, [0-9]+ s$|the build after a failed one runs and passes, its skip not counted as a pass'
    '^  broken +failed: the build stopped|a build that fails is named, and its tests not run'
    '^the whole run took [0-9]+ min [0-9]+ s$|the wall time of the whole run is given'
    '^3 of 4 failed$|three of the four rows failed'
)
for case in "${expected[@]}"; do has "${case%%|*}" "${case#*|}"; done
order=$(sed -n 's/^  \([a-z]*\) .*/\1/p' <<<"$summary" | tr '\n' ' ')
[ "$order" = "format flaky good broken " ] || fail "the summary's rows are '$order', not in the order run"
[ -d "$project/build/good/Testing" ] || fail "the good build's tests did not run after the failing one"

# All passing: status 0, skips and all.
run 0 --format-check good
has '^  format check +passed$' "a clean format check passes"
has '^all 2 passed$' "nothing failed"

# A name that is no preset fails its row, and the rest goes on.
run 1 nonesuch good
has '^  nonesuch +failed: the build stopped' "an unknown preset is a failed build"
has '^  good +passed' "the build after an unknown preset runs"

# A test quiet for longer than the heartbeat: a line names it while it runs, and only then.
TEST_BUILDS_HEARTBEAT=2 run 0 slow
grep -qE '^== [0-9]+ s into the slow build, still running: takes_a_while$' "$work/out" \
    || fail "no line named the test still running: $(cat "$work/out")"
TEST_BUILDS_HEARTBEAT=2 run 0 good
grep -q 'still running' "$work/out" && fail "a heartbeat came where nothing was quiet: $(cat "$work/out")"

[ "$failures" -eq 0 ] && echo "test-builds runs every build, counts and names its skips and failures, and is never long silent"
exit $((failures > 0))
