#include "kits/tween/PositionTween.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void PositionTween::applyAt(float u) {
  Vec3 p = from + (to - from) * u;
  if (auto* r = object().getComponent<RectTransform>()) r->offset = Vec2(p.x, p.y);
  else object().setLocalPosition(p);
}

}  // namespace eng
