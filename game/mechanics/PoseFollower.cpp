/*
 * The offset is stored in the target's own frame, so multiplying by the target's current rotation
 * swings the follower around with it.
 */
#include "game/mechanics/PoseFollower.h"

void PoseFollower::awake() {
  eng::Object& t = target.get();
  const eng::Quat inv = glm::inverse(t.rotation());
  offsetPos_ = inv * (object().position() - t.position());
  offsetRot_ = inv * object().rotation();
}

void PoseFollower::onEnable() { follow(); }

void PoseFollower::lateUpdate() { follow(); }

void PoseFollower::follow() {
  eng::Object& t = target.get();
  const eng::Quat r = t.rotation();
  object().setPosition(t.position() + r * offsetPos_);
  // Normalizing keeps rounding error from leaving a non-unit rotation.
  object().setRotation(glm::normalize(r * offsetRot_));
}
