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
# Strip the installed program: the package carries no debug information.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brantwick <${CALVANE_SUPPORT_MAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.com/calvane)
# Shared-library dependencies come from dpkg-shlibdeps on the binary. Qt loads
# its platform plugin at run time, so that package must be named here; and
# Qt's https trusts only the system's certificate store, which
# ca-certificates provides.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ca-certificates")
# The windows ask for Liberation Sans (Narrow) and links open with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-liberation2, xdg-utils")

include(CPack)
