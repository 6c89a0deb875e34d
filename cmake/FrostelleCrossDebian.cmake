# A cross build for another Debian architecture against a root of that architecture's packages
# (tests/cross/ makes one): FROSTELLE_CROSS_TRIPLET names the compiler (aarch64-linux-gnu,
# arm-linux-gnueabihf, i686-linux-gnu, powerpc64le-linux-gnu, s390x-linux-gnu,
# riscv64-linux-gnu: crossbuild-essential-ARCH, g++-riscv64-linux-gnu) and FROSTELLE_SYSROOT the
# root. Qt's code generators (moc, uic, rcc) are the build machine's own, from QT_HOST_PATH; the
# programs built run under qemu's user emulation, which finds their libraries in the root, or,
# for i386, natively through the root's own loader (qemu's x87 is not the processor's).
foreach(variable FROSTELLE_CROSS_TRIPLET FROSTELLE_SYSROOT)
    if(NOT ${variable} AND DEFINED ENV{_${variable}})
        set(${variable} "$ENV{_${variable}}")
    endif()
    if(NOT ${variable})
        message(FATAL_ERROR "the cross build needs ${variable}")
    endif()
    # try_compile reads this file again in a project of its own, where only the environment is.
    set(ENV{_${variable}} "${${variable}}")
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
# Debian's library folder is the triplet's, but for i386's (i386-linux-gnu, where the compiler
# is i686-linux-gnu).
set(multiarch ${FROSTELLE_CROSS_TRIPLET})
set(qemu)
if(FROSTELLE_CROSS_TRIPLET MATCHES "^aarch64-")
    set(CMAKE_SYSTEM_PROCESSOR aarch64)
    set(qemu qemu-aarch64-static)
elseif(FROSTELLE_CROSS_TRIPLET MATCHES "^arm-")
    set(CMAKE_SYSTEM_PROCESSOR armv7l)
    set(qemu qemu-arm-static)
elseif(FROSTELLE_CROSS_TRIPLET MATCHES "^i686-")
    set(CMAKE_SYSTEM_PROCESSOR i686)
    set(multiarch i386-linux-gnu)
elseif(FROSTELLE_CROSS_TRIPLET MATCHES "^powerpc64le-")
    set(CMAKE_SYSTEM_PROCESSOR ppc64le)
    set(qemu qemu-ppc64le-static)
elseif(FROSTELLE_CROSS_TRIPLET MATCHES "^s390x-")
    set(CMAKE_SYSTEM_PROCESSOR s390x)
    set(qemu qemu-s390x-static)
elseif(FROSTELLE_CROSS_TRIPLET MATCHES "^riscv64-")
    set(CMAKE_SYSTEM_PROCESSOR riscv64)
    set(qemu qemu-riscv64-static)
else()
    message(FATAL_ERROR "no cross build for ${FROSTELLE_CROSS_TRIPLET}")
endif()
set(CMAKE_CXX_COMPILER ${FROSTELLE_CROSS_TRIPLET}-g++)
set(CMAKE_C_COMPILER ${FROSTELLE_CROSS_TRIPLET}-gcc)
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})
set(CMAKE_SYSROOT ${FROSTELLE_SYSROOT})

# A root of another release than the cross compiler's (riscv64's, Debian 13's, on Debian 12)
# has newer C and C++ libraries, which its own libraries need: they come before the compiler's.
# Debian 12's compiler for riscv64 leaves atomics narrower than a word to libatomic.
execute_process(COMMAND ${FROSTELLE_CROSS_TRIPLET}-gcc -dumpversion
    OUTPUT_VARIABLE compiler_version OUTPUT_STRIP_TRAILING_WHITESPACE)
file(GLOB root_compilers LIST_DIRECTORIES true "${FROSTELLE_SYSROOT}/usr/lib/gcc/${multiarch}/*")
if(root_compilers AND NOT EXISTS "${FROSTELLE_SYSROOT}/usr/lib/gcc/${multiarch}/${compiler_version}")
    list(GET root_compilers -1 root_compiler)
    foreach(kind EXE SHARED MODULE)
        set(CMAKE_${kind}_LINKER_FLAGS_INIT "-L${root_compiler} -L${FROSTELLE_SYSROOT}/usr/lib/${multiarch} -L${FROSTELLE_SYSROOT}/lib/${multiarch}")
    endforeach()
    set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-Wl,--push-state,--as-needed -latomic -Wl,--pop-state")
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(ENV{PKG_CONFIG_SYSROOT_DIR} ${FROSTELLE_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${FROSTELLE_SYSROOT}/usr/lib/${multiarch}/pkgconfig:${FROSTELLE_SYSROOT}/usr/share/pkgconfig")

# Test programs, GoogleTest's discovery of their tests and the trace tool drawing the icons run
# under the emulator, or through the root's loader with the root's libraries. Under the root's
# prefix Qt does not find its plugins by itself (the offscreen platform): they are named.
if(qemu)
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env
        QT_PLUGIN_PATH=/usr/lib/${multiarch}/qt6/plugins
        ${qemu} -L ${FROSTELLE_SYSROOT})
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env
        QT_PLUGIN_PATH=${FROSTELLE_SYSROOT}/usr/lib/${multiarch}/qt6/plugins
        ${FROSTELLE_SYSROOT}/lib/ld-linux.so.2
        --library-path ${FROSTELLE_SYSROOT}/usr/lib/${multiarch}:${FROSTELLE_SYSROOT}/lib/${multiarch})
endif()
