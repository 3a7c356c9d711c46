# The Debian package (scripts/package runs cpack): the installed tree of
# cmake/Install.cmake under /usr, with its dependencies on shared libraries
# worked out by dpkg-shlibdeps.
if(EMSCRIPTEN OR CMAKE_CROSSCOMPILING OR NOT TARGET furrow)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME furrow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Furrow developers")
set(CPACK_PACKAGE_CONTACT "The Furrow developers <furrow@furrow-game.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D tractor game: plough, seed, harvest and haul on a farm and in a city")
# CPack puts the summary above this as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pick a tractor in the garage, day or night, the off-road farm or the city and
a level; walk the farmer to the tractor, climb in and get the job done:
plough, seed, spray or harvest a field, or hitch a trolley, carry its load
without spilling it and park it in the marked zone. Coins buy better tractors.
.
The code is under GPL-3.0-or-later; the content, models and artwork under
CC-BY-SA-4.0 (see /usr/share/doc/furrow/copyright).")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FURROW_HOMEPAGE_URL}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # furrow_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, but read or started at run time: the UI's font, the GL driver
# behind libepoxy (libGL and libEGL are opened by name), and the opener of
# web addresses.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
