/*
 * Resolves what was hit to its colliding object before testing the tag.
 */
#include "game/mechanics/destroy_me.h"

#include "engine/core/Object.h"
#include "game/mechanics/MechanicsUtil.h"

void destroy_me::onCollisionEnter(eng::Object& other) {
  if (furrow::mech::collidingObject(other).tag() == "Player") furrow::mech::reportFailure();
}
