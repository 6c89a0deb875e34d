# The sanitizers a build is instrumented with, as -fsanitize takes them: "" (none),
# "address,undefined", "thread", "fuzzer-no-link,address,undefined" (the fuzz targets link
# libFuzzer themselves). Every target, the tests' among them, is compiled and linked with them;
# what depends on whether a build is sanitized (hardening, the leak check's own tests, the
# package) asks this variable, not the compiler flags.
set(FROSTELLE_SANITIZERS "" CACHE STRING
    "Sanitizers to build with, comma-separated as for -fsanitize (empty: none)")

if(FROSTELLE_SANITIZERS)
    string(REPLACE "," ";" sanitizers "${FROSTELLE_SANITIZERS}")
    if("thread" IN_LIST sanitizers AND "address" IN_LIST sanitizers)
        message(FATAL_ERROR "FROSTELLE_SANITIZERS: thread and address cannot be combined")
    endif()
    # Instrumentation for libFuzzer is compiled in; linking the fuzzer's main is for the fuzz
    # targets alone, which ask for it themselves.
    set(linked ${sanitizers})
    list(REMOVE_ITEM linked fuzzer-no-link)
    list(JOIN linked "," linked)

    add_compile_options(-fsanitize=${FROSTELLE_SANITIZERS} -fno-omit-frame-pointer)
    if("undefined" IN_LIST sanitizers)
        # Undefined behaviour fails the test that meets it rather than scrolling past in its log.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
    add_link_options(-fsanitize=${linked})

    # A compiler without the runtime (libclang-rt-dev for clang) fails here with the sanitizers'
    # names, not in the middle of the build.
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=${FROSTELLE_SANITIZERS}")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=${linked}")
    # The result is kept per choice of sanitizers, so that changing them checks again.
    string(MAKE_C_IDENTIFIER "FROSTELLE_SANITIZERS_LINK_${FROSTELLE_SANITIZERS}" links)
    check_cxx_source_compiles("int main() { return 0; }" ${links})
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(NOT ${links})
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} cannot build with -fsanitize=${FROSTELLE_SANITIZERS}")
    endif()
endif()
