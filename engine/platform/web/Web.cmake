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

# Optimised for size: the module is most of a first visit, and -Oz draws the
# busiest level as fast as -O3 here (the frame's time is the WebGL drawing,
# not the game's code), with a module 0.76 MB (14 %) smaller, 0.13 MB gzip-compressed.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELEASE "-Oz -DNDEBUG")
endforeach()

# The game throws and catches (content errors, console errors).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# What the C++ library of this toolchain lacks, filled in (coroutine names).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/engine/platform/web/compat)

set(FURROW_WEB_DIR ${CMAKE_SOURCE_DIR}/engine/platform/web)
set(FURROW_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the finished site is written")
set(FURROW_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu)

# The two fonts, cut down to the characters the game can show (Latin, the
# punctuation and the symbol blocks its icons come from), hinting kept so the
# text looks as on the desktop: a quarter of their size, the largest saving of
# a first visit. They keep their desktop paths inside the module.
find_program(FURROW_PYFTSUBSET pyftsubset REQUIRED)
set(FURROW_WEB_FONT_CHARS "U+0020-007E,U+00A0-017F,U+0192,U+02C6-02DD,U+2000-206F,U+20A0-20CF,U+2100-214F,\
U+2190-21FF,U+2200-22FF,U+2300-23FF,U+25A0-25FF,U+2600-26FF,U+2700-27BF,U+FFFD")
set(FURROW_WEB_FONTS "")
foreach(font DejaVuSans DejaVuSans-Bold)
  set(out ${CMAKE_BINARY_DIR}/web-fonts/${font}.ttf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-fonts
    COMMAND ${FURROW_PYFTSUBSET} ${FURROW_WEB_FONT_DIR}/${font}.ttf --unicodes=${FURROW_WEB_FONT_CHARS}
            --layout-features=* --output-file=${out}
    DEPENDS ${FURROW_WEB_FONT_DIR}/${font}.ttf VERBATIM)
  list(APPEND FURROW_WEB_FONTS ${out})
endforeach()
add_custom_target(furrow_web_fonts DEPENDS ${FURROW_WEB_FONTS})

# Links `target` as the page's module and writes the site folder after it.
function(furrow_web_executable target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${FURROW_WEB_SITE})
  target_link_options(${target} PRIVATE
    -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sINVOKE_RUN=1
    "SHELL:-s EXPORTED_FUNCTIONS=[_main,_furrow_console_line]"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[ccall,cwrap,UTF8ToString,FS,IDBFS,addRunDependency,removeRunDependency]"
    -lidbfs.js
    "SHELL:--js-library ${FURROW_WEB_DIR}/library_furrow.js"
    "SHELL:--pre-js ${FURROW_WEB_DIR}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--exclude-file *.py"
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/web-fonts/DejaVuSans.ttf@${FURROW_WEB_FONT_DIR}/DejaVuSans.ttf"
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/web-fonts/DejaVuSans-Bold.ttf@${FURROW_WEB_FONT_DIR}/DejaVuSans-Bold.ttf")
  add_dependencies(${target} furrow_web_fonts)
  # The content is packed at the link: a changed content file links again,
  # or the site would ship the content of the last code change.
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  list(FILTER content_files EXCLUDE REGEX "\\.py$")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${FURROW_WEB_DIR}/library_furrow.js ${FURROW_WEB_DIR}/pre.js ${FURROW_WEB_FONTS} ${content_files})
  # The page around the module, and a file list for the service worker:
  # written again after each link and whenever one of the page's own files
  # changes (without linking the module again).
  file(GLOB icons CONFIGURE_DEPENDS ${FURROW_WEB_DIR}/icons/*.png)
  set(page_files index.html page.js sw.js manifest.webmanifest)
  list(TRANSFORM page_files PREPEND ${FURROW_WEB_DIR}/ OUTPUT_VARIABLE page_sources)
  list(TRANSFORM page_files PREPEND ${FURROW_WEB_SITE}/ OUTPUT_VARIABLE page_outputs)
  add_custom_command(OUTPUT ${page_outputs}
    COMMAND ${CMAKE_COMMAND} -DSRC=${FURROW_WEB_DIR} -DSITE=${FURROW_WEB_SITE}
            -DVERSION=${PROJECT_VERSION} -P ${FURROW_WEB_DIR}/MakeSite.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${page_outputs}
    DEPENDS ${target} ${page_sources} ${icons} ${FURROW_WEB_DIR}/MakeSite.cmake
    VERBATIM)
  add_custom_target(${target}_site ALL DEPENDS ${page_outputs})
endfunction()
