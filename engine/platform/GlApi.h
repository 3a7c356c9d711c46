// The OpenGL entry points the renderer calls. On the desktop they come from
// libepoxy (an OpenGL 3.3 core or an OpenGL ES 3.0 context, whichever the
// window got); in the browser from WebGL2, which is OpenGL ES 3.0.
#pragma once
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
namespace eng {
inline bool glIsDesktop() { return false; }
}  // namespace eng
#else
#include <epoxy/gl.h>
namespace eng {
inline bool glIsDesktop() { return epoxy_is_desktop_gl(); }
}  // namespace eng
#endif
