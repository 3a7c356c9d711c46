/*
 * Tells the UiSystem, when the runtime has one, that this canvas became active or inactive.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Runtime.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void Canvas::onEnable() {
  if (auto* ui = rt().system<UiSystem>()) ui->canvasActivated(*this);
}

void Canvas::onDisable() {
  if (auto* ui = rt().system<UiSystem>()) ui->canvasDeactivated(*this);
}

}  // namespace eng
