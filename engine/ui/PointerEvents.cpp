/*
 * Keeps the held flag and tells the bound calls, then a copy of the code listeners, so listeners
 * may add others; the loop stops once this component is no longer alive.
 */
#include "engine/ui/PointerEvents.h"

#include "engine/core/Runtime.h"

namespace eng {

void PointerEvents::pointerDown() {
  auto life = lifeToken();
  Runtime& r = rt();
  held_ = true;
  onPointerDown.invoke(r);
  auto fns = down_;
  for (auto& fn : fns) {
    if (!life->alive) return;
    r.guard(this, "pointerDown", fn);
  }
}

void PointerEvents::pointerUp() {
  auto life = lifeToken();
  Runtime& r = rt();
  held_ = false;
  onPointerUp.invoke(r);
  auto fns = up_;
  for (auto& fn : fns) {
    if (!life->alive) return;
    r.guard(this, "pointerUp", fn);
  }
}

}  // namespace eng
