#include "engine/platform/GlDriverPreload.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "engine/platform/GlDriverPin.h"
#include "engine/platform/Sanitized.h"

namespace eng {

namespace {

std::vector<std::string> splitPath(const char* list) {
  std::vector<std::string> out;
  std::stringstream in(list ? list : "");
  for (std::string part; std::getline(in, part, ':');)
    if (!part.empty()) out.push_back(part);
  return out;
}

// The first vendor file glvnd would read: the first (by name) of the first
// folder that has any, or the first file named in the environment.
std::string firstEglVendorFile() {
  namespace fs = std::filesystem;
  if (const char* files = std::getenv("__EGL_VENDOR_LIBRARY_FILENAMES"); files && *files) {
    auto list = splitPath(files);
    return list.empty() ? std::string() : list.front();
  }
  std::vector<std::string> dirs = splitPath(std::getenv("__EGL_VENDOR_LIBRARY_DIRS"));
  if (dirs.empty()) dirs = {"/etc/glvnd/egl_vendor.d", "/usr/share/glvnd/egl_vendor.d"};
  for (const std::string& dir : dirs) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(dir, ec))
      if (f.path().extension() == ".json") names.push_back(f.path().string());
    if (!names.empty()) return *std::min_element(names.begin(), names.end());
  }
  return {};
}

}  // namespace

bool GlDriverPreload::mesaIsFirstEglVendor() {
  const std::string file = firstEglVendorFile();
  if (file.empty()) return false;
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find("libEGL_mesa") != std::string::npos;
}

std::vector<std::string> GlDriverPreload::libraries(Api api) {
#ifdef __EMSCRIPTEN__
  (void)api;
  return {};
#else
  // What SDL opens for the context: libGL (and libEGL first on EGL).
  std::vector<std::string> libs;
  if (api == Api::Egl) libs.push_back("libEGL.so.1");
  libs.push_back("libGL.so.1");
  if (!mesaIsFirstEglVendor()) return libs;
  libs.push_back(api == Api::Egl ? "libEGL_mesa.so.0" : "libGLX_mesa.so.0");
  // Mesa's software driver is in every Mesa install; Mesa builds its DRI
  // drivers as one library under many names, so it is the same library
  // (or brings the same one) a hardware driver would load.
  for (const std::string& dir : glDriverDirs()) {
    std::error_code ec;
    std::string path = (std::filesystem::path(dir) / "swrast_dri.so").string();
    if (std::filesystem::exists(path, ec)) {
      libs.push_back(path);
      break;
    }
  }
  return libs;
#endif
}

GlDriverPreload::GlDriverPreload(Api api) {
#ifndef __EMSCRIPTEN__
  std::vector<std::string> libs = libraries(api);
  // The handles are kept: the libraries stay loaded for the process, as
  // they do once a context has used them.
  auto load = [libs = std::move(libs)] {
    for (const std::string& lib : libs) {
      const bool driver = lib.find('/') != std::string::npos;  // as Mesa's own loader opens it
      dlopen(lib.c_str(), RTLD_NOW | (driver ? RTLD_GLOBAL : RTLD_LOCAL));
    }
  };
  if (kSanitized) {
    // LeakSanitizer's scan at exit crashes on the main thread's thread-local
    // storage once the driver's libraries (which have their own) were
    // opened on another thread: the checked build loads them in line.
    load();
    return;
  }
  try {
    thread_ = std::thread(std::move(load));
  } catch (const std::system_error&) {
    // No thread: the context loads them itself, as without a preload.
  }
#else
  (void)api;
#endif
}

GlDriverPreload::~GlDriverPreload() { wait(); }

void GlDriverPreload::wait() {
#ifndef __EMSCRIPTEN__
  if (thread_.joinable()) thread_.join();
#endif
}

}  // namespace eng
