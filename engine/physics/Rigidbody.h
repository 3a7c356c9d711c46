// A rigid body: makes its object (and the colliders on it and on its
// children, down to the next Rigidbody) one simulated body. Dynamic bodies
// write their world pose back to their object after each step; kinematic
// bodies follow their object and push dynamic bodies out of the way.
#pragma once
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsComponent.h"

class btRigidBody;

namespace eng {

class PhysicsSystem;

class Rigidbody : public PhysicsComponent {
 public:
  ~Rigidbody() override;

  float mass = 1.0f;         // kg (dynamic bodies)
  bool isKinematic = false;  // held by its object's pose, not simulated
  bool useGravity = true;
  float drag = 0.0f;            // linear damping, fraction of speed lost per second (0..1)
  float angularDrag = 0.05f;    // angular damping (0..1)
  Vec3 centerOfMass{0, 0, 0};   // m, in the object's local frame
  bool freezeRotation = false;  // no rotation from contacts (characters)

  // Switches between kinematic and dynamic at once. Switching to kinematic
  // holds the body exactly where it is now, with no velocity; switching back
  // releases it at rest.
  void setKinematic(bool on);
  void SetKinematic(int on) { setKinematic(on != 0); }  // operation for bindings

  // m/s and rad/s, world space. Zero while the body is not in the world.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  // Adds a force (N) at the centre of mass for the next step, or an impulse (N·s).
  void addForce(const Vec3& f);
  void addImpulse(const Vec3& j);
  // Speed in m/s.
  float speed() const { return glm::length(velocity()); }

  // The Bullet body while this Rigidbody is in the world, else null.
  btRigidBody* bulletBody() const;
  bool inWorld() const { return bulletBody() != nullptr; }
  bool registered() const { return rec_ != nullptr; }  // taken in by the physics system

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsSystem;
  Vec3 pendingVelocity_{0, 0, 0}, pendingAngular_{0, 0, 0};  // set before the body was built
};

}  // namespace eng
