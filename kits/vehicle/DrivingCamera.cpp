#include "kits/vehicle/DrivingCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "kits/vehicle/VehicleController.h"

namespace kit {

using eng::Vec3;

namespace {
float gZoom = 1.0f;
}

void DrivingCamera::setZoom(float z) {
  if (z == z) gZoom = std::clamp(z, kMinZoom, kMaxZoom);
}
float DrivingCamera::zoom() { return gZoom; }

namespace {
// Backing up faster than this swings the camera round; driving forward
// faster than it swings it back; in between it stays where it is, so
// creeping on the spot does not make it sway.
constexpr float kBackSpeed = 0.4f;  // m/s
constexpr float kSwingRate = 1.6f;  // share of the half turn a second
}  // namespace

float DrivingCamera::freeReach(Vec3 from, Vec3 dir, float reach) const {
  auto* phys = rt().system<eng::PhysicsSystem>();
  if (!phys) return reach;
  const eng::Rigidbody* self = target->object().getComponent<eng::Rigidbody>();
  // Through anything that moves (its body), up to the first still thing.
  float along = 0;
  for (int i = 0; i < 8 && along < reach; ++i) {
    eng::RaycastHit hit;
    if (!phys->raycast(from + dir * along, dir, reach - along, &hit, self)) return reach;
    along += hit.distance;
    if (!hit.body) return along;
    along += 0.05f;
  }
  return reach;
}

eng::Vec3 DrivingCamera::desired(bool* pulled) const {
  const eng::Object& t = target->object();
  // The direction the camera sits from the vehicle, turned from behind it
  // (back_ 0) round to in front of it (back_ 1), eased so it starts and
  // ends gently, and round by the player's orbit.
  const float e = back_ * back_ * (3.0f - 2.0f * back_);
  const float a = e * 3.14159265f - glm::radians(orbit_);
  const Vec3 side(heading_.z, 0, -heading_.x);
  const Vec3 dir = heading_ * std::cos(a) + side * std::sin(a);
  const float z = std::clamp(gZoom * handZoom_, kMinZoom, kMaxZoom);
  const float back = (distance + tow_ * towDistance) * z, up = (height + tow_ * towHeight) * z - lookHeight;
  const float reach = std::max(minReach, std::hypot(back, up));
  const Vec3 look = t.position() + Vec3(0, lookHeight, 0);
  // Raised or lowered by the player's tilt; where a wall stands closer than
  // minReach, steeper until the way is free (at worst right above).
  float elevation = std::clamp(glm::degrees(std::atan2(up, back)) + tilt_, kMinElevation, kMaxElevation);
  for (;; elevation = std::min(90.0f, elevation + 15.0f)) {
    const float r = glm::radians(elevation);
    const Vec3 way = -dir * std::cos(r) + Vec3(0, std::sin(r), 0);
    const float free = freeReach(look, way, reach + clearance) - clearance;
    if (free >= reach) return look + way * reach;
    if (pulled) *pulled = true;
    if (free >= minReach || elevation >= 90.0f) return look + way * std::max(free, minReach);
  }
}

void DrivingCamera::snap() {
  if (!target.alive()) return;
  snap_ = true;
  lateUpdate();
}

void DrivingCamera::lateUpdate() {
  if (!target.alive()) return;
  const eng::Object& t = target->object();
  Vec3 f = t.forward();
  f.y = 0;
  float len = glm::length(f);
  if (len > 0.2f) heading_ = f / len;  // keeps the last heading while the vehicle points up or down
  const float towWant = target->towing() ? 1.0f : 0.0f;
  if (snap_) tow_ = towWant;
  else tow_ += std::clamp(towWant - tow_, -1.0f, 1.0f) * std::min(1.0f, 1.5f * static_cast<float>(rt().deltaTime()));
  // The player's turn; a moment after letting go it springs back behind
  // (the tilt and the zoom stay: a view from higher up is kept).
  const float dt = static_cast<float>(rt().deltaTime());
  const eng::Input::Look hand = rt().input().look(dt);
  handZoom_ = std::clamp(handZoom_ * hand.zoom, kMinZoom, kMaxZoom);
  if (hand.turned) {
    orbit_ = std::remainder(orbit_ + hand.yaw, 360.0f);
    tilt_ = std::clamp(tilt_ + hand.tilt, -15.0f, 55.0f);
    sinceHand_ = 0;
  } else if ((sinceHand_ += dt) >= springDelay) {
    // Quick while far round, gently at the end, and all the way home.
    auto home = [&](float& angle) {
      angle -= std::copysign(std::min(std::abs(angle), std::max(std::abs(angle) * springRate, 10.0f) * dt), angle);
    };
    home(orbit_);
  }
  const float v = target->forwardSpeed();
  if (!lookBack) backWanted_ = false;
  else if (v < -kBackSpeed) backWanted_ = true;
  else if (v > kBackSpeed) backWanted_ = false;
  const float backWant = backWanted_ ? 1.0f : 0.0f;
  if (snap_) back_ = backWant;
  else
    back_ += std::clamp(backWant - back_, -1.0f, 1.0f) * std::min(1.0f, kSwingRate * static_cast<float>(rt().deltaTime()));
  back_ = std::clamp(back_, 0.0f, 1.0f);
  bool pulled = false;
  const Vec3 want = desired(&pulled);
  const Vec3 look = t.position() + Vec3(0, lookHeight, 0);
  eng::Object& cam = object();
  if (snap_) {
    cam.setPosition(want);
    snap_ = false;
  } else {
    // Smoothed round the look point, direction and reach apart, so a quick
    // turn goes round the vehicle and never cuts through it; pulled in by a
    // wall, straight there, never lagging behind into it.
    const float k = 1.0f - std::exp(-sharpness * dt);
    const Vec3 from = cam.position() - look, to = want - look;
    const float rf = glm::length(from), rw = glm::length(to);
    Vec3 way = rw > 1e-4f ? to / rw : Vec3(0, 1, 0);
    if (rf > 1e-4f) {
      const Vec3 mixed = glm::mix(from / rf, way, k);
      if (glm::length(mixed) > 1e-3f) way = glm::normalize(mixed);
    }
    float r = std::max(minReach, rf + (rw - rf) * k);
    if (pulled) r = std::min(r, rw);
    cam.setPosition(look + way * r);
  }
  cam.lookAt(t.position() + Vec3(0, lookHeight, 0));
}

}  // namespace kit
