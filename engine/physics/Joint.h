// Joints between the Rigidbody on this object and a connected body (or the
// world when none is set): a hinge turning about one axis, or a ball joint.
// The connected body's anchor is taken where the two anchors meet when the
// joint is made. The two bodies do not collide with each other.
#pragma once
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsComponent.h"

namespace eng {

class PhysicsSystem;
class Rigidbody;

class Joint : public PhysicsComponent {
 public:
  ~Joint() override;

  Ref<Rigidbody> connectedBody;  // null: joined to the world
  Vec3 anchor{0, 0, 0};          // m, in this object's local frame
  bool enableCollision = false;  // let the two bodies collide

  bool inWorld() const;  // true once the Bullet constraint exists

  void onEnable() override;
  void onDisable() override;
};

class HingeJoint : public Joint {
 public:
  Vec3 axis{1, 0, 0};  // in this object's local frame
};

class BallJoint : public Joint {};

}  // namespace eng
