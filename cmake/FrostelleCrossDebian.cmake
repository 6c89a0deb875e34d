# A cross build for another Debian architecture against a root of that architecture's packages
# (tests/cross/ makes one): FROSTELLE_CROSS_TRIPLET names the compiler (aarch64-linux-gnu,
# arm-linux-gnueabihf: crossbuild-essential-arm64, -armhf) and FROSTELLE_SYSROOT the root. Qt's
# code generators (moc, uic, rcc) are the build machine's own, from QT_HOST_PATH; the programs
# built run under qemu's user emulation, which finds their libraries in the root.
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
if(FROSTELLE_CROSS_TRIPLET MATCHES "^aarch64-")
    set(CMAKE_SYSTEM_PROCESSOR aarch64)
    set(qemu qemu-aarch64-static)
elseif(FROSTELLE_CROSS_TRIPLET MATCHES "^arm-")
    set(CMAKE_SYSTEM_PROCESSOR armv7l)
    set(qemu qemu-arm-static)
else()
    message(FATAL_ERROR "no cross build for ${FROSTELLE_CROSS_TRIPLET}")
endif()
set(CMAKE_CXX_COMPILER ${FROSTELLE_CROSS_TRIPLET}-g++)
set(CMAKE_C_COMPILER ${FROSTELLE_CROSS_TRIPLET}-gcc)
set(CMAKE_LIBRARY_ARCHITECTURE ${FROSTELLE_CROSS_TRIPLET})
set(CMAKE_SYSROOT ${FROSTELLE_SYSROOT})

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(ENV{PKG_CONFIG_SYSROOT_DIR} ${FROSTELLE_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${FROSTELLE_SYSROOT}/usr/lib/${FROSTELLE_CROSS_TRIPLET}/pkgconfig:${FROSTELLE_SYSROOT}/usr/share/pkgconfig")

# Test programs, GoogleTest's discovery of their tests and the trace tool drawing the icons run
# under the emulator. Under its root prefix Qt does not find its plugins by itself (the
# offscreen platform): they are named.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env
    QT_PLUGIN_PATH=/usr/lib/${FROSTELLE_CROSS_TRIPLET}/qt6/plugins
    ${qemu} -L ${FROSTELLE_SYSROOT})
