/*
 * Enters a collider into the physics system when it is enabled, takes it out when it is disabled
 * or destroyed, and builds Bullet shapes with the scale worked into their sizes.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Runtime.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

Collider::~Collider() {
  // With false the pairs are dropped and no TriggerExit is sent, as the collider is already being
  // destroyed.
  if (PhysicsSystem* s = holder()) s->removeCollider(*this, false);
}

void Collider::onEnable() {
  if (PhysicsSystem* s = tieToSystem()) s->addCollider(*this);
}

void Collider::onDisable() {
  if (PhysicsSystem* s = holder()) s->removeCollider(*this, true);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!rec_) return nullptr;
  // The search starts at the collider's own object and goes up, so the nearest body in the world
  // wins.
  for (const Object* p = &object(); p; p = p->parent())
    for (auto& c : p->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->destroyed() && rb->inWorld()) return rb;
  return nullptr;
}

namespace {
// Keeps a zero size or scale from giving Bullet a flat or empty shape.
float positive(float v) { return std::max(v, 1e-3f); }
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& scale) const {
  Vec3 h = glm::abs(size * scale) * 0.5f;
  auto s = std::make_unique<btBoxShape>(btVector3(positive(h.x), positive(h.y), positive(h.z)));
  // Bullet keeps the margin inside a box; small boxes need a small one.
  s->setMargin(std::min(0.04f, 0.2f * std::min({positive(h.x), positive(h.y), positive(h.z)})));
  return s;
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) const {
  // A sphere cannot be stretched, so the largest axis sets its radius.
  float s = std::max({scale.x, scale.y, scale.z});
  return std::make_unique<btSphereShape>(positive(radius * s));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& scale) const {
  int axis = std::clamp(direction, 0, 2);
  float along = scale[axis];
  float across = axis == 0   ? std::max(scale.y, scale.z)
                 : axis == 1 ? std::max(scale.x, scale.z)
                             : std::max(scale.x, scale.y);
  float r = positive(radius * across);
  // Bullet's height leaves out the caps: height 2 and radius 0.5 at scale 1 give 1. A height of 2r
  // or less gives 0, a sphere.
  float cyl = std::max(0.0f, height * along - 2 * r);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
  return std::make_unique<btCapsuleShape>(r, cyl);
}

}  // namespace eng
