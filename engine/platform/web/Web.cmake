# The browser build (emcmake, driven by scripts/web): libraries come from the
# prefix that scripts/web builds, the game links to WebAssembly + WebGL2 and
# its page, styles, worker and manifest are copied next to it.

# Static SDL2_ttf and SDL2_mixer packages name their targets *-static.
foreach(lib SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()

# The game throws and catches (content errors, console errors).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# What the C++ library of this toolchain lacks, filled in (coroutine names).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/engine/platform/web/compat)

set(FURROW_WEB_DIR ${CMAKE_SOURCE_DIR}/engine/platform/web)
set(FURROW_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the finished site is written")
set(FURROW_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu)

# Links `target` as the page's module and writes the site folder after it.
function(furrow_web_executable target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${FURROW_WEB_SITE})
  target_link_options(${target} PRIVATE
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3
    -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sINVOKE_RUN=1
    "SHELL:-s EXPORTED_FUNCTIONS=[_main,_furrow_console_line]"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[ccall,cwrap,UTF8ToString,FS,IDBFS,addRunDependency,removeRunDependency]"
    -lidbfs.js
    "SHELL:--js-library ${FURROW_WEB_DIR}/library_furrow.js"
    "SHELL:--pre-js ${FURROW_WEB_DIR}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--exclude-file *.py"
    "SHELL:--preload-file ${FURROW_WEB_FONT_DIR}/DejaVuSans.ttf@${FURROW_WEB_FONT_DIR}/DejaVuSans.ttf"
    "SHELL:--preload-file ${FURROW_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@${FURROW_WEB_FONT_DIR}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${FURROW_WEB_DIR}/library_furrow.js ${FURROW_WEB_DIR}/pre.js)
  # The page around the module, and a file list for the service worker.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSRC=${FURROW_WEB_DIR} -DSITE=${FURROW_WEB_SITE}
            -DVERSION=${PROJECT_VERSION} -P ${FURROW_WEB_DIR}/MakeSite.cmake
    VERBATIM)
endfunction()
