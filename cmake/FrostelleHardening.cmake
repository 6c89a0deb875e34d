# Optimised builds get the hardening Debian builds its own packages with (dpkg-buildflags):
# stack protection, checked libc calls, a read-only global offset table. The sanitizer build
# instruments the code its own way and stays without.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT FROSTELLE_SANITIZERS)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection)
    add_compile_definitions(_FORTIFY_SOURCE=2)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
