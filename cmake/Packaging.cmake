# SPDX-License-Identifier: MIT
# Debian package of the program: `cpack -G DEB` in the build folder makes
# calvane_<version>_<arch>.deb from everything `cmake --install` installs.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calvane)
set(CPACK_PACKAGE_VENDOR Brantwick)
set(CPACK_PACKAGE_CONTACT "Brantwick <${CALVANE_SUPPORT_MAIL}>")
# The version the changelog in packaging/ names too.
set(CPACK_PACKAGE_VERSION ${CALVANE_PACKAGE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "units converter for imperial, US and metric measurements")
set(CPACK_PACKAGE_DESCRIPTION
"Calvane converts measurements between imperial, US and metric units:
length, weight, area, volume, velocity, temperature, pressure, energy,
power and fuel consumption, 98 conversions in all, with 0 to 10 decimal
places. It also has a month calendar, reference panels, a help window and
a signed self-update check.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The binaries are stripped as Debian strips its own, their debug symbols
# going to a package of their own, calvane-dbgsym, beside this one.
find_program(CALVANE_DPKG dpkg)
if(CALVANE_DPKG)
    execute_process(COMMAND ${CALVANE_DPKG} --print-architecture OUTPUT_VARIABLE CPACK_CALVANE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
find_program(CALVANE_READELF NAMES readelf)
set(CPACK_CALVANE_READELF ${CALVANE_READELF})
set(CPACK_CALVANE_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_CALVANE_STRIP ${CMAKE_STRIP})
set(CPACK_CALVANE_DEBUG_ROOT ${PROJECT_BINARY_DIR}/_CPack_Packages/dbgsym)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/split-debug.cmake)
# The package's members written again without the umask's trace.
set(CPACK_CALVANE_AR ${CMAKE_AR})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/normalise-deb.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brantwick <${CALVANE_SUPPORT_MAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.com/calvane)
# Shared-library dependencies come from dpkg-shlibdeps on the binary. Qt loads
# its platform plugin at run time, so that package must be named here; and
# Qt's https trusts only the system's certificate store, which
# ca-certificates provides. The windows are laid out in pixels for the
# widths of Liberation Sans (for Arial, Tahoma and MS Sans Serif too) and of
# Liberation Sans Narrow (the reference texts): with another face their texts
# are cut off, so both are needed. fonts-liberation alone has the narrow
# face; fonts-liberation2 has the Liberation Sans that fontconfig takes when
# both are installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ca-certificates, fonts-liberation, fonts-liberation2")
# Wayland sessions need Qt's Wayland platform plugin (without it the program
# runs through XWayland, where there is one); links open with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")

include(CPack)
