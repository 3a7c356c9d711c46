#include "kits/character/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace kit {

using eng::Vec3;

namespace {
Vec3 flat(Vec3 v) {
  v.y = 0;
  float len = glm::length(v);
  return len > 1e-4f ? v / len : Vec3(0);
}
// Turns a flat unit vector about +Y (positive turns +Z towards +X, to the left).
float gZoom = 1.0f;
Vec3 yaw(Vec3 v, float degrees) {
  float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
  return Vec3(v.x * c + v.z * s, 0, -v.x * s + v.z * c);
}
}  // namespace

void FollowCamera::setZoom(float z) {
  if (z == z) gZoom = std::clamp(z, kMinZoom, kMaxZoom);
}
float FollowCamera::zoom() { return gZoom; }

void FollowCamera::orbit(float degrees) { heading_ = yaw(heading_, -degrees); }

void FollowCamera::lateUpdate() {
  eng::Object* t = target.raw();
  if (!t) return;
  const float dt = static_cast<float>(rt().deltaTime());
  const Vec3 at = t->position();
  eng::Object& cam = object();
  const eng::Input::Look hand = rt().input().look(dt);
  handTurned_ = hand.turned;
  if (hand.turned) {
    orbit(hand.yaw);
    tilt_ += hand.tilt;
    sinceHand_ = 0;
  } else {
    sinceHand_ += dt;
  }
  handZoom_ = std::clamp(handZoom_ * hand.zoom, kMinZoom, kMaxZoom);
  if (snap_) {
    Vec3 f = flat(t->forward());
    if (glm::length(f) > 0.5f) heading_ = f;
  } else if (dt > 0 && sinceHand_ >= kHandHold) {
    // While he walks the camera comes round slowly to the way he goes:
    // at once when that is away from the camera (within 60 degrees), after
    // `holdBack` seconds of walking the same way when it is across or
    // towards it (so a step back does not swing it). Standing, it holds.
    Vec3 moved = flat(at - lastTarget_);
    const bool walking = glm::length(at - lastTarget_) > 0.2f * dt;
    if (walking && glm::dot(moved, wayHeld_) > 0.9f) {
      wayFor_ += dt;
    } else {
      wayFor_ = 0;
      wayHeld_ = walking ? moved : Vec3(0);
    }
    const bool away = glm::dot(moved, heading_) > 0.5f;
    if (walking && (away || wayFor_ >= holdBack)) {
      float side = heading_.x * moved.z - heading_.z * moved.x;  // > 0: he goes to the right of the heading
      float angle = glm::degrees(std::acos(std::clamp(glm::dot(heading_, moved), -1.0f, 1.0f)));
      float step = std::min(angle, (away ? recenterSpeed : swingSpeed) * dt);
      heading_ = flat(yaw(heading_, side > 0 ? -step : step));
    }
  }
  lastTarget_ = at;

  const Vec3 look = at + Vec3(0, lookHeight, 0);
  // Where it wants to be: `distance` back and `height` up, turned up or
  // down about the look point by the player's tilt, nearer or further by
  // both zooms.
  const float z = std::clamp(gZoom * handZoom_, kMinZoom, kMaxZoom);
  const float back = distance * z, up = height * z - lookHeight;
  const float base = glm::degrees(std::atan2(up, back));
  tilt_ = std::clamp(tilt_, kMinElevation - base, kMaxElevation - base);
  const float elevation = glm::radians(base + tilt_), reach = std::hypot(back, up);
  Vec3 want = look + (-heading_ * std::cos(elevation) + Vec3(0, std::sin(elevation), 0)) * reach;
  // Pulled in by anything solid between the target and that place.
  if (auto* phys = rt().system<eng::PhysicsSystem>()) {
    Vec3 d = want - look;
    float len = glm::length(d);
    eng::RaycastHit hit;
    const eng::Rigidbody* self = t->getComponent<eng::Rigidbody>();
    if (len > 1e-3f && phys->raycast(look, d / len, len + clearance, &hit, self))
      want = look + d / len * std::max(0.2f, hit.distance - clearance);
  }
  if (snap_) {
    cam.setPosition(want);
    snap_ = false;
  } else {
    float k = 1.0f - std::exp(-sharpness * dt);
    Vec3 next = glm::mix(cam.position(), want, k);
    // Closer in than the smoothed place would be: straight there, never
    // lagging behind into a wall.
    if (glm::length(want - look) < glm::length(next - look)) next = want;
    cam.setPosition(next);
  }
  cam.lookAt(look);
}

}  // namespace kit
