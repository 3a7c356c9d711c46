// Moves its object between `from` and `to`: the anchored offset (x, y) of a
// UI element with a RectTransform, otherwise the local position.
#pragma once
#include "engine/core/Math.h"
#include "kits/tween/Tween.h"

namespace kit {

class PositionTween : public Tween {
 public:
  eng::Vec3 from{0, 0, 0};
  eng::Vec3 to{0, 0, 0};

 protected:
  void applyAt(float u) override;
};

}  // namespace kit
