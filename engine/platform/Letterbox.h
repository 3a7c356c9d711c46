// How the 1280 x 720 reference frame of the UI sits in a window: scaled
// uniformly to fit and centred, with bars on the longer side. Shared by the
// window platform (pointer positions) and the UI renderer (drawing), so a
// touch lands on what is drawn under it. Sizes are drawable pixels.
#pragma once
#include <algorithm>

#include "engine/core/Math.h"

namespace eng {

struct Letterbox {
  static constexpr float kRefWidth = 1280, kRefHeight = 720;
  float scale = 1;    // pixels per reference unit
  Vec2 offset{0, 0};  // pixels from the window's top-left to the reference origin

  static Letterbox fit(float pixelWidth, float pixelHeight) {
    Letterbox b;
    if (pixelWidth <= 0 || pixelHeight <= 0) return b;
    b.scale = std::min(pixelWidth / kRefWidth, pixelHeight / kRefHeight);
    b.offset = Vec2((pixelWidth - kRefWidth * b.scale) * 0.5f, (pixelHeight - kRefHeight * b.scale) * 0.5f);
    return b;
  }
  Vec2 toPixels(const Vec2& ref) const { return ref * scale + offset; }
  Vec2 toReference(const Vec2& px) const { return (px - offset) / scale; }
};

}  // namespace eng
