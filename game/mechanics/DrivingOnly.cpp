/*
 * Shows or hides its canvas by polling the driving controls.
 */
#include "game/mechanics/DrivingOnly.h"

#include "engine/core/Codec.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"

void DrivingOnly::start() {
  controls_ = eng::Ref<eng::Object>(&eng::require(eng::resolveObjectPath(rt(), controls), "object at '" + controls + "'"),
                                    "controls");
  follow();
}

void DrivingOnly::update() { follow(); }

void DrivingOnly::follow() {
  // Once the controls are gone, the canvas keeps its last state.
  if (!controls_.alive()) return;
  auto* canvas = object().getComponent<eng::Canvas>();
  bool driving = controls_->activeInHierarchy();
  // Only the Canvas is switched, so this component goes on polling while hidden.
  if (canvas && canvas->enabled() != driving) canvas->setEnabled(driving);
}
