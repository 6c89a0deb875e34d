# Names every test of a build whose name is longer than 56 characters, with its length, and
# fails if there is one. ctest pads each result line to its longest name: with the count and
# number in front ("262/294 Test #247: ", 19 columns), the space and dots after the name (4)
# and the status ("***Failed    1.62 sec", 21), a name of 56 keeps every line within 100.
#   cmake -DCTEST=ctest -DBUILD=build-folder -P every-test-name-fits-a-line.cmake
set(longest 56)
include(${CMAKE_CURRENT_LIST_DIR}/test-listing.cmake)
set(too_long "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON name GET "${listing}" tests ${i} name)
    string(LENGTH "${name}" length)
    if(length GREATER longest)
        list(APPEND too_long "${length} ${name}")
    endif()
endforeach()
list(LENGTH too_long over)
if(over GREATER 0)
    list(JOIN too_long "\n  " names)
    message(FATAL_ERROR
        "${over} of ${count} test names are longer than ${longest} characters:\n  ${names}")
endif()
message(STATUS "all ${count} test names are at most ${longest} characters long")
