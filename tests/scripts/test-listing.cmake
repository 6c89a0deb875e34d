# The tests of the build folder BUILD as ctest lists them: sets listing (ctest's JSON) and count
# (how many), or stops when ctest cannot list them or lists none. Included by the checks here.
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} --show-only=json-v1
    OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ctest could not list the tests of ${BUILD}: ${errors}")
endif()
string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
    message(FATAL_ERROR "ctest lists no tests in ${BUILD}")
endif()
