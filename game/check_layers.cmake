# Fails when a file of a game subsystem includes a subsystem above its own
# in LAYERS (bottom up), or one that is not a subsystem at all, and when a
# .cpp of a subsystem's folder is in no library's source list (SOURCES,
# relative to ROOT), which would otherwise show only as a link error.
#   cmake -DROOT=game -DLAYERS="progress;services;..." -DSOURCES="progress/General.cpp;..." -P check_layers.cmake
cmake_minimum_required(VERSION 3.16)
set(below "")
set(faults "")
foreach(layer ${LAYERS})
  file(GLOB files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(f ${files})
    file(RELATIVE_PATH own ${ROOT} ${f})
    if(own MATCHES "\\.cpp$" AND NOT own IN_LIST SOURCES)
      string(APPEND faults "\n  game/${own} is in no library's source list (add it to game/CMakeLists.txt)")
    endif()
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/[^/\"]+/")
    foreach(line ${lines})
      string(REGEX REPLACE ".*\"game/([^/\"]+)/.*" "\\1" to "${line}")
      if(NOT to STREQUAL layer AND NOT to IN_LIST below)
        file(RELATIVE_PATH rel ${ROOT}/.. ${f})
        string(APPEND faults "\n  ${rel} includes game/${to}/ (${layer} may include only: ${layer} ${below})")
      endif()
    endforeach()
  endforeach()
  list(APPEND below ${layer})
endforeach()
if(faults)
  message(FATAL_ERROR "game/: the subsystems do not keep to their layers (${LAYERS}, bottom up):${faults}")
endif()
