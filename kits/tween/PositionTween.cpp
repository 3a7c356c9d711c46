/*
 * Blends linearly between the two ends; any easing is already in u, and a UI element ignores z.
 */
#include "kits/tween/PositionTween.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace kit {

void PositionTween::applyAt(float u) {
  eng::Vec3 p = from + (to - from) * u;
  if (auto* r = object().getComponent<eng::RectTransform>()) r->offset = eng::Vec2(p.x, p.y);
  else object().setLocalPosition(p);
}

}  // namespace kit
