/*
 * Finds Mesa's driver libraries among those already loaded and marks them so that they stay until
 * the process ends. It has to run while a context still holds the driver, since a library that has
 * been unloaded is not brought back.
 */
#include "engine/platform/GlDriverPin.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace eng {

std::vector<std::string> glDriverDirs() {
  std::vector<std::string> dirs;
  // Folders from the environment come first, and callers that stop at the first match depend on
  // that order.
  if (const char* env = std::getenv("LIBGL_DRIVERS_PATH")) {
    std::stringstream in(env);
    for (std::string d; std::getline(in, d, ':');)
      if (!d.empty()) dirs.push_back(d);
  }
  for (const char* d : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib/dri", "/usr/lib64/dri"})
    dirs.push_back(d);
  return dirs;
}

void pinGlDriver() {
#ifndef __EMSCRIPTEN__  // the browser's WebGL is no loadable driver
  namespace fs = std::filesystem;
  for (const std::string& dir : glDriverDirs()) {
    // With an error code a missing folder is skipped instead of throwing.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (auto& f : fs::directory_iterator(dir, ec)) {
      std::string p = f.path().string();
      if (!p.ends_with("_dri.so")) continue;
      // RTLD_NOLOAD: only drivers that are loaded already; the handle is
      // kept on purpose.
      dlopen(p.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
  }
  // These are asked for by library name, wherever they were loaded from; a name that is not loaded
  // just gives null.
  for (const char* lib : {"libgallium_dri.so", "libGLX_mesa.so.0", "libEGL_mesa.so.0", "libLLVM-15.so.1", "libLLVM-14.so.1"})
    dlopen(lib, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace eng
