// Animates its object's local scale from `from` to `to` once it is enabled
// (a worked field patch's plants growing in, a button's pop).
#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "kits/tween/Tween.h"

namespace kit {

class ScaleTween : public Tween {
 public:
  eng::Vec3 from{0, 0, 0};
  eng::Vec3 to{1, 1, 1};

 protected:
  void applyAt(float u) override { object().setLocalScale(from + (to - from) * u); }
};

}  // namespace kit
