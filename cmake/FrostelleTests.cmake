# Every test has a TIMEOUT of its own, near its real length: a few times its longest run on two
# loaded cores, so that a hang is reported in seconds, under the test's own name, and never only
# at the preset's default. A test gives it as usual,
#     set_tests_properties(name PROPERTIES TIMEOUT 30 ...)
# and a GoogleTest program through frostelle_gtests below. The sanitizer builds run the same
# tests several times slower: each folder's timeouts are multiplied by FROSTELLE_TIMEOUT_SCALE.
# The test tests_have_their_own_timeout names any test without one.
if(FROSTELLE_SANITIZERS MATCHES "thread")
    set(frostelle_default_timeout_scale 6)
elseif(FROSTELLE_SANITIZERS)
    set(frostelle_default_timeout_scale 4)
else()
    set(frostelle_default_timeout_scale 1)
endif()
set(FROSTELLE_TIMEOUT_SCALE ${frostelle_default_timeout_scale} CACHE STRING
    "Factor on every test's timeout (4 under AddressSanitizer, 6 under ThreadSanitizer)")

# The timeout for the tests of a GoogleTest program, for each of its tests, and their labels;
# parameterised tests are named by their generator's names alone, without the value that
# GoogleTest prints after them:
#     frostelle_gtests(target TIMEOUT seconds LABELS label...)
function(frostelle_gtests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "LABELS")
    if(NOT arg_TIMEOUT)
        message(FATAL_ERROR "frostelle_gtests(${target}): a TIMEOUT is needed")
    endif()
    math(EXPR timeout "${arg_TIMEOUT} * ${FROSTELLE_TIMEOUT_SCALE}")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${timeout})
endfunction()

# Multiplies the TIMEOUT of every test of the calling folder by FROSTELLE_TIMEOUT_SCALE, once
# the folder is done (CMake 3.25 reaches a test's properties from its own folder only). Every
# folder with tests calls it first: frostelle_scale_timeouts()
function(frostelle_scale_timeouts)
    cmake_language(DEFER CALL _frostelle_scale_timeouts_now)
endfunction()

function(_frostelle_scale_timeouts_now)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        get_test_property(${test} TIMEOUT timeout)
        if(timeout)
            math(EXPR timeout "${timeout} * ${FROSTELLE_TIMEOUT_SCALE}")
            set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
        endif()
    endforeach()
endfunction()

# A long test in steps that ctest runs one after the other and reports one by one, so that none
# is silent for long: COMMAND is run with each step's name as its last argument.
#     frostelle_test_steps(prefix COMMAND command... STEPS step... [CLEANUP step]
#         TIMEOUT seconds [FIRST_TIMEOUT seconds] LABELS label...)
# The tests are prefix_step. Each step needs the one before it (a fixture), so a failed step
# leaves those after it unrun; the first step may take FIRST_TIMEOUT (it may make what the later
# ones reuse), and the CLEANUP step runs after all the others, whatever became of them. They run
# beside the other tests; a test that must wait for the whole chain to end (for its disk space,
# say) requires the fixture prefix_done, which the CLEANUP step sets up. All skip with status 77.
# A chain that is the longest path of the run gives a COST: ctest starts the costliest tests
# that are ready first, where it has no times of its own from an earlier run.
#     frostelle_test_steps(... [COST cost])
function(frostelle_test_steps prefix)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;FIRST_TIMEOUT;CLEANUP;COST"
        "COMMAND;STEPS;LABELS")
    if(NOT arg_TIMEOUT OR NOT arg_STEPS OR NOT arg_COMMAND)
        message(FATAL_ERROR "frostelle_test_steps(${prefix}): COMMAND, STEPS and TIMEOUT needed")
    endif()
    set(previous "")
    set(fixtures "")
    foreach(step IN LISTS arg_STEPS)
        set(name ${prefix}_${step})
        string(REPLACE "-" "_" name ${name})
        add_test(NAME ${name} COMMAND ${arg_COMMAND} ${step})
        set(timeout ${arg_TIMEOUT})
        if(NOT previous AND arg_FIRST_TIMEOUT)
            set(timeout ${arg_FIRST_TIMEOUT})
        endif()
        set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${timeout}
            SKIP_RETURN_CODE 77 FIXTURES_SETUP ${name})
        if(previous)
            set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${previous})
        endif()
        set(previous ${name})
        list(APPEND fixtures ${name})
    endforeach()
    if(arg_CLEANUP)
        set(name ${prefix}_${arg_CLEANUP})
        add_test(NAME ${name} COMMAND ${arg_COMMAND} ${arg_CLEANUP})
        set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT}
            SKIP_RETURN_CODE 77 FIXTURES_CLEANUP "${fixtures}" FIXTURES_SETUP ${prefix}_done)
        list(APPEND fixtures ${name})
    endif()
    if(arg_COST)
        set_tests_properties(${fixtures} PROPERTIES COST ${arg_COST})
    endif()
endfunction()
