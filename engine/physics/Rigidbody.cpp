/*
 * Passes a body's settings and motion on to the physics system, which holds the Bullet body.
 * Enabling adds the body to the system; disabling or destroying removes it. The motion calls look
 * the Bullet body up afresh each time and keep no pointer to it. Velocities set while there is
 * none are stored in the pending fields, while forces and impulses are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Runtime.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

Rigidbody::~Rigidbody() {
  if (PhysicsSystem* s = holder()) s->removeBody(*this);
}

void Rigidbody::onEnable() {
  if (PhysicsSystem* s = tieToSystem()) s->addBody(*this);
}

void Rigidbody::onDisable() {
  if (PhysicsSystem* s = system()) s->removeBody(*this);
}

btRigidBody* Rigidbody::bulletBody() const {
  PhysicsSystem* s = system();
  return s && rec_ ? s->bulletBody(*this) : nullptr;
}

void Rigidbody::setKinematic(bool on) {
  isKinematic = on;
  if (PhysicsSystem* s = system()) s->setBodyKinematic(*this, on);
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = bulletBody()) return toVec3(b->getLinearVelocity());
  return pendingVelocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (btRigidBody* b = bulletBody()) {
    // Static and kinematic bodies ignore the call, and nothing is stored for later.
    if (b->isStaticOrKinematicObject()) return;
    b->setLinearVelocity(toBt(v));
    // Bullet does not wake a sleeping body when its velocity is set, so without this the change
    // would have no effect until something else woke it.
    b->activate(true);
  } else {
    pendingVelocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = bulletBody()) return toVec3(b->getAngularVelocity());
  return pendingAngular_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (btRigidBody* b = bulletBody()) {
    if (b->isStaticOrKinematicObject()) return;
    b->setAngularVelocity(toBt(w));
    b->activate(true);
  } else {
    pendingAngular_ = w;
  }
}

void Rigidbody::addForce(const Vec3& f) {
  // Without a dynamic Bullet body the force is lost; there is no pending force.
  if (btRigidBody* b = bulletBody(); b && !b->isStaticOrKinematicObject()) {
    b->applyCentralForce(toBt(f));
    b->activate(true);
  }
}

void Rigidbody::addImpulse(const Vec3& j) {
  if (btRigidBody* b = bulletBody(); b && !b->isStaticOrKinematicObject()) {
    b->applyCentralImpulse(toBt(j));
    b->activate(true);
  }
}

}  // namespace eng
