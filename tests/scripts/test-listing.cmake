# The tests of the build folder BUILD as ctest lists them: sets listing (ctest's JSON) and count
# (how many), or stops when ctest cannot list them or lists none. Included by the checks here.
#
# ctest, even only listing, writes its Testing/Temporary/LastTest.log afresh: asked of the build
# being tested, it would replace the record of the run this check is part of by an empty one.
# It lists a copy of the build's test files instead (they name programs and included files by
# their full paths, subfolders relative to themselves), in a folder of its own.
string(RANDOM LENGTH 8 suffix)
set(copy "$ENV{TMPDIR}")
if(copy STREQUAL "")
    set(copy /tmp)
endif()
set(copy "${copy}/frostelle-listing-${suffix}")
# The files are followed from the top one through their subdirs() lines, not searched for: the
# build folder may hold whole system roots.
set(folders .)
while(folders)
    list(POP_FRONT folders folder)
    set(file "${BUILD}/${folder}/CTestTestfile.cmake")
    if(NOT EXISTS "${file}")
        continue()
    endif()
    file(COPY "${file}" DESTINATION "${copy}/${folder}")
    file(STRINGS "${file}" subdirs REGEX "^subdirs\\(\"[^\"]+\"\\)$")
    foreach(line IN LISTS subdirs)
        string(REGEX REPLACE "^subdirs\\(\"([^\"]+)\"\\)$" "\\1" sub "${line}")
        # A folder outside the build is named by its full path: ctest reads it where it is.
        if(IS_ABSOLUTE "${sub}")
            continue()
        endif()
        list(APPEND folders "${folder}/${sub}")
    endforeach()
endwhile()
execute_process(COMMAND ${CTEST} --test-dir ${copy} --show-only=json-v1
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${copy}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest could not list the tests of ${BUILD}: ${errors}")
endif()
string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
    message(FATAL_ERROR "ctest lists no tests in ${BUILD}")
endif()
