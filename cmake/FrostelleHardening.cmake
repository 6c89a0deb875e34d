# Optimised builds get the hardening Debian builds its own packages with (dpkg-buildflags):
# stack protection, checked libc calls, a read-only global offset table, and control-flow
# protection where the target has it (x86's CET; arm64 and armhf have none of that name). Each
# flag only where the compiler takes it for the target, so that a cross build stays clean under
# -Werror. The sanitizer build instruments the code its own way and stays without.
include(CheckCXXCompilerFlag)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT FROSTELLE_SANITIZERS)
    foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "FROSTELLE_HAS${flag}" variable)
        check_cxx_compiler_flag(${flag} ${variable})
        if(${variable})
            add_compile_options(${flag})
        endif()
    endforeach()
    add_compile_definitions(_FORTIFY_SOURCE=2)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
