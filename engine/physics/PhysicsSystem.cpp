/*
 * Mirrors the game's bodies, colliders and joints into a Bullet world and carries the results
 * back. Components only register records here; sync later compares their fields and pose stamps
 * with what was last applied, settles which body a collider belongs to, rebuilds what changed and
 * makes the joints. A fixed step runs sync, the simulation, writeBack and collectContacts, and
 * dispatch comes last because handlers may add or remove components. A record and its component
 * point at each other, so a removal has to clear both sides.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <chrono>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Runtime.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/RayProbe.h"

namespace eng {

namespace physics_detail {

// Stored as a Bullet object's user index to tell what its user pointer is: a BodyRec for the
// first, a ColliderRec for the second. Casting without checking the index would read the wrong
// type.
constexpr int kUserBody = 1;
constexpr int kUserCollider = 2;

namespace g = collision_group;
// Filter wants each side's mask to hold the other's group, so a group added to one mask must be
// added to its counterpart too. Two static solids never pair, nor does a static solid with a
// kinematic body.
constexpr int kMaskStaticSolid = g::Dynamic | g::BodyTrigger | g::Ray;
constexpr int kMaskDynamic = g::StaticSolid | g::Dynamic | g::Kinematic | g::StaticTrigger | g::BodyTrigger | g::Ray;
constexpr int kMaskKinematic = g::Dynamic | g::StaticTrigger | g::BodyTrigger | g::Ray;
constexpr int kMaskStaticTrigger = g::Dynamic | g::Kinematic | g::BodyTrigger;
constexpr int kMaskBodyTrigger = g::StaticSolid | g::Dynamic | g::Kinematic | g::StaticTrigger | g::BodyTrigger;
// A raycast asks for the solids, and adds the triggers only when its caller wants them.
constexpr int kRaySolids = g::StaticSolid | g::Dynamic | g::Kinematic;
constexpr int kRayTriggers = g::StaticTrigger | g::BodyTrigger;

// The pose Bullet reads for a body. For a kinematic body it is read again at each step, and the
// change since the last one gives the body its velocity.
struct MotionState : btMotionState {
  btTransform t = btTransform::getIdentity();
  void getWorldTransform(btTransform& out) const override { out = t; }
  // Bullet's interpolated pose is not used: the system sets t after each step.
  void setWorldTransform(const btTransform&) override {}
};

struct ColliderRec;

// One registered Rigidbody with the values last applied to Bullet. The Bullet body keeps the
// address of motion and a pointer to this record, so a BodyRec must not move in memory; bodies_
// holds it by pointer and sorting moves only the pointers.
struct BodyRec {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  MotionState motion;
  std::vector<ColliderRec*> solids;    // compound child i stands for solids[i]
  std::vector<ColliderRec*> triggers;  // carried along as their own objects
  bool shapeDirty = true;
  bool kinematic = false;  // as applied to the Bullet body
  uint64_t stamp = 0;      // chainStamp of the object as last read or written
  // Number of parents above the object, taken at each rebuild; writeBack sorts by it.
  int depth = 0;
  // Parameters as applied, to notice edits of the fields.
  float mass = 0, drag = 0, angularDrag = 0;
  bool useGravity = true, freezeRotation = false;
  Vec3 com{0, 0, 0};
};

// None means waiting for resolveAttachments. Static has its own collision object in the world, and
// Attached belongs to a body.
enum class Placement { None, Static, Attached };

// One registered Collider with the values last applied. An attached solid has a shape but no obj,
// since it lives in the world as a child of its body's compound.
struct ColliderRec {
  Collider* c = nullptr;
  // Pairs and events refer to colliders by this id, so one that has been removed is simply not
  // found instead of leaving a dangling pointer.
  uint32_t id = 0;
  Placement placement = Placement::None;
  BodyRec* body = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> obj;        // static colliders and triggers carried by a body
  btTransform rel = btTransform::getIdentity();  // attached: pose relative to the body
  // For a static collider this covers the chain up to the root; for an attached one it stops below
  // the body's object, so that the body's own movement does not count as a change.
  uint64_t stamp = 0;
  std::array<float, 4> key{};
  Vec3 center{0, 0, 0};
  Vec3 scale{1, 1, 1};
  bool trigger = false;
  float friction = 0, restitution = 0;
};

// a and b are the bodies the constraint was made with, kept to notice when either is replaced. c
// is null while the joint waits for its bodies.
struct JointRec {
  Joint* j = nullptr;
  std::unique_ptr<btTypedConstraint> c;
  btRigidBody* a = nullptr;
  btRigidBody* b = nullptr;
};

// The Bullet body (if any) a collision object belongs to: bodies and the
// triggers they carry never meet each other.
inline const btCollisionObject* ownerOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kUserBody) return o;
  if (o->getUserIndex() == kUserCollider) {
    auto* c = static_cast<ColliderRec*>(o->getUserPointer());
    if (c && c->body && c->body->body) return c->body->body.get();
  }
  return nullptr;
}

struct Filter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const btCollisionObject* a = ownerOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const btCollisionObject* b = ownerOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    // Static colliders have no owner, so two nulls must not count as the same body. A trigger
    // carried by a body and that body's own solids have equal owners and are refused.
    return a == nullptr || a != b;
  }
};

// Bullet's own pools of contact manifolds and collision algorithms start
// smaller than its default 4,096 each (which it lays out, page by page, when
// the world is made, a millisecond or more at the first physics step); a
// level uses far fewer, and past a pool Bullet takes more from the heap.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

// The order of the members matters: world is built from the addresses of the four above it, and as
// members are destroyed in reverse, it goes before them.
struct World {
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
};

}  // namespace physics_detail

using namespace physics_detail;

// Two colliders in contact. seen is cleared and set again at each step, and fresh stays true until
// the enter event has been queued.
struct PhysicsSystem::Pair {
  uint32_t a = 0, b = 0;
  bool trigger = false;
  bool seen = false;
  bool fresh = true;
};

// A contact message waiting for dispatch. It holds ids because a handler run for an earlier event
// may have removed either collider.
struct PhysicsSystem::Event {
  uint64_t key;
  uint32_t a, b;
  Runtime::Contact kind;
};

namespace {

uint64_t pairKey(uint32_t a, uint32_t b) {
  // The smaller id goes in the high half, so the order of the two does not matter: (7, 3) and (3,
  // 7) both give 3 << 32 | 7.
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

int depthOf(const Object& o) {
  int d = 0;
  for (const Object* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

// The body frame: the object's world pose moved to the centre of mass.
btTransform bodyFrame(const Object& o, const Vec3& com) {
  // Bullet turns a body about its origin, so the origin has to be the centre of mass. An unrotated
  // object at (0, 2, 0) with com (0, -0.5, 0) gives a frame at (0, 1.5, 0). The offset is rotated
  // with the object but not scaled.
  btTransform t = worldTransformOf(o);
  t.setOrigin(t * toBt(com));
  return t;
}

// The collider's own frame: its object's world pose moved to its centre.
btTransform colliderFrame(const Collider& c, const Vec3& scale) {
  btTransform t = worldTransformOf(c.object());
  // The centre is a local offset, so it is scaled first and then rotated: centre (0, 1, 0) at
  // scale 2 lies 2 m along the object's own Y axis.
  t.setOrigin(t * toBt(c.center * scale));
  return t;
}

Rigidbody* registeredBodyAbove(const Object& o) {
  // Starts at the object itself, so the nearest registered body wins over one further up.
  for (const Object* p = &o; p; p = p->parent()) {
    for (auto& comp : p->components()) {
      if (comp->destroyed()) continue;
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered()) return rb;
    }
  }
  return nullptr;
}

bool isAncestorOrSelf(const Object* anc, const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (p == anc) return true;
  return false;
}

}  // namespace

// The Bullet world is made when something first enters it (a scene without
// bodies or colliders, such as the menu, never needs one).
PhysicsSystem::PhysicsSystem(PhysicsSettings settings) : settings_(settings) {}

physics_detail::World& PhysicsSystem::w() {
  // Code that must not bring a world into being, such as raycast and collectContacts, tests w_
  // directly instead of calling this.
  if (!w_) makeWorld();
  return *w_;
}

void PhysicsSystem::makeWorld() {
  // Replaces the world there was, without touching the records. It may only run when no object or
  // constraint is left in the old one.
  w_ = std::make_unique<World>();
  worldStepped_ = false;
  w_->world.setGravity(toBt(settings_.gravity));
  w_->world.getPairCache()->setOverlapFilterCallback(&w_->filter);
  // Only moving things get their bounds refreshed each step; static
  // colliders are refreshed when their object moves.
  w_->world.setForceUpdateAllAabbs(false);
  // Motion states hold the pose after the step, not one step behind (the
  // raycast vehicle reads the chassis pose from it).
  w_->world.setLatencyMotionStateInterpolation(false);
  // Joints (a trolley on its hitch) stay tight with more solver passes.
  w_->world.getSolverInfo().m_numIterations = 20;
}

PhysicsSystem::~PhysicsSystem() {
  // Comes first: from here on system() returns null to components that outlive the system, so
  // their destructors do not call back into it.
  life_->alive = false;
  if (w_) {
    // Constraints refer to bodies, so they leave the world before the bodies do.
    for (auto& j : joints_)
      if (j->c) w_->world.removeConstraint(j->c.get());
    for (auto& c : colliders_)
      if (c->obj && c->obj->getBroadphaseHandle()) w_->world.removeCollisionObject(c->obj.get());
    for (auto& b : bodies_)
      if (b->body && b->body->getBroadphaseHandle()) w_->world.removeRigidBody(b->body.get());
  }
  // The components may live on after their records are freed, so none may keep a pointer to one.
  for (auto& c : colliders_) c->c->rec_ = nullptr;
  for (auto& b : bodies_) b->rb->rec_ = nullptr;
  for (auto& j : joints_) j->j->rec_ = nullptr;
}

btDiscreteDynamicsWorld& PhysicsSystem::world() { return w().world; }

// ---------------------------------------------------------------- registration

void PhysicsSystem::addBody(Rigidbody& rb) {
  // A second call for the same body does nothing.
  if (rb.rec_) return;
  if (!rt_) rt_ = &rb.rt();
  // Only the record is made here. shapeDirty starts true, so the next sync builds the Bullet body.
  auto rec = std::make_unique<BodyRec>();
  rec->rb = &rb;
  rb.rec_ = rec.get();
  bodies_.push_back(std::move(rec));
  // Colliders on this object or below it may now belong to this body instead of being static or
  // part of a body further up.
  topologyDirty_ = true;
  bodyOrderDirty_ = true;
}

void PhysicsSystem::destroyBulletBody(BodyRec& b) {
  // The body's constraints hold references to it and have to go first. The joint records stay, and
  // syncJoints makes new constraints once both bodies are there.
  for (auto& j : joints_) {
    if (j->c && (j->a == b.body.get() || j->b == b.body.get())) {
      w().world.removeConstraint(j->c.get());
      j->c.reset();
      j->a = j->b = nullptr;
    }
  }
  for (ColliderRec* t : b.triggers) {
    if (t->obj) {
      w().world.removeCollisionObject(t->obj.get());
      t->obj.reset();
    }
  }
  if (b.body) {
    w().world.removeRigidBody(b.body.get());
    b.body.reset();
  }
  // Last, because the Bullet body pointed at the compound until it was freed.
  b.compound.reset();
}

void PhysicsSystem::removeBody(Rigidbody& rb) {
  auto* rec = static_cast<BodyRec*>(rb.rec_);
  if (!rec) return;
  // The velocities are kept in the component, so a body disabled while moving goes on at the same
  // speed when rebuildBody creates it again.
  if (rec->body) {
    rb.pendingVelocity_ = toVec3(rec->body->getLinearVelocity());
    rb.pendingAngular_ = toVec3(rec->body->getAngularVelocity());
  }
  destroyBulletBody(*rec);
  // Its colliders wait for the next step to find where they belong now.
  for (auto* list : {&rec->solids, &rec->triggers})
    for (ColliderRec* c : *list) {
      c->placement = Placement::None;
      c->body = nullptr;
      // The child shapes can go only now that destroyBulletBody has dropped the compound that
      // pointed at them.
      c->shape.reset();
    }
  rb.rec_ = nullptr;
  // This frees the record, so rec must not be followed after it.
  std::erase_if(bodies_, [rec](auto& p) { return p.get() == rec; });
  topologyDirty_ = true;
  bodyOrderDirty_ = true;
}

void PhysicsSystem::addCollider(Collider& c) {
  if (c.rec_) return;
  if (!rt_) rt_ = &c.rt();
  auto rec = std::make_unique<ColliderRec>();
  rec->c = &c;
  // A collider gets a new id each time it is registered, so one disabled and enabled again does
  // not match pairs or events from before.
  rec->id = ++nextColliderId_;
  c.rec_ = rec.get();
  colliderById_[rec->id] = rec.get();
  colliders_.push_back(std::move(rec));
  topologyDirty_ = true;
}

void PhysicsSystem::removeCollider(Collider& c, bool notify) {
  auto* rec = static_cast<ColliderRec*>(c.rec_);
  if (!rec) return;
  // Done before detach, because the exit messages also go to the body's object, and detach forgets
  // the body.
  if (notify) sendPairExits(*rec);
  else std::erase_if(pairs_, [rec](auto& kv) { return kv.second->a == rec->id || kv.second->b == rec->id; });
  detach(*rec);
  colliderById_.erase(rec->id);
  c.rec_ = nullptr;
  std::erase_if(colliders_, [rec](auto& p) { return p.get() == rec; });
}

void PhysicsSystem::addJoint(Joint& j) {
  if (j.rec_) return;
  // No dirty flag is needed: syncJoints goes over the whole list at each sync and makes the
  // constraints that are missing.
  auto rec = std::make_unique<JointRec>();
  rec->j = &j;
  j.rec_ = rec.get();
  joints_.push_back(std::move(rec));
}

void PhysicsSystem::removeJoint(Joint& j) {
  auto* rec = static_cast<JointRec*>(j.rec_);
  if (!rec) return;
  // The world keeps a raw pointer to the constraint, so it is taken out before the record that
  // owns it is freed.
  if (rec->c) w().world.removeConstraint(rec->c.get());
  j.rec_ = nullptr;
  std::erase_if(joints_, [rec](auto& p) { return p.get() == rec; });
}

btRigidBody* PhysicsSystem::bulletBody(const Rigidbody& rb) const {
  auto* rec = static_cast<BodyRec*>(rb.rec_);
  // Null for a body that is not registered, and also for a registered one that no sync has built
  // yet.
  return rec ? rec->body.get() : nullptr;
}

Collider* PhysicsSystem::colliderOf(const btCollisionObject* o, int childIndex) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == kUserCollider) return static_cast<ColliderRec*>(o->getUserPointer())->c;
  if (o->getUserIndex() == kUserBody) {
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    // rebuildBody adds the children in the order of solids, so a child index is an index into that
    // list. With three solids, index 2 gives the third.
    if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()))
      return b->solids[static_cast<size_t>(childIndex)]->c;
    // Without a usable child index a body of one collider is still clear, but one with several
    // gives null.
    if (b->solids.size() == 1) return b->solids[0]->c;
  }
  return nullptr;
}

// Sends "left" for every trigger the collider is inside and forgets its pairs.
void PhysicsSystem::sendPairExits(ColliderRec& c) {
  // The pairs are gathered and erased before a message goes out, because handlers may change
  // pairs_ while this runs.
  std::vector<std::pair<uint32_t, bool>> others;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& p = *it->second;
    if (p.a == c.id || p.b == c.id) {
      others.emplace_back(p.a == c.id ? p.b : p.a, p.trigger);
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  if (!rt_) return;
  Object* self = &c.c->object();
  Object* selfBody = c.body ? &c.body->rb->object() : nullptr;
  for (auto [otherId, trigger] : others) {
    // Solid contacts end without a message, as they do in collectContacts.
    if (!trigger) continue;
    auto it = colliderById_.find(otherId);
    // An earlier handler in this loop may have removed the other collider.
    if (it == colliderById_.end()) continue;
    ColliderRec& o = *it->second;
    Object* other = &o.c->object();
    Object* otherBody = o.body ? &o.body->rb->object() : nullptr;
    rt_->sendContact(*self, *other, Runtime::Contact::TriggerExit);
    // A collider on a child of the body's object reports to both objects. When they are one and
    // the same, the test keeps it from being told twice.
    if (selfBody && selfBody != self) rt_->sendContact(*selfBody, *other, Runtime::Contact::TriggerExit);
    rt_->sendContact(*other, *self, Runtime::Contact::TriggerExit);
    if (otherBody && otherBody != other) rt_->sendContact(*otherBody, *self, Runtime::Contact::TriggerExit);
  }
}

// ---------------------------------------------------------------- placing colliders

void PhysicsSystem::detach(ColliderRec& c) {
  if (c.placement == Placement::Static) {
    removeStatic(c);
  } else if (c.placement == Placement::Attached && c.body) {
    BodyRec& b = *c.body;
    if (c.obj) {
      w().world.removeCollisionObject(c.obj.get());
      c.obj.reset();
    }
    std::erase(b.solids, &c);
    std::erase(b.triggers, &c);
    // The next rebuild makes a compound and a mass distribution without this collider.
    b.shapeDirty = true;
  }
  c.placement = Placement::None;
  c.body = nullptr;
}

void PhysicsSystem::addStatic(ColliderRec& c) {
  Collider& col = *c.c;
  // What is applied is also copied into the record; sync compares it with the component's fields
  // to notice edits.
  c.scale = lossyScaleOf(col.object());
  c.shape = col.makeShape(c.scale);
  c.key = col.shapeKey();
  c.center = col.center;
  c.trigger = col.isTrigger;
  c.friction = col.friction;
  c.restitution = col.restitution;
  c.obj = std::make_unique<btCollisionObject>();
  c.obj->setCollisionShape(c.shape.get());
  c.obj->setWorldTransform(colliderFrame(col, c.scale));
  c.obj->setUserIndex(kUserCollider);
  c.obj->setUserPointer(&c);
  c.obj->setFriction(col.friction);
  c.obj->setRestitution(col.restitution);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  // Overlaps are still found, but the solver applies no force for them.
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.obj->setCollisionFlags(flags);
  // Sleeping static objects are skipped by the per-step bounds update.
  c.obj->forceActivationState(ISLAND_SLEEPING);
  if (c.trigger) w().world.addCollisionObject(c.obj.get(), collision_group::StaticTrigger, kMaskStaticTrigger);
  else w().world.addCollisionObject(c.obj.get(), collision_group::StaticSolid, kMaskStaticSolid);
  // Taken with the pose just applied, so the next sync sees a move only if one happens after this.
  c.stamp = chainStamp(col.object());
  c.placement = Placement::Static;
  c.body = nullptr;
}

void PhysicsSystem::removeStatic(ColliderRec& c) {
  // The collision object points at the shape, so it goes before the shape does.
  if (c.obj) {
    w().world.removeCollisionObject(c.obj.get());
    c.obj.reset();
  }
  c.shape.reset();
}

void PhysicsSystem::resolveAttachments() {
  topologyDirty_ = false;
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    Rigidbody* rb = registeredBodyAbove(c.c->object());
    BodyRec* want = rb ? static_cast<BodyRec*>(rb->rec_) : nullptr;
    Placement wantPlace = want ? Placement::Attached : Placement::Static;
    // A changed trigger flag alone is reason enough to go on: an attached collider changes lists,
    // and a static one needs other flags and another group.
    if (c.placement == wantPlace && c.body == want && c.trigger == c.c->isTrigger) continue;
    // Takes the collider out of its old place first, so it cannot be in two bodies or in both
    // lists of one.
    detach(c);
    if (want) {
      c.placement = Placement::Attached;
      c.body = want;
      c.trigger = c.c->isTrigger;
      (c.trigger ? want->triggers : want->solids).push_back(&c);
      want->shapeDirty = true;
    } else {
      addStatic(c);
    }
  }
}

// Rebuilds the compound shape, mass and flags of a body from its colliders
// and puts it (back) into the world at its object's pose.
void PhysicsSystem::rebuildBody(BodyRec& b) {
  b.shapeDirty = false;
  Rigidbody& rb = *b.rb;
  Object& o = rb.object();
  // The body is out of the world while its shape, mass and flags change, since the world files it
  // by group and mask when it is added. The carried triggers are made anew further down.
  if (b.body) {
    for (ColliderRec* t : b.triggers)
      if (t->obj) {
        w().world.removeCollisionObject(t->obj.get());
        t->obj.reset();
      }
    w().world.removeRigidBody(b.body.get());
  }
  b.mass = rb.mass;
  b.drag = rb.drag;
  b.angularDrag = rb.angularDrag;
  b.useGravity = rb.useGravity;
  b.freezeRotation = rb.freezeRotation;
  b.com = rb.centerOfMass;
  b.kinematic = rb.isKinematic;
  b.depth = depthOf(o);

  btTransform frame = bodyFrame(o, b.com);
  // Turns world poses into poses relative to the body: with the frame at height 1.5 and a collider
  // at height 2, both unrotated, rel is 0.5 up.
  btTransform inv = frame.inverse();
  // A compound is used even for a single collider, because the collider's centre need not be the
  // centre of mass.
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  float friction = 0, restitution = 0;
  for (ColliderRec* s : b.solids) {
    Collider& col = *s->c;
    s->scale = lossyScaleOf(col.object());
    shapes.push_back(col.makeShape(s->scale));
    s->key = col.shapeKey();
    s->center = col.center;
    s->rel = inv * colliderFrame(col, s->scale);
    // Stops at the body's object, so only moves of the collider relative to the body cause another
    // rebuild.
    s->stamp = chainStamp(col.object(), &o);
    compound->addChildShape(s->rel, shapes.back().get());
    // A Bullet body has one friction and one restitution, so the highest among its solids counts:
    // 0.2 and 0.6 give 0.6.
    friction = std::max(friction, col.friction);
    restitution = std::max(restitution, col.restitution);
  }
  if (b.solids.empty()) friction = 0.6f;

  // Bullet takes mass 0 as immovable, so a dynamic body with mass 0 or less gets a tiny one
  // instead.
  float mass = b.kinematic ? 0.0f : std::max(b.mass, 1e-3f);
  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) {
    if (b.solids.empty()) {
      float r = 0.5f;
      // With no shape to measure, the body turns like a solid ball of radius 0.5: mass 10 gives
      // 0.4 * 10 * 0.25 = 1 about each axis.
      inertia = btVector3(1, 1, 1) * (0.4f * mass * r * r);
    } else {
      compound->calculateLocalInertia(mass, inertia);
    }
    // Bullet turns zero inertia into zero inverse inertia, so torques cannot turn the body.
    if (b.freezeRotation) inertia = btVector3(0, 0, 0);
  }

  // Set before the body is constructed, since the constructor takes its starting pose from the
  // motion state.
  b.motion.t = frame;
  // A rebuild keeps the same btRigidBody, so a dynamic body keeps its velocity, and syncJoints,
  // which compares addresses, keeps its constraints.
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo ci(mass, &b.motion, compound.get(), inertia);
    b.body = std::make_unique<btRigidBody>(ci);
    b.body->setUserIndex(kUserBody);
    b.body->setUserPointer(&b);
    // The velocities saved by removeBody are handed over only when the body is created.
    b.body->setLinearVelocity(toBt(rb.pendingVelocity_));
    b.body->setAngularVelocity(toBt(rb.pendingAngular_));
  } else {
    b.body->setCollisionShape(compound.get());
    b.body->setMassProps(mass, inertia);
  }
  // The old compound refers to the old child shapes: drop it first.
  b.compound = std::move(compound);
  for (size_t i = 0; i < b.solids.size(); ++i) b.solids[i]->shape = std::move(shapes[i]);

  btRigidBody& body = *b.body;
  body.setWorldTransform(frame);
  body.setInterpolationWorldTransform(frame);
  body.setFriction(friction);
  body.setRestitution(restitution);
  body.setDamping(b.drag, b.angularDrag);
  body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
  // Only the kinematic bit is changed here; the static bit follows from the mass and is kept up by
  // Bullet.
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  // addRigidBody gives the body the world's gravity unless this flag is set, so it has to be right
  // before the body is added.
  if (b.useGravity) body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  else body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (b.kinematic) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    // A sleeping kinematic body would no longer have its motion state read, so it is kept awake.
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // The state is forced because an ordinary change of state does not leave DISABLE_DEACTIVATION,
    // which a body that was kinematic still has.
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  body.updateInertiaTensor();
  if (b.kinematic) w().world.addRigidBody(&body, collision_group::Kinematic, kMaskKinematic);
  else w().world.addRigidBody(&body, collision_group::Dynamic, kMaskDynamic);
  // The flag only stops the world from setting gravity again; a value left from before the rebuild
  // has to be cleared by hand.
  if (!b.useGravity) body.setGravity(btVector3(0, 0, 0));

  // Carried triggers are objects of their own because flags and group hold for a whole body:
  // inside the compound they would be solid like the rest.
  for (ColliderRec* t : b.triggers) {
    Collider& col = *t->c;
    t->scale = lossyScaleOf(col.object());
    t->shape = col.makeShape(t->scale);
    t->key = col.shapeKey();
    t->center = col.center;
    t->rel = inv * colliderFrame(col, t->scale);
    t->stamp = chainStamp(col.object(), &o);
    t->obj = std::make_unique<btCollisionObject>();
    t->obj->setCollisionShape(t->shape.get());
    t->obj->setWorldTransform(frame * t->rel);
    t->obj->setUserIndex(kUserCollider);
    t->obj->setUserPointer(t);
    t->obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Kept awake so that the world refreshes its bounds at each step while syncPoses moves it
    // along with the body.
    t->obj->forceActivationState(DISABLE_DEACTIVATION);
    w().world.addCollisionObject(t->obj.get(), collision_group::BodyTrigger, kMaskBodyTrigger);
  }
  // Stamped after the pose has been applied, so syncPoses does not take it for a move by game
  // code.
  b.stamp = chainStamp(o);
}

// Switches a built body between kinematic and dynamic without rebuilding its compound or its
// carried triggers.
void PhysicsSystem::setBodyKinematic(Rigidbody& rb, bool on) {
  auto* b = static_cast<BodyRec*>(rb.rec_);
  if (!b || !b->body || b->shapeDirty || b->kinematic == on) return;  // applied when the body is (re)built
  btRigidBody& body = *b->body;
  btTransform here = body.getWorldTransform();
  // The two kinds have different groups and masks, which are given when the body is added, so it
  // has to leave and enter again.
  w().world.removeRigidBody(&body);
  b->kinematic = on;
  // Cleared in both directions: a body released from kinematic starts from rest.
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  if (on) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    float mass = std::max(b->mass, 1e-3f);
    btVector3 inertia(0, 0, 0);
    if (!b->freezeRotation) {
      // The same ball as in rebuildBody: 0.4 * 0.5 * 0.5 = 0.1 times the mass.
      if (b->solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
      else b->compound->calculateLocalInertia(mass, inertia);
    }
    body.setMassProps(mass, inertia);
    body.forceActivationState(ACTIVE_TAG);
  }
  body.updateInertiaTensor();
  // The body stays at its Bullet pose, and the motion state has to agree because a kinematic body
  // takes its pose from it at the next step.
  b->motion.t = here;
  body.setWorldTransform(here);
  body.setInterpolationWorldTransform(here);
  if (on) w().world.addRigidBody(&body, collision_group::Kinematic, kMaskKinematic);
  else w().world.addRigidBody(&body, collision_group::Dynamic, kMaskDynamic);
  if (!b->useGravity) body.setGravity(btVector3(0, 0, 0));
  if (!on) body.activate(true);
  b->stamp = chainStamp(rb.object());
}

// ---------------------------------------------------------------- per step

void PhysicsSystem::sync() {
  // A world left empty (the scene that held every body is gone) is made anew
  // before the next scene's bodies enter it: Bullet's broadphase keeps
  // counters and caches that order the next scene's contacts differently,
  // so the same scene would not step the same as in a new run.
  if (worldStepped_ && w_ && w().world.getNumCollisionObjects() == 0 && w().world.getNumConstraints() == 0) makeWorld();
  // Static colliders: moved objects take their new pose, edited fields a new shape.
  for (auto& up : colliders_) {
    ColliderRec& c = *up;
    if (c.placement != Placement::Static) continue;
    Collider& col = *c.c;
    uint64_t stamp = chainStamp(col.object());
    bool edited = c.key != col.shapeKey() || c.trigger != col.isTrigger || c.center != col.center ||
                  c.friction != col.friction || c.restitution != col.restitution;
    if (stamp == c.stamp && !edited) continue;
    // A new parent changes the stamp, so the walk up the parents is made only then. A body newly
    // added above is covered by addBody, which sets topologyDirty_.
    if (stamp != c.stamp && registeredBodyAbove(col.object())) {
      topologyDirty_ = true;  // re-parented under a body
      continue;
    }
    // A plain move keeps the shape. The bounds are refreshed by hand because the world leaves
    // those of sleeping static objects alone.
    if (!edited && lossyScaleOf(col.object()) == c.scale) {
      c.obj->setWorldTransform(colliderFrame(col, c.scale));
      w().world.updateSingleAabb(c.obj.get());
      c.stamp = stamp;
    } else {
      // The scale is worked into the shape's sizes, so a new scale needs a new shape just as an
      // edited field does.
      removeStatic(c);
      addStatic(c);
    }
  }
  // Bodies: edited fields, and colliders moved or edited relative to them.
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    Rigidbody& rb = *b.rb;
    // A body that is missing or already dirty is rebuilt below, which reads the fields afresh.
    if (b.body && !b.shapeDirty) {
      if (rb.mass != b.mass || rb.drag != b.drag || rb.angularDrag != b.angularDrag || rb.useGravity != b.useGravity ||
          rb.freezeRotation != b.freezeRotation || rb.centerOfMass != b.com)
        b.shapeDirty = true;
      else if (rb.isKinematic != b.kinematic) setBodyKinematic(rb, rb.isKinematic);
    }
    Object& bo = rb.object();
    for (auto* list : {&b.solids, &b.triggers}) {
      for (ColliderRec* c : *list) {
        Collider& col = *c->c;
        // The collider has left the body's branch or turned from solid to trigger or back. Its
        // stamp relative to this body means nothing now, so the other comparisons are skipped.
        if (!isAncestorOrSelf(&bo, col.object()) || c->trigger != col.isTrigger) {
          topologyDirty_ = true;
          continue;
        }
        if (c->key != col.shapeKey() || c->center != col.center || chainStamp(col.object(), &bo) != c->stamp)
          b.shapeDirty = true;
      }
    }
  }
  // The order matters: attaching colliders marks bodies dirty, the rebuild creates the bodies that
  // poses are written to, and joints take their pivots from bodies already in place.
  if (topologyDirty_) resolveAttachments();
  for (auto& up : bodies_)
    if (up->shapeDirty) rebuildBody(*up);
  syncPoses();
  syncJoints();
}

void PhysicsSystem::syncPoses() {
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    if (!b.body) continue;
    Object& o = b.rb->object();
    uint64_t stamp = chainStamp(o);
    // writeBack renews the stamps of the dynamic bodies after it moves them, so a difference here
    // comes from elsewhere, such as game code or a moved parent.
    if (stamp != b.stamp) {
      btTransform t = bodyFrame(o, b.com);
      b.motion.t = t;
      // A kinematic body gets only the motion state: Bullet works out its velocity from old and
      // new pose, and that lets it push other bodies. Setting the body's own pose here would hide
      // the move.
      if (!b.kinematic) {
        // Moved by game code: the body goes there, keeping its velocity.
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        // A sleeping body would otherwise stay hanging where it was put.
        b.body->activate(true);
      }
      b.stamp = stamp;
    }
    if (!b.triggers.empty()) {
      // Until the step runs, a kinematic body's Bullet pose is the old one, so its triggers follow
      // the motion state.
      const btTransform& bt = b.kinematic ? b.motion.t : b.body->getWorldTransform();
      for (ColliderRec* t : b.triggers)
        if (t->obj) t->obj->setWorldTransform(bt * t->rel);
    }
  }
}

void PhysicsSystem::syncJoints() {
  for (auto& up : joints_) {
    JointRec& j = *up;
    Joint& joint = *j.j;
    Rigidbody* own = joint.getComponent<Rigidbody>();
    btRigidBody* a = own ? bulletBody(*own) : nullptr;
    Rigidbody* other = joint.connectedBody.raw();
    btRigidBody* b = other ? bulletBody(*other) : nullptr;
    // When connectedBody has a token but no Bullet body is found, the joint waits instead of being
    // tied to the world.
    bool ready = a && (!joint.connectedBody.token() || b);
    // The constraint refers to the bodies it was made with, so it is dropped when either one is
    // gone or replaced.
    if (j.c && (!ready || j.a != a || j.b != b)) {
      w().world.removeConstraint(j.c.get());
      j.c.reset();
    }
    // A body cannot be joined to itself.
    if (j.c || !ready || a == b) continue;
    btVector3 pivotW = toBt(joint.object().transformPoint(joint.anchor));
    // Pivots are relative to the body frame, whose origin is the centre of mass: an anchor at
    // world (0, 2, 0) on an unrotated body at (0, 1.5, 0) gives (0, 0.5, 0).
    btVector3 pivotA = a->getWorldTransform().inverse() * pivotW;
    if (auto* hinge = dynamic_cast<HingeJoint*>(&joint)) {
      // The axis needs a length above zero, since normalize divides by it.
      btVector3 axisW = toBt(glm::normalize(joint.object().rotation() * hinge->axis));
      // An axis is a direction, so only the rotation is undone; for a rotation matrix the
      // transpose is the inverse.
      btVector3 axisA = a->getWorldTransform().getBasis().transpose() * axisW;
      if (b) {
        btVector3 pivotB = b->getWorldTransform().inverse() * pivotW;
        btVector3 axisB = b->getWorldTransform().getBasis().transpose() * axisW;
        j.c = std::make_unique<btHingeConstraint>(*a, *b, pivotA, pivotB, axisA, axisB);
      } else {
        j.c = std::make_unique<btHingeConstraint>(*a, pivotA, axisA);
      }
    } else {
      if (b) j.c = std::make_unique<btPoint2PointConstraint>(*a, *b, pivotA, b->getWorldTransform().inverse() * pivotW);
      else j.c = std::make_unique<btPoint2PointConstraint>(*a, pivotA);
    }
    j.a = a;
    j.b = b;
    // Bullet's second argument turns collisions between the two bodies off, so the field is
    // negated.
    w().world.addConstraint(j.c.get(), !joint.enableCollision);
  }
}

void PhysicsSystem::writeBack() {
  if (bodyOrderDirty_) {
    // Parents come before children: writing a parent moves the objects below it, so a child
    // written earlier would be carried off its simulated pose. The sort is stable, so equal depths
    // keep their order.
    std::stable_sort(bodies_.begin(), bodies_.end(), [](auto& x, auto& y) { return x->depth < y->depth; });
    bodyOrderDirty_ = false;
  }
  bool any = false;
  for (auto& up : bodies_) {
    BodyRec& b = *up;
    // Sleeping bodies are written too when they hang below another object,
    // which may have moved them in the hierarchy.
    if (!b.body || b.kinematic || (!b.body->isActive() && b.depth == 0)) continue;
    btTransform t = b.body->getWorldTransform();
    // Undoes bodyFrame: a body at (0, 1.5, 0) with com (0, -0.5, 0) puts the unrotated object back
    // at (0, 2, 0).
    t.setOrigin(t * toBt(-b.com));
    Object& o = b.rb->object();
    o.setPosition(toVec3(t.getOrigin()));
    o.setRotation(toQuat(t.getRotation()));
    // The system has to store the pose itself, as MotionState ignores what Bullet writes to it.
    b.motion.t = b.body->getWorldTransform();
    any = true;
  }
  // Kinematic bodies are left out of the stamping below, so one carried by a simulated parent
  // counts as moved at the next syncPoses and follows it.
  if (!any) return;
  // After every write, so that a parent's write does not look like a move by game code.
  for (auto& up : bodies_)
    if (up->body && !up->kinematic) up->stamp = chainStamp(up->rb->object());
}

void PhysicsSystem::collectContacts() {
  for (auto& [k, p] : pairs_) p->seen = false;
  const int n = w_ ? w_->dispatcher.getNumManifolds() : 0;
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = w_->dispatcher.getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    // Bullet keeps a manifold while two bounds overlap; without points the shapes do not touch.
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Points of one pair of colliders often come in a row, and this saves looking them up again.
    // No real key is 0, since the larger of two different ids is at least 1.
    uint64_t last = 0;
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // Two compounds share one manifold, so the colliders are found for each point by its child
      // index.
      Collider* ca = colliderOf(o0, pt.m_index0);
      Collider* cb = colliderOf(o1, pt.m_index1);
      if (!ca || !cb || ca == cb) continue;
      auto* ra = static_cast<ColliderRec*>(ca->rec_);
      auto* rb = static_cast<ColliderRec*>(cb->rec_);
      uint64_t key = pairKey(ra->id, rb->id);
      if (key == last) continue;
      last = key;
      auto& slot = pairs_[key];
      if (!slot) {
        slot = std::make_unique<Pair>();
        slot->a = ra->id;
        slot->b = rb->id;
        // One trigger is enough to make the whole pair a trigger pair; this is settled when the
        // pair is first seen.
        slot->trigger = ra->trigger || rb->trigger;
      }
      slot->seen = true;
    }
  }
  events_.clear();
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Pair& p = *it->second;
    // An overlap with a trigger during steps 1 to 3 gives Enter and Stay at step 1, Stay at 2 and
    // 3, and Exit at 4. Two solids give only CollisionEnter, at step 1.
    if (p.fresh) {
      p.fresh = false;
      events_.push_back(
          {it->first, p.a, p.b, p.trigger ? Runtime::Contact::TriggerEnter : Runtime::Contact::CollisionEnter});
      // Queued after Enter with the same key; the stable sort below keeps them in that order.
      if (p.trigger) events_.push_back({it->first, p.a, p.b, Runtime::Contact::TriggerStay});
    } else if (p.seen) {
      if (p.trigger) events_.push_back({it->first, p.a, p.b, Runtime::Contact::TriggerStay});
    } else {
      if (p.trigger) events_.push_back({it->first, p.a, p.b, Runtime::Contact::TriggerExit});
      // The pair is gone before its exit is dispatched, so if the two touch again it starts afresh
      // with an Enter.
      it = pairs_.erase(it);
      continue;
    }
    ++it;
  }
  contactPairs_ = static_cast<int>(pairs_.size());
  // Sorted by pair so that a run is independent of hash order.
  std::stable_sort(events_.begin(), events_.end(), [](const Event& x, const Event& y) { return x.key < y.key; });
}

void PhysicsSystem::dispatch(Runtime& rt) {
  for (const Event& e : events_) {
    auto ia = colliderById_.find(e.a);
    auto ib = colliderById_.find(e.b);
    if (ia == colliderById_.end() || ib == colliderById_.end()) continue;  // left the world meanwhile
    // If a handler disabled a collider and enabled it again, or sendPairExits has already ended
    // the pair, Enter and Stay are no longer wanted. Exit is let through because collectContacts
    // has already erased its pair.
    if (e.kind != Runtime::Contact::TriggerExit && !pairs_.count(e.key)) continue;
    ColliderRec& a = *ia->second;
    ColliderRec& b = *ib->second;
    Object* oa = &a.c->object();
    Object* ob = &b.c->object();
    Object* ba = a.body ? &a.body->rb->object() : nullptr;
    Object* bb = b.body ? &b.body->rb->object() : nullptr;
    // Each side hears of the other collider's object, first on the collider's own object and then
    // on its body's object if that is another one.
    rt.sendContact(*oa, *ob, e.kind);
    if (ba && ba != oa) rt.sendContact(*ba, *ob, e.kind);
    rt.sendContact(*ob, *oa, e.kind);
    if (bb && bb != ob) rt.sendContact(*bb, *oa, e.kind);
  }
  events_.clear();
}

void PhysicsSystem::fixedStep(Runtime& rt, double dt) {
  auto t0 = std::chrono::steady_clock::now();
  rt_ = &rt;
  sync();
  if (w_) {  // else nothing has entered the world yet
    // With 0 substeps Bullet takes one step of exactly dt and keeps no time over for later, so the
    // caller sets the pace.
    w().world.stepSimulation(static_cast<btScalar>(dt), 0);
    worldStepped_ = true;
  }
  writeBack();
  collectContacts();
  auto t1 = std::chrono::steady_clock::now();
  // The time covers sync, simulation, writeBack and collectContacts, but not the handlers run by
  // dispatch.
  lastStepUs_ = std::chrono::duration<double, std::micro>(t1 - t0).count();
  // A running average that starts at the first step's time: an average of 100 and a step of 200
  // give 105.
  avgStepUs_ = steps_ == 0 ? lastStepUs_ : avgStepUs_ * 0.95 + lastStepUs_ * 0.05;
  ++steps_;
  // Last, when poses are written and the events are complete, so handlers see the state after the
  // step.
  dispatch(rt);
}

bool PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                            const Rigidbody* ignore, bool hitTriggers) {
  float len = glm::length(direction);
  // Written as a negated test so that a NaN distance is refused along with zero and negative ones.
  if (len < 1e-9f || !(maxDistance > 0)) return false;
  if (topologyDirty_) sync();  // newly added colliders and bodies
  // maxDistance is in world units whatever the length of direction: (0, 0, 2) with 10 ends 10
  // units away, not 20.
  Vec3 dir = direction / len;
  btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
  const btCollisionObject* ign = ignore ? bulletBody(*ignore) : nullptr;
  RayProbe probe(from, to, kRaySolids | (hitTriggers ? kRayTriggers : 0), ign, ownerOf);
  if (!w_) return false;  // nothing to hit
  // The broadphase hands the probe the objects whose bounds the ray crosses; the probe decides
  // what is hit.
  w_->broadphase.rayTest(from, to, probe);
  if (!probe.hitObject) return false;
  if (hit) {
    hit->distance = probe.best;
    hit->point = toVec3(from + probe.dir * probe.best);
    hit->normal = toVec3(probe.normal.normalized());
    // colliderOf may find no single collider, so a hit can be reported with collider, body and
    // object all null.
    hit->collider = colliderOf(probe.hitObject, probe.childIndex);
    hit->body = hit->collider ? hit->collider->attachedRigidbody() : nullptr;
    hit->object = hit->collider ? &hit->collider->object() : nullptr;
  }
  return true;
}

PhysicsStats PhysicsSystem::stats() const {
  PhysicsStats s;
  // Bodies still waiting to be built are left out, as are unplaced colliders below. Triggers are
  // counted among the colliders as well as on their own.
  for (auto& b : bodies_)
    if (b->body) ++s.bodies;
  for (auto& c : colliders_) {
    if (c->placement == Placement::None) continue;
    ++s.colliders;
    if (c->trigger) ++s.triggers;
  }
  s.contactPairs = contactPairs_;
  s.lastStepUs = lastStepUs_;
  s.averageStepUs = avgStepUs_;
  s.steps = steps_;
  return s;
}

}  // namespace eng

namespace eng {
// Defined here because JointRec is complete only in this source. holder() is asked first, so the
// record is not read once the system is gone.
bool Joint::inWorld() const { return holder() && static_cast<physics_detail::JointRec*>(rec_)->c != nullptr; }
}  // namespace eng
