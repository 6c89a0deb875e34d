# Names every test of a build that has no TIMEOUT of its own, and fails if there is one: such a
# test, hung, would be reported only at the preset's default, minutes later.
#   cmake -DCTEST=ctest -DBUILD=build-folder -P every-test-has-a-timeout.cmake
include(${CMAKE_CURRENT_LIST_DIR}/test-listing.cmake)
set(without "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    # string(JSON) parses all the text it is given at each call: reading the properties from one
    # test's entry, not from the whole listing, keeps the check linear (it took over 30 s on a
    # loaded machine with four cores, 10 s on an idle one).
    string(JSON test GET "${listing}" tests ${i})
    string(JSON name GET "${test}" name)
    # What GoogleTest's discovery puts in place of a program this build leaves out (the tsan
    # build builds only some) is no test.
    if(name MATCHES "_NOT_BUILT$")
        continue()
    endif()
    set(timeout "")
    string(JSON properties ERROR_VARIABLE none LENGTH "${test}" properties)
    if(NOT none AND properties GREATER 0)
        math(EXPR last_property "${properties} - 1")
        foreach(j RANGE ${last_property})
            string(JSON property GET "${test}" properties ${j} name)
            if(property STREQUAL "TIMEOUT")
                string(JSON timeout GET "${test}" properties ${j} value)
            endif()
        endforeach()
    endif()
    if(timeout STREQUAL "" OR timeout LESS_EQUAL 0)
        list(APPEND without "${name}")
    endif()
endforeach()
list(LENGTH without missing)
if(missing GREATER 0)
    list(JOIN without "\n  " names)
    message(FATAL_ERROR "${missing} of ${count} tests have no TIMEOUT of their own:\n  ${names}")
endif()
message(STATUS "all ${count} tests have a TIMEOUT of their own")
