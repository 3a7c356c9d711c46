// Exact ray tests against the shapes colliders make (box, sphere, capsule),
// each in the shape's own frame.
#include "engine/physics/ShapeRay.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

namespace eng::physics_detail {

// Solves t² + 2bt + cc = 0, which needs d of unit length, and takes the nearer root. From (0, 5,
// 0) straight down at a unit sphere about the origin: b = -5, cc = 24, disc = 1, so t = 4 and the
// normal is (0, 1, 0).
bool rayHitsSphere(const btVector3& p, const btVector3& d, const btVector3& c, float r, float& outT, btVector3& n) {
  btVector3 m = p - c;
  float b = m.dot(d), cc = m.dot(m) - r * r;
  if (cc <= 0) return false;  // inside
  float disc = b * b - cc;
  if (disc < 0) return false;
  float tt = -b - std::sqrt(disc);
  // The sphere lies behind the start.
  if (tt < 0) return false;
  outT = tt;
  n = (m + d * tt).normalized();
  return true;
}

bool rayHitsShape(const btCollisionShape* s, const btVector3& p, const btVector3& d, float& outT, btVector3& n) {
  switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      // Bullet keeps the box shrunk by its collision margin; this gives back the full size.
      btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      // t0 and t1 bound the part of the ray inside all slabs so far: the latest entry and the
      // earliest exit.
      float t0 = -BT_LARGE_FLOAT, t1 = BT_LARGE_FLOAT;
      int axis = -1;
      float sign = 0;
      for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: the ray is between them for its whole length or misses
        // the box.
        if (std::abs(d[i]) < 1e-12f) {
          if (p[i] < -h[i] || p[i] > h[i]) return false;
          continue;
        }
        float a = (-h[i] - p[i]) / d[i], b = (h[i] - p[i]) / d[i];
        float sg = -1;
        // Moving towards negative, the ray enters by the high face, so the normal points to
        // positive. With half extent 1, from y = 5 straight down, a = 6 and b = 4 swap: entry at
        // 4, sign 1.
        if (a > b) {
          std::swap(a, b);
          sg = 1;
        }
        if (a > t0) {
          t0 = a;
          axis = i;
          sign = sg;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
      }
      if (t0 < 0 || axis < 0) return false;  // starts inside: no hit, as with any convex shape
      outT = t0;
      n = btVector3(0, 0, 0);
      n[axis] = sign;
      return true;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return rayHitsSphere(p, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(s)->getRadius(), outT, n);
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(s);
      int up = c->getUpAxis();
      float r = c->getRadius(), hh = c->getHalfHeight();
      bool found = false;
      float best = BT_LARGE_FLOAT;
      btVector3 bn;
      // The side: a cylinder about the up axis.
      int a1 = (up + 1) % 3, a2 = (up + 2) % 3;
      float qa = d[a1] * d[a1] + d[a2] * d[a2];
      float qb = 2 * (p[a1] * d[a1] + p[a2] * d[a2]);
      float qc = p[a1] * p[a1] + p[a2] * p[a2] - r * r;
      if (qc <= 0 && std::abs(p[up]) <= hh) return false;  // inside
      // A ray along the axis never crosses the side, so only the caps can be hit.
      if (qa > 1e-12f) {
        float disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
          float tt = (-qb - std::sqrt(disc)) / (2 * qa);
          float y = p[up] + d[up] * tt;
          // Past the straight part the side does not exist; the caps below decide.
          if (tt >= 0 && std::abs(y) <= hh) {
            best = tt;
            bn = p + d * tt;
            // The side's normal is purely radial; it is brought to unit length at the end.
            bn[up] = 0;
            found = true;
          }
        }
      }
      // Each cap is tested as a whole sphere, and the nearest of side and caps wins.
      for (float side : {-1.0f, 1.0f}) {
        btVector3 cc(0, 0, 0);
        cc[up] = side * hh;
        float tt;
        btVector3 nn;
        if (rayHitsSphere(p, d, cc, r, tt, nn) && tt < best) {
          best = tt;
          bn = nn;
          found = true;
        }
      }
      if (!found) return false;
      outT = best;
      n = bn.normalized();
      return true;
    }
    default: return false;
  }
}

}  // namespace eng::physics_detail
