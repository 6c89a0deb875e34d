#pragma once

// Every function of libcups that printing calls, for CupsLibrary to declare and look up. The
// build reads the same list (src/window/print/CMakeLists.txt): the package depends on the
// version of libcups that brought the newest of them, as it would if the program linked it.
// clang-format off: one a line
#define FROSTELLE_CUPS_FUNCTIONS(function)                                                         \
    function(cupsDoRequest)                                                                        \
    function(cupsEncryption)                                                                       \
    function(cupsLastError)                                                                        \
    function(cupsServer)                                                                           \
    function(cupsUser)                                                                             \
    function(httpAssembleURIf)                                                                     \
    function(httpClose)                                                                            \
    function(httpConnect2)                                                                         \
    function(httpSetTimeout)                                                                       \
    function(ippAddBoolean)                                                                        \
    function(ippAddInteger)                                                                        \
    function(ippAddString)                                                                         \
    function(ippAddStrings)                                                                        \
    function(ippDelete)                                                                            \
    function(ippFindAttribute)                                                                     \
    function(ippFirstAttribute)                                                                    \
    function(ippGetBoolean)                                                                        \
    function(ippGetCount)                                                                          \
    function(ippGetInteger)                                                                        \
    function(ippGetName)                                                                           \
    function(ippGetStatusCode)                                                                     \
    function(ippGetString)                                                                         \
    function(ippNewRequest)                                                                        \
    function(ippNextAttribute)                                                                     \
    function(ippPort)
// clang-format on
