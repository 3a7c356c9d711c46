/*
 * Registers the joint when enabled and removes it when disabled or destroyed; the Bullet
 * constraint is made later, by the system's sync.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

Joint::~Joint() {
  if (PhysicsSystem* s = holder()) s->removeJoint(*this);
}

void Joint::onEnable() {
  if (PhysicsSystem* s = tieToSystem()) s->addJoint(*this);
}

void Joint::onDisable() {
  if (PhysicsSystem* s = holder()) s->removeJoint(*this);
}

}  // namespace eng
