/*
 * The system's life token is kept beside its pointer, so that system() can notice its end.
 */
#include "engine/physics/PhysicsComponent.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

PhysicsSystem* PhysicsComponent::tieToSystem() {
  sys_ = rt().system<PhysicsSystem>();
  if (sys_) sysLife_ = sys_->lifeToken();
  return sys_;
}

}  // namespace eng
