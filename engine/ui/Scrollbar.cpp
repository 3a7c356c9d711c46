#include "engine/ui/Scrollbar.h"

#include "engine/core/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace eng {

void Scrollbar::setValueWithoutNotify(float v) {
  value_ = v;
  updateHandle();
}

void Scrollbar::setValue(float v) {
  float before = value_;
  value_ = v;
  if (value_.get() == before) return;
  updateHandle();
  if (depth_ >= maxReentry) {
    // Handlers keep moving the value from inside their own notification: stop
    // the chain here rather than run out of stack.
    rt().log().write(typeName() + ".setValue: value changes nested more than " + std::to_string(maxReentry) + " deep in " +
                     object().path() + ", notification skipped");
    return;
  }
  auto life = lifeToken();
  Runtime& r = rt();
  const float now = value_;  // what this notification reports, whatever handlers do to it
  ++depth_;
  onValueChanged.invoke(r);
  if (life->alive) {
    auto fns = listeners_;
    for (auto& fn : fns) {
      if (!life->alive) break;
      r.guard(this, "onValueChanged", [&] { fn(now); });
    }
  }
  if (life->alive) --depth_;
}

void Scrollbar::updateHandle() {
  Object* h = handle.raw();
  if (!h) return;
  auto* rect = h->getComponent<RectTransform>();
  if (!rect) return;
  float len = size;
  float start = value_ * (1.0f - len);
  // Reference y grows downwards, so "bottom to top" starts at the bottom edge (1).
  switch (direction) {
    case RightToLeft:
      rect->anchorMin = {1 - start - len, 0};
      rect->anchorMax = {1 - start, 1};
      break;
    case BottomToTop:
      rect->anchorMin = {0, 1 - start - len};
      rect->anchorMax = {1, 1 - start};
      break;
    case TopToBottom:
      rect->anchorMin = {0, start};
      rect->anchorMax = {1, start + len};
      break;
    default:
      rect->anchorMin = {start, 0};
      rect->anchorMax = {start + len, 1};
      break;
  }
}

}  // namespace eng
