// Colliders: boxes, spheres and capsules. A collider on an object with a
// Rigidbody, or on a child of one, is part of that body (a compound shape);
// a collider with no Rigidbody among its parents is static. A trigger
// collider reports overlaps and takes no part in the simulation. A disabled
// collider (or one whose object is inactive) is not in the world at all.
#pragma once
#include <array>
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsComponent.h"

class btCollisionShape;

namespace eng {

class PhysicsSystem;
class Rigidbody;

class Collider : public PhysicsComponent {
 public:
  ~Collider() override;

  Vec3 center{0, 0, 0};  // m, in the object's local frame
  bool isTrigger = false;
  float friction = 0.6f;  // Bullet multiplies the two frictions of a contact
  float restitution = 0.0f;

  // The body this collider is part of, null when it is static (or not in the world).
  Rigidbody* attachedRigidbody() const;
  bool inWorld() const { return rec_ != nullptr; }

  // The shape at the given world scale (size fields multiplied by it).
  virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const = 0;
  // The size fields, so that edits made between steps (console, game code) are noticed.
  virtual std::array<float, 4> shapeKey() const = 0;

  void onEnable() override;
  void onDisable() override;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // m, full edge lengths
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  std::array<float, 4> shapeKey() const override { return {size.x, size.y, size.z, 0}; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // m
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  std::array<float, 4> shapeKey() const override { return {radius, 0, 0, 0}; }
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  // m
  float height = 2.0f;  // m, end to end including both caps
  int direction = 1;    // axis of the capsule: 0 = X, 1 = Y, 2 = Z
  std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
  std::array<float, 4> shapeKey() const override { return {radius, height, static_cast<float>(direction), 0}; }
};

}  // namespace eng
