# `make package`: a Debian package of what the install rules put in place, frostelle_<version>_
# <arch>.deb, its library dependencies found by dpkg-shlibdeps from the binaries themselves.
set(CPACK_GENERATOR DEB)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME frostelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Frostelle developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "program that draws the Koch snowflake")
set(CPACK_PACKAGE_DESCRIPTION [=[
Frostelle ("Koch'sche Frostelle") draws the Koch snowflake, the classic
fractal curve, to a depth from 0 to 12 in one window: a panel with the depth
control and the button "Zeichnen" (draw), and the drawing area. The geometry
is exactly defined (32-bit floats in 80-bit arithmetic, halves rounded to
even), so a press gives the same pixels on every machine.

The package also holds frostelle-trace, which prints the drawing calls of a
press or paints them into a picture without opening a window.]=])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FROSTELLE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program speaks German in every locale and loads Qt's German texts (qtbase_de.qm) for the
# field's context menu, the file dialog and the message boxes; without them these are English
# beside German captions. Debian's Qt only recommends its translations, as its programs follow
# the locale and work in English; ours is German throughout, so they are a Depends, also for
# installs without Recommends (1.6 MB, architecture all, no dependencies of their own).
# dpkg-shlibdeps's libraries are added to this. So are the libraries the program opens itself,
# which it does not see (libcups, src/window/print/CMakeLists.txt).
get_property(opened_libraries GLOBAL PROPERTY FROSTELLE_PACKAGE_DEPENDS)
list(PREPEND opened_libraries qt6-translations-l10n)
list(JOIN opened_libraries ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# A cross build (cmake/FrostelleCrossDebian.cmake) packages for the target's architecture, and
# dpkg-shlibdeps finds the target's libraries and their packages in the root it was built
# against, through a dpkg-query that looks into that root's database (cpack reads the
# environment from the project configuration file).
if(CMAKE_CROSSCOMPILING)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
        OUTPUT_VARIABLE FROSTELLE_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${FROSTELLE_DEB_ARCH})
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
        ${CMAKE_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE} ${CMAKE_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/FrostelleCrossPackaging.cmake)
    file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
        "set(ENV{PATH} \"${PROJECT_SOURCE_DIR}/cmake/cross:\$ENV{PATH}\")\n"
        "set(ENV{FROSTELLE_SYSROOT} \"${CMAKE_SYSROOT}\")\n"
        "set(ENV{DEB_HOST_ARCH} \"${FROSTELLE_DEB_ARCH}\")\n")
endif()

include(CPack)
