// Exact ray tests against the shapes colliders make. Bullet's general convex
// ray cast is centimetres off against large boxes (the ground) and misses
// some; these are analytic. The ray is p + t d in the shape's own frame, d of
// unit length; a ray that starts inside a shape does not hit it (as with any
// convex shape). On a hit, t is the distance and n the outward normal.
#pragma once

class btCollisionShape;
class btVector3;

namespace eng::physics_detail {

// A box, sphere or capsule (any other shape never hits).
bool rayHitsShape(const btCollisionShape* shape, const btVector3& p, const btVector3& d, float& t, btVector3& n);
// A sphere of radius r about c.
bool rayHitsSphere(const btVector3& p, const btVector3& d, const btVector3& c, float r, float& t, btVector3& n);

}  // namespace eng::physics_detail
