// Where the 3D scene is drawn when the render scale is below 1: a colour
// texture and a depth buffer of the smaller size, then stretched over the
// window with linear filtering before the UI is drawn at the window's size.
// Drawing through a textured triangle rather than a framebuffer blit keeps
// it working on a multisampled window (a WebGL2 page) as well.
#pragma once
#include <string>

#include "engine/platform/GlApi.h"

#include "engine/render/GlShader.h"

namespace eng {

class ScaledTarget {
 public:
  ScaledTarget() = default;
  ~ScaledTarget();
  ScaledTarget(const ScaledTarget&) = delete;
  ScaledTarget& operator=(const ScaledTarget&) = delete;

  // Binds a target of width x height pixels (made or remade as needed).
  // False, with error(), when the driver refuses one: draw to the window then.
  bool bind(int width, int height);
  // Draws the target over the whole bound default framebuffer of
  // windowWidth x windowHeight pixels.
  void present(int windowWidth, int windowHeight);
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void release();
  GLuint fbo_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
  GlShader blit_;
  bool shaderTried_ = false;
  int width_ = 0, height_ = 0;
  std::string error_;
};

}  // namespace eng
