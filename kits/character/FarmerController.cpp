#include "kits/character/FarmerController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "kits/character/FollowCamera.h"

namespace kit {

using eng::Vec2;
using eng::Vec3;

void FarmerController::StickX(int percent) { stick_.x = std::clamp(percent, -100, 100) / 100.0f; }
void FarmerController::StickY(int percent) { stick_.y = std::clamp(percent, -100, 100) / 100.0f; }
void FarmerController::StickRelease() { stick_ = Vec2(0); }

void FarmerController::onDisable() {
  stick_ = Vec2(0);
  std::fill(std::begin(buttons_), std::end(buttons_), false);
  walking_ = false;
  run_ = false;
}

bool FarmerController::running() const { return walking_ && (run_ || rt().input().keyHeld(eng::Key::Shift)); }

eng::Vec2 FarmerController::moveInput() const {
  using eng::Key;
  const eng::Input& in = rt().input();
  Vec2 m(0);
  if (in.keyHeld(Key::Up) || in.keyHeld(Key::W) || buttons_[0]) m.y += 1;
  if (in.keyHeld(Key::Down) || in.keyHeld(Key::S) || buttons_[1]) m.y -= 1;
  if (in.keyHeld(Key::Left) || in.keyHeld(Key::A) || buttons_[2]) m.x -= 1;
  if (in.keyHeld(Key::Right) || in.keyHeld(Key::D) || buttons_[3]) m.x += 1;
  m += in.leftStick + stick_;
  float len = glm::length(m);
  return len > 1 ? m / len : m;
}

void FarmerController::update() {
  const float dt = static_cast<float>(rt().deltaTime());
  Vec2 in = moveInput();
  walking_ = glm::length(in) > 0.1f && dt > 0;
  if (!walking_) {
    heldInput_ = Vec2(0);
    return;
  }
  // Forward and right of the view, flat on the ground, taken again when
  // the input changes or the player turns the camera (then he walks the way
  // it now looks, as he steers with it).
  const FollowCamera* turned = view.raw() ? view->getComponent<FollowCamera>() : nullptr;
  if (glm::length(in - heldInput_) > 0.15f || (turned && turned->turnedByHand())) {
    heldInput_ = in;
    heldForward_ = Vec3(0, 0, 1);
    if (eng::Object* v = view.raw()) {
      Vec3 f = v->forward();
      f.y = 0;
      if (glm::length(f) > 1e-3f) heldForward_ = glm::normalize(f);
    }
  }
  const Vec3 fwd = heldForward_;
  const Vec3 right = glm::cross(fwd, Vec3(0, 1, 0));  // -X for forward +Z
  Vec3 dir = fwd * in.y + right * in.x;
  float amount = glm::length(dir);
  if (amount < 1e-4f) return;
  dir /= amount;
  eng::Object& o = object();
  // Turn towards the move.
  eng::Quat want = eng::lookRotation(dir);
  eng::Quat now = o.rotation();
  float angle = glm::degrees(glm::angle(glm::inverse(now) * want));
  if (angle > 180) angle = 360 - angle;
  float maxTurn = turnSpeed * dt;
  o.setRotation(angle <= maxTurn || angle < 1e-3f ? want : glm::slerp(now, want, maxTurn / angle));

  Vec3 pos = o.position();
  float step = (running() ? runSpeed : walkSpeed) * std::min(amount, 1.0f) * dt;
  eng::PhysicsSystem* phys = rt().system<eng::PhysicsSystem>();
  eng::Rigidbody* self = getComponent<eng::Rigidbody>();
  if (phys) {
    // Blocked ahead (at knee height, above what he can step on)?
    eng::RaycastHit hit;
    Vec3 knee = pos + Vec3(0, stepHeight + 0.05f, 0);
    if (phys->raycast(knee, dir, radius + step, &hit, self)) {
      // Slide along the obstacle.
      Vec3 n = hit.normal;
      n.y = 0;
      if (glm::length(n) > 1e-3f) {
        n = glm::normalize(n);
        dir -= n * glm::dot(dir, n);
        if (glm::length(dir) < 1e-3f || phys->raycast(knee, glm::normalize(dir), radius + step, nullptr, self)) return;
        step *= glm::length(dir);
        dir = glm::normalize(dir);
      } else {
        return;
      }
    }
  }
  pos += dir * step;
  if (phys) {
    // Onto the ground below (up steps, down slopes); nothing below: keep the height.
    eng::RaycastHit ground;
    if (phys->raycast(pos + Vec3(0, stepHeight + 0.05f, 0), Vec3(0, -1, 0), stepHeight + 1.5f, &ground, self))
      pos.y = ground.point.y;
  }
  o.setPosition(pos);
}

}  // namespace kit
