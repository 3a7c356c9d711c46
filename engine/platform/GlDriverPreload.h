// Loads the GL driver's libraries on a thread of its own while the window
// platform connects to the display, so that making the window's context
// finds them loaded. On Mesa the driver (with LLVM for the software
// rasteriser) takes tens of milliseconds to map and relocate; the display
// connection takes about as long and needs no library loading, so the two
// overlap. Loading a library twice is harmless, so whatever the guess the
// context is made as before; the guess only decides what is ready early.
//
// What is loaded: the GL dispatch libraries SDL opens (libEGL and libGL, or
// libGL alone for GLX), and Mesa's vendor library and DRI driver when Mesa
// is the EGL vendor the system lists first (on a machine whose first vendor
// is another, nothing of Mesa's is loaded). Nothing on the web.
#pragma once
#include <string>
#include <thread>
#include <vector>

namespace eng {

class GlDriverPreload {
 public:
  enum class Api { Egl, Glx };
  // Starts loading; does nothing where libraries cannot be loaded.
  explicit GlDriverPreload(Api api);
  ~GlDriverPreload();  // waits
  GlDriverPreload(const GlDriverPreload&) = delete;
  GlDriverPreload& operator=(const GlDriverPreload&) = delete;

  // Returns once everything started is loaded.
  void wait();

  // What a preload of `api` loads, in order (file names or paths); empty
  // where nothing is preloaded. For tests.
  static std::vector<std::string> libraries(Api api);
  // Whether the EGL vendor files (glvnd's egl_vendor.d folders, or the
  // files named by __EGL_VENDOR_LIBRARY_FILENAMES) list Mesa first.
  static bool mesaIsFirstEglVendor();

 private:
#ifndef __EMSCRIPTEN__  // no threads in the page
  std::thread thread_;
#endif
};

}  // namespace eng
