// The physics world: a Bullet discrete dynamics world kept in step with the
// scene's Rigidbody, collider and joint components.
//
// Each fixed step (PhysicsSystem::fixedStep):
//   1. sync: bodies and colliders that were added, removed, re-parented or
//      edited are rebuilt; kinematic bodies and moved static colliders take
//      their object's world pose; a dynamic body whose object was moved by
//      game code is teleported there
//   2. exactly one Bullet step of dt (no sub-stepping of our own)
//   3. dynamic bodies write their world pose back to their objects
//   4. contacts: the manifolds are scanned into one entry per collider pair
//      and dispatched: trigger entered (then stayed in the same step),
//      stayed (every step while inside), left; collision entered. Each goes
//      to the objects of both colliders and also to the object of a
//      collider's rigid body when that is another object.
// A collider that leaves the world (disabled, its object deactivated or
// destroyed) sends "left" for every trigger it was inside, at once.
//
// Collision groups: static solids, dynamic bodies, kinematic bodies, static
// triggers and triggers carried by a body. Static things never meet each
// other, kinematic bodies meet only dynamic bodies and triggers, and ray
// tests pass through triggers unless asked to hit them (so the raycast
// vehicle's wheel rays pass through them). Ray tests are exact against our
// shapes (RayProbe.h, ShapeRay.h).
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;

namespace eng {

class Collider;
class Object;
class Rigidbody;
class Joint;

namespace physics_detail {
struct BodyRec;
struct ColliderRec;
struct JointRec;
struct World;
}  // namespace physics_detail

// Bullet collision filter groups used by the world.
namespace collision_group {
constexpr int StaticSolid = 1 << 0;
constexpr int Dynamic = 1 << 1;
constexpr int Kinematic = 1 << 2;
constexpr int StaticTrigger = 1 << 3;
constexpr int BodyTrigger = 1 << 4;
constexpr int Ray = 1 << 5;  // the group of ray tests
}  // namespace collision_group

struct RaycastHit {
  Vec3 point{0, 0, 0};   // world, m
  Vec3 normal{0, 1, 0};  // world, unit
  float distance = 0;    // m from the origin
  Collider* collider = nullptr;
  Rigidbody* body = nullptr;  // the collider's body, if any
  Object* object = nullptr;   // the collider's object
};

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};  // m/s²
};

struct PhysicsStats {
  int bodies = 0;            // rigid bodies in the world
  int colliders = 0;         // colliders in the world, triggers included
  int triggers = 0;          // trigger colliders in the world
  int contactPairs = 0;      // collider pairs touching after the last step
  double lastStepUs = 0;     // cost of the last fixed step, microseconds
  double averageStepUs = 0;  // running average over recent steps
  uint64_t steps = 0;
};

class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(PhysicsSettings settings = {});
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  void fixedStep(Runtime& rt, double dt) override;

  // Brings the Bullet world up to date with the scene (step 1 above). Runs
  // at the start of each step; call it to query the world between steps.
  void sync();

  // Closest hit along the ray within maxDistance (m). Triggers are skipped
  // unless hitTriggers; ignore (optional) is a body whose colliders are skipped.
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit = nullptr,
               const Rigidbody* ignore = nullptr, bool hitTriggers = false);

  PhysicsStats stats() const;
  btDiscreteDynamicsWorld& world();
  Vec3 gravity() const { return settings_.gravity; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

  // ---- used by the components
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);
  void addCollider(Collider& c);
  void removeCollider(Collider& c, bool notify = true);
  void addJoint(Joint& j);
  void removeJoint(Joint& j);
  void setBodyKinematic(Rigidbody& rb, bool on);
  // The Bullet body of a registered Rigidbody once it is in the world.
  btRigidBody* bulletBody(const Rigidbody& rb) const;
  // Which collider a Bullet collision object (and compound child index) stands for.
  Collider* colliderOf(const btCollisionObject* o, int childIndex) const;

 private:
  struct Pair;
  struct Event;
  void resolveAttachments();
  void rebuildBody(physics_detail::BodyRec& b);
  void addStatic(physics_detail::ColliderRec& c);
  void removeStatic(physics_detail::ColliderRec& c);
  void detach(physics_detail::ColliderRec& c);
  void syncPoses();
  void syncJoints();
  void writeBack();
  void collectContacts();
  void dispatch(Runtime& rt);
  void sendPairExits(physics_detail::ColliderRec& c);
  void destroyBulletBody(physics_detail::BodyRec& b);
  void makeWorld();
  physics_detail::World& w();  // the world, made on first use

  PhysicsSettings settings_;
  std::unique_ptr<physics_detail::World> w_;
  std::vector<std::unique_ptr<physics_detail::BodyRec>> bodies_;
  std::vector<std::unique_ptr<physics_detail::ColliderRec>> colliders_;
  std::vector<std::unique_ptr<physics_detail::JointRec>> joints_;
  std::unordered_map<uint32_t, physics_detail::ColliderRec*> colliderById_;
  bool topologyDirty_ = false;
  bool worldStepped_ = false;  // the Bullet world has stepped since it was made
  bool bodyOrderDirty_ = false;
  uint32_t nextColliderId_ = 0;
  std::unordered_map<uint64_t, std::unique_ptr<Pair>> pairs_;
  std::vector<Event> events_;
  Runtime* rt_ = nullptr;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
  double lastStepUs_ = 0, avgStepUs_ = 0;
  uint64_t steps_ = 0;
  int contactPairs_ = 0;
};

}  // namespace eng
