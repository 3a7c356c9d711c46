#include "engine/physics/Joint.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

Joint::~Joint() {
  if (rec_ && sysLife_ && sysLife_->alive) sys_->removeJoint(*this);
}

void Joint::onEnable() {
  sys_ = rt().system<PhysicsSystem>();
  if (!sys_) return;
  sysLife_ = sys_->lifeToken();
  sys_->addJoint(*this);
}

void Joint::onDisable() {
  if (rec_ && sysLife_ && sysLife_->alive) sys_->removeJoint(*this);
}

}  // namespace eng
