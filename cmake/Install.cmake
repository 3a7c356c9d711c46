# Installing the game like any Linux game. `cmake --install build --prefix P`
# puts, under P (GNUInstallDirs):
#   bin/furrow                          the game
#   share/furrow/content/               its scenes, prefabs and settings (found
#                                       from the binary's path at run time)
#   share/applications/ID.desktop       the menu entry
#   share/icons/hicolor/*/apps/ID.*     the icon, scalable and 48 to 512 px
#                                       (drawn by dist/make_icon.py)
#   share/metainfo/ID.metainfo.xml      the store metadata (AppStream)
#   share/man/man6/furrow.6             the man page, made from --help
#   share/doc/furrow/                   README, licence texts, copyright
# Tests, benchmarks and tools are not installed.
if(EMSCRIPTEN OR CMAKE_CROSSCOMPILING OR NOT TARGET furrow)
  return()
endif()
include(GNUInstallDirs)

# The game's one id, used for the menu entry, the icon and the metadata.
set(FURROW_APP_ID io.github.furrow.Furrow)
set(FURROW_HOMEPAGE_URL "https://furrow-game.example.org" CACHE STRING "The game's home page")
set(FURROW_BUGTRACKER_URL "${FURROW_HOMEPAGE_URL}/issues" CACHE STRING "Where players report bugs")
set(FURROW_SCREENSHOTS_URL "${FURROW_HOMEPAGE_URL}/screenshots" CACHE STRING
    "Where the pictures of docs/screenshots are published (the store metadata links them)")

set(_dist ${CMAKE_SOURCE_DIR}/dist)
set(_out ${CMAKE_BINARY_DIR}/dist)
configure_file(${_dist}/furrow.desktop.in ${_out}/${FURROW_APP_ID}.desktop @ONLY)
configure_file(${_dist}/furrow.metainfo.xml.in ${_out}/${FURROW_APP_ID}.metainfo.xml @ONLY)

# The man page is --help's own text, so the two never disagree. (A leak
# check at exit in a sanitiser build is no reason to fail the page.)
add_custom_command(OUTPUT ${_out}/furrow.6
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${CMAKE_COMMAND} -DFURROW=$<TARGET_FILE:furrow> -DOUT=${_out}/furrow.6
          -DVERSION=${PROJECT_VERSION} -DDATE=${FURROW_RELEASE_DATE} -DHOMEPAGE=${FURROW_HOMEPAGE_URL}
          -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS furrow ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the man page furrow.6 from furrow --help")
add_custom_target(furrow_manpage ALL DEPENDS ${_out}/furrow.6)

install(TARGETS furrow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/furrow/content
  PATTERN "*.py" EXCLUDE PATTERN "__pycache__" EXCLUDE)
install(FILES ${_out}/${FURROW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_out}/${FURROW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_dist}/icons/furrow.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${FURROW_APP_ID}.svg)
foreach(size 48 64 128 256 512)
  install(FILES ${_dist}/icons/${size}x${size}/furrow.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${FURROW_APP_ID}.png)
endforeach()
install(FILES ${_out}/furrow.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${_dist}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/LICENSES/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/LICENSES)
