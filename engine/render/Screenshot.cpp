/*
 * Copies the window's pixels out of GL, drops their alpha and turns the rows upright, then passes
 * them to the PNG writer; an empty buffer is how the read step tells the save step that it failed.
 */
#include "engine/render/Screenshot.h"

#include <SDL.h>
#include "engine/platform/GlApi.h"

#include "engine/render/PngWriter.h"

namespace eng {

std::vector<uint8_t> readBackBuffer(int& width, int& height) {
  width = height = 0;
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  if (!w || !SDL_GL_GetCurrentContext()) return {};
  SDL_GL_GetDrawableSize(w, &width, &height);
  if (width <= 0 || height <= 0) return {};
  // RGBA is the one read format every GL and GLES context accepts.
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
  // Another framebuffer may still be bound from drawing; 0 is the window's own, and it stays bound
  // afterwards.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  for (int y = 0; y < height; ++y) {
    // GL hands back the bottom row first, so rows are taken from the end: with height 4, output
    // row 0 reads row 3.
    const uint8_t* src = &px[static_cast<size_t>(height - 1 - y) * width * 4];
    uint8_t* dst = &out[static_cast<size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return out;
}

bool saveScreenshot(const std::string& pngPath) {
  int w = 0, h = 0;
  auto px = readBackBuffer(w, h);
  if (px.empty()) return false;
  return writePng(pngPath, px.data(), w, h, 3);
}

}  // namespace eng
