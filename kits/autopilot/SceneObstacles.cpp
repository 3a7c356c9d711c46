/*
 * Turns box, sphere and capsule colliders into oriented rectangles on the ground by way of their
 * eight world corners. sceneObstacles() walks the object tree and yields one rectangle per solid
 * collider in the height band, while colliderFootprint() merges the corners of a single object's
 * colliders into one. Both align the rectangle with the object's right direction.
 */
#include "kits/autopilot/SceneObstacles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"

namespace kit {

namespace {

// The world corners of a collider's box (spheres and capsules as boxes).
bool corners(const eng::Collider& c, eng::Vec3 out[8]) {
  eng::Vec3 half(0.5f);
  if (auto* b = dynamic_cast<const eng::BoxCollider*>(&c)) {
    half = b->size * 0.5f;
  } else if (auto* s = dynamic_cast<const eng::SphereCollider*>(&c)) {
    half = eng::Vec3(s->radius);
  } else if (auto* k = dynamic_cast<const eng::CapsuleCollider*>(&c)) {
    half = eng::Vec3(k->radius);
    // Half the height is the full reach along the capsule's axis, but no less than the radius:
    // radius 0.5 with height 0.6 gives 0.5, not 0.3.
    half[std::clamp(k->direction, 0, 2)] = std::max(k->radius, k->height / 2);
  } else {
    return false;
  }
  const eng::Object& o = c.object();
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the signs of x, y and z: i = 5 is the corner at +x, -y, +z.
    eng::Vec3 l = c.center + eng::Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
    out[i] = o.transformPoint(l);
  }
  return true;
}

// Oriented footprint of a set of world points, along the given axis.
Footprint around(const std::vector<eng::Vec3>& pts, Vec2 axis) {
  Vec2 ay = rightOf(axis);
  float s0 = 1e30f, s1 = -1e30f, t0 = 1e30f, t1 = -1e30f;
  for (auto& p : pts) {
    Vec2 q = flat(p);
    float s = glm::dot(q, axis), t = glm::dot(q, ay);
    s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
  }
  Footprint f;
  f.axis = axis;
  // s and t are measured from the world origin along two perpendicular unit axes, so their
  // midpoints add up to the world centre.
  f.center = axis * ((s0 + s1) / 2) + ay * ((t0 + t1) / 2);
  f.halfSize = Vec2((s1 - s0) / 2, (t1 - t0) / 2);
  return f;
}

}  // namespace

bool colliderFootprint(const eng::Object& o, Footprint& out, float* minY, float* maxY) {
  std::vector<eng::Vec3> pts;
  for (auto& comp : o.components()) {
    auto* c = dynamic_cast<const eng::Collider*>(comp.get());
    if (!c || comp->destroyed()) continue;
    eng::Vec3 k[8];
    if (corners(*c, k)) pts.insert(pts.end(), k, k + 8);
  }
  if (pts.empty()) return false;
  // When right points straight up or down its flat part vanishes, and the world's x axis stands
  // in.
  out = around(pts, unitOr(flat(o.right()), Vec2(1, 0)));
  float y0 = 1e30f, y1 = -1e30f;
  for (auto& p : pts) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  if (minY) *minY = y0;
  if (maxY) *maxY = y1;
  return true;
}

std::vector<Obstacle> sceneObstacles(const eng::Runtime& rt, const ObstacleQuery& q) {
  std::vector<Obstacle> out;
  std::function<void(const eng::Object&)> walk = [&](const eng::Object& o) {
    // Returning here drops the object's children as well.
    if (!o.activeSelf() || o.destroyed()) return;
    if (q.skip && q.skip(o)) return;
    for (auto& comp : o.components()) {
      auto* c = dynamic_cast<const eng::Collider*>(comp.get());
      if (!c || c->isTrigger || !c->isActiveAndEnabled()) continue;
      eng::Vec3 k[8];
      if (!corners(*c, k)) continue;
      float y0 = 1e30f, y1 = -1e30f;
      for (auto& p : k) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      // With groundY 0 and the default limits, a box from 0 to 0.2 m is too low and one starting
      // at 3.5 m too high; one from -1 to 2 m is kept.
      if (y1 < q.groundY + q.minHeight || y0 > q.groundY + q.maxHeight) continue;
      std::vector<eng::Vec3> pts(k, k + 8);
      // The result holds a plain pointer to the object, so it must not be used after the object is
      // gone.
      out.push_back({around(pts, unitOr(flat(o.right()), Vec2(1, 0))), &o});
    }
    for (auto& ch : o.children()) walk(*ch);
  };
  for (auto& r : rt.roots()) walk(*r);
  return out;
}

}  // namespace kit
