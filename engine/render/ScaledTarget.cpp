/*
 * Keeps an offscreen colour and depth target for the scene and stretches its colour over the
 * window. A frame calls bind(), draws the scene, then calls present(), which needs the texture a
 * successful bind() left. The blit program and vertex array are made once; the target is remade
 * when the size changes.
 */
#include "engine/render/ScaledTarget.h"

namespace eng {

namespace {

// One triangle that covers the screen, its corners made from the vertex
// index: no vertex buffer needed.
const char* kBlitVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Alpha is written as 1, so whatever alpha the scene left in the texture does not reach the
// window.
const char* kBlitFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

}  // namespace

ScaledTarget::~ScaledTarget() {
  release();
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Zeroing the names matters: bind() takes a zero fbo_ as the sign to build a new target. The
// vertex array stays, as it does not depend on the size.
void ScaledTarget::release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool ScaledTarget::bind(int width, int height) {
  // Tried once only: after a failed build, each later call returns false below without compiling
  // again.
  if (!shaderTried_) {
    shaderTried_ = true;
    if (!blit_.build("scaled scene", kBlitVertex, kBlitFragment)) error_ = blit_.error();
    glGenVertexArrays(1, &vao_);
  }
  if (!blit_.id() || width <= 0 || height <= 0) return false;
  if (fbo_ && (width != width_ || height != height_)) release();
  if (!fbo_) {
    // Remembered so that a refused size leaves the caller's framebuffer bound, ready to be drawn
    // to instead.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
      // Frees the partial target and leaves fbo_ at 0, so the next bind() tries again.
      release();
      error_ = "the driver refused a " + std::to_string(width) + " x " + std::to_string(height) + " scene target";
      return false;
    }
    width_ = width;
    height_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

void ScaledTarget::present(int windowWidth, int windowHeight) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  // Leftover scene state could reject or mix the triangle's pixels. These stay off afterwards, so
  // later drawing must enable what it needs.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  blit_.use();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glUniform1i(blit_.uniform("uScene"), 0);
  glBindVertexArray(vao_);
  // Vertices 0, 1 and 2 land at (-1,-1), (3,-1) and (-1,3), which covers the whole -1 to 1 square.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace eng
