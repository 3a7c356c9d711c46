// The broadphase ray callback: candidates along the ray, each shape tested
// exactly (ShapeRay.cpp), the nearest kept.
#include "engine/physics/RayProbe.h"

#include "engine/physics/ShapeRay.h"

namespace eng::physics_detail {

RayProbe::RayProbe(const btVector3& from, const btVector3& to, int mask, const btCollisionObject* ignore, OwnerOf ownerOf)
    : from(from), mask(mask), ignore(ignore), ownerOf(ownerOf) {
  // The direction is normalised so the distances from the exact shape tests come out in metres and
  // can be compared with length and best.
  btVector3 d = to - from;
  length = d.length();
  dir = d / length;
  // Bullet's broadphase walks its tree with these inherited fields. An axis the ray does not move
  // along gets a huge inverse in place of a division by zero.
  for (int i = 0; i < 3; ++i) {
    m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
    m_signs[i] = m_rayDirectionInverse[i] < 0;
  }
  m_lambda_max = length;
  best = length;
}

bool RayProbe::process(const btBroadphaseProxy* p) {
  if (!(p->m_collisionFilterGroup & mask)) return true;
  auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
  if (ignore && ownerOf(o) == ignore) return true;
  testShape(o, o->getCollisionShape(), o->getWorldTransform(), -1);
  // True keeps the search going. Candidates do not come nearest first, so a hit never ends it.
  return true;
}

void RayProbe::testShape(const btCollisionObject* o, const btCollisionShape* shape, const btTransform& t, int child) {
  if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    auto* c = static_cast<const btCompoundShape*>(shape);
    // Transforms multiply down the tree, parent first. With nested compounds the index reported is
    // the innermost one.
    for (int i = 0; i < c->getNumChildShapes(); ++i) testShape(o, c->getChildShape(i), t * c->getChildTransform(i), i);
    return;
  }
  // Into the shape's frame.
  btVector3 p = t.invXform(from);
  // A rotation's transpose is its inverse. The direction takes no translation and stays of unit
  // length, so hitT is still world metres.
  btVector3 d = t.getBasis().transpose() * dir;
  float hitT = 0;
  btVector3 n;
  // best starts at the ray's length, so hits at or past the end are dropped. On a 10 m ray a hit
  // at 4 stays when one at 6 follows; on a tie the first stays.
  if (!rayHitsShape(shape, p, d, hitT, n) || hitT >= best) return;
  best = hitT;
  hitObject = o;
  childIndex = child;
  normal = t.getBasis() * n;
}

}  // namespace eng::physics_detail
