/*
 * Copies this object's position and rotation to the tagged trolley once; without one it logs and
 * changes nothing.
 */
#include "game/mechanics/TrolleyStand.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

void TrolleyStand::start() {
  eng::Object* trolley = rt().findWithTag("static_trolly");
  if (!trolley) {
    rt().log().write("TrolleyStand.start: no object tagged static_trolly");
    return;
  }
  trolley->setPosition(object().position());
  trolley->setRotation(object().rotation());
}
