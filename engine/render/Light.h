// A light ("kind" in content, since "type" names the component). "directional" is the sun (the first active one counts; its
// intensity is scaled by the sky's sunIntensity); "point" and "spot" light
// what lies within range, such as a tractor's headlights. A nightOnly light
// shines only under a night sky (one with stars).
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/FrameScene.h"

namespace eng {

class Light : public Component {
 public:
  FrameLight::Type kind = FrameLight::Type::Point;  // content: "directional", "point", "spot"
  Vec4 color{1, 1, 1, 1};                           // "#rrggbb" in content; alpha unused
  float intensity = 1;
  float range = 10;         // metres, point and spot
  float spotAngle = 50;     // full cone angle in degrees, spot
  Vec3 direction{0, 0, 0};  // where the light travels, world space; zero: the object's forward axis
  bool nightOnly = false;
};

}  // namespace eng
