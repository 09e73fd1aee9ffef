# `cpack` (or the `package` target) makes kalmeron_VERSION_ARCH.deb from
# what `cmake --install` puts, under /usr. Depends comes from the linked
# libraries (dpkg-shlibdeps); cmake/debianStaging.cmake gives the staged
# tree Debian's shape (compressed manual pages, the changelog, the files'
# dates and modes) before it is packed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalmeron)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The kalmeron developers")
set(CPACK_PACKAGE_CONTACT "${KALMERON_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "16-colour Lyapunov fractal renderer for five numbers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kalmeron asks at five prompts for the first step and the edges of a
parameter plane, maps every pixel of a 640x480 screen to a point of that
plane, runs a logistic map there whose rate alternates between the row's
and the column's value, and colours the pixel by the running sum of the
logarithms of the map's derivative. The picture grows row by row in a
window; it is started from a terminal.
.
kalmeron-render writes the same picture as an indexed PNG file without a
window, scanning on every core.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# kalmeron-render loads libmpfr and libhwy at their first use
# (app/render/mpfrOnDemand.cpp, highwayOnDemand.cpp): it has no link to them
# for dpkg-shlibdeps to find. The window's program links both, which puts
# them in Depends; a build without the window names them here.
if(NOT KALMERON_WINDOW AND DEFINED KALMERON_MPFR_SONAME)
  string(REGEX REPLACE "^lib(.*)\\.so\\.([0-9]+)$" "lib\\1\\2" mpfrPackage "${KALMERON_MPFR_SONAME}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${mpfrPackage} (>= ${MPFR_VERSION}), libhwy${hwyMajor} (>= ${HWY_VERSION})")
endif()
# Videos load FFmpeg's libraries at their first use (app/render/videoWriter.cpp):
# no link for dpkg-shlibdeps to find, so they are named here. Without them
# kalmeron-render makes GIFs and PNGs, and says what a video needs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${KALMERON_FFMPEG_PACKAGES}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debianStaging.cmake)
# What cmake/debianStaging.cmake needs to know.
set(CPACK_KALMERON_CHANGELOG ${CMAKE_BINARY_DIR}/generated/changelog)
set(CPACK_KALMERON_FILE_EPOCH ${KALMERON_FILE_EPOCH})
set(CPACK_KALMERON_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_KALMERON_MANDIR ${CMAKE_INSTALL_MANDIR})
include(CPack)
