// Ray tests are exact for our shapes: Bullet's general convex ray cast loses
// centimetres (and misses) against large boxes such as the ground, which
// makes wheel rays jitter. The broadphase finds the candidates along the ray
// (this callback); each shape, compound children one by one, is then tested
// analytically in its own frame (ShapeRay.h). The nearest hit wins.
#pragma once
#include <btBulletCollisionCommon.h>

namespace eng::physics_detail {

struct RayProbe : btBroadphaseRayCallback {
  // The object a candidate belongs to, compared with the one to ignore.
  using OwnerOf = const btCollisionObject* (*)(const btCollisionObject*);

  // from and to in world space; only proxies whose group is in mask count;
  // objects whose owner is ignore are passed over.
  RayProbe(const btVector3& from, const btVector3& to, int mask, const btCollisionObject* ignore, OwnerOf ownerOf);
  bool process(const btBroadphaseProxy* p) override;

  btVector3 from, dir;  // dir of unit length
  float length = 0;     // metres from `from` to `to`
  float best = 0;       // metres to the nearest hit so far (length: none)
  int mask;
  const btCollisionObject* ignore;
  OwnerOf ownerOf;
  const btCollisionObject* hitObject = nullptr;  // null: no hit
  int childIndex = -1;                           // the compound child hit, -1 for a plain shape
  btVector3 normal{0, 1, 0};                     // world space, at the hit

 private:
  void testShape(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& t, int child);
};

}  // namespace eng::physics_detail
