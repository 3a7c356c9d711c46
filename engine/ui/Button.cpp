/*
 * Runs a button's bound calls, then its code listeners, and works out whether the button may
 * currently be used.
 */
#include "engine/ui/Button.h"

#include "engine/core/Runtime.h"
#include "engine/ui/CanvasGroup.h"

namespace eng {

void Button::click() {
  auto life = lifeToken();
  Runtime& r = rt();
  onClick.invoke(r);
  auto fns = listeners_;  // a handler may add listeners
  for (auto& fn : fns) {
    if (!life->alive) return;
    r.guard(this, "onClick", fn);
  }
}

bool Button::effectiveInteractable() const {
  if (!interactable) return false;
  // The walk starts at the button's own object; disabled groups are passed over.
  for (const Object* o = &object(); o; o = o->parent())
    if (auto* g = o->getComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
  return true;
}

}  // namespace eng
