// Conversions between the game's glm types and Bullet's, and the world pose
// of an object as a Bullet transform. Used inside engine/physics and by the
// kits that talk to Bullet directly (the raycast vehicle).
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toVec3(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// The object's world position and rotation (scale is not part of it).
inline btTransform worldTransformOf(const Object& o) { return btTransform(toBt(o.rotation()), toBt(o.position())); }

// Product of the local scales from the object up to its root: what a
// collider's size is multiplied by (rotated, non-uniform parents are only
// approximated, as they would shear the shape).
inline Vec3 lossyScaleOf(const Object& o) {
  Vec3 s(1.0f);
  for (const Object* p = &o; p; p = p->parent()) s *= p->localScale();
  return glm::abs(s);
}

// Changes every time the pose of the object or of one of its parents
// changes, and when the chain of parents itself changes.
inline uint64_t chainStamp(const Object& o, const Object* stopAt = nullptr) {
  uint64_t s = 0;
  for (const Object* p = &o; p && p != stopAt; p = p->parent()) s += p->poseVersion() + p->id() * 0x9E3779B97F4A7C15ull;
  return s;
}

}  // namespace eng
