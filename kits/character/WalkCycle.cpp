#include "kits/character/WalkCycle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace kit {

using eng::Vec3;

namespace {
constexpr float kTau = 6.2831853f;
float ramp(float x, float a, float b) { return std::clamp((x - a) / (b - a), 0.0f, 1.0f); }
float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
void swingX(eng::Ref<eng::Object>& part, float degrees) {
  if (eng::Object* o = part.raw()) o->setLocalEulerAngles(Vec3(degrees, 0, 0));
}
}  // namespace

void WalkCycle::onEnable() {
  haveLast_ = false;
  speed_ = 0;
  climbing_ = false;
  gait_ = Gait::Idle;
}

void WalkCycle::ClimbIn() {
  climbing_ = true;
  climbTime_ = 0;
  if (climbTowardsTag.empty()) return;
  // Face the vehicle whose door he is at.
  eng::Object& self = object();
  Vec3 at = self.position();
  eng::Object* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  for (eng::Object* o : rt().findAllWithTag(climbTowardsTag)) {
    float d = glm::length(o->position() - at);
    if (d < bestD) {
      bestD = d;
      best = o;
    }
  }
  if (!best) return;
  Vec3 to = (best->parent() ? best->parent()->position() : best->position()) - at;
  to.y = 0;
  if (glm::length(to) > 1e-3f) self.setRotation(eng::lookRotation(glm::normalize(to)));
}

void WalkCycle::pose(float legSwing, float armSwing, float lean, float bob) {
  swingX(legL, legSwing);
  swingX(legR, -legSwing);
  swingX(armL, -armSwing);
  swingX(armR, armSwing);
  swingX(upper, lean);
  if (eng::Object* f = figure.raw()) f->setLocalPosition(figureRest_ + Vec3(0, bob, 0));
}

void WalkCycle::climbPose(float t) {
  // 0..0.35 s: the near leg up onto the step and the hands up to the rail;
  // then he rises onto it, leaning in.
  float lift = smooth(t / 0.2f);
  float rise = smooth((t - 0.08f) / 0.3f);
  swingX(legL, -75 * lift + 55 * rise);
  swingX(legR, 10 * lift);
  swingX(armL, -150 * lift);
  swingX(armR, -120 * lift);
  swingX(upper, 18 * lift);
  if (eng::Object* f = figure.raw()) f->setLocalPosition(figureRest_ + Vec3(0, 0.45f * rise, 0.35f * rise));
}

void WalkCycle::lateUpdate() {
  const float dt = static_cast<float>(rt().deltaTime());
  if (!haveRest_) {
    if (eng::Object* f = figure.raw()) figureRest_ = f->localPosition();
    haveRest_ = true;
  }
  const Vec3 pos = object().position();
  if (!haveLast_) {
    last_ = pos;
    haveLast_ = true;
  }
  if (dt <= 0) return;  // paused: hold the pose
  if (climbing_) {
    climbTime_ += dt;
    climbPose(climbTime_);
    last_ = pos;
    return;
  }
  Vec3 moved = pos - last_;
  last_ = pos;
  moved.y = 0;
  float now = glm::length(moved) / dt;
  if (now > 50) now = 0;  // a jump (placed at a start marker), not a walk
  speed_ += (now - speed_) * std::min(1.0f, dt * 10.0f);
  gait_ = speed_ < idleBelow ? Gait::Idle : speed_ > runAbove ? Gait::Run : Gait::Walk;

  const float run = ramp(speed_, walkSpeed, runSpeed);
  const float walk = ramp(speed_, 0.0f, walkSpeed);
  const float cycle = stride + (runStride - stride) * run;
  phase_ = std::fmod(phase_ + speed_ * dt / std::max(cycle, 0.1f), 1.0f);
  breath_ = std::fmod(breath_ + dt, 1000.0f);

  const float amp = walkSwing * walk + (runSwing - walkSwing) * run;
  const float s = std::sin(kTau * phase_);
  const float idle = 1.0f - walk;
  const float sway = 2.5f * std::sin(kTau * breath_ / 3.2f) * idle;
  const float legs = amp * s;
  const float arms = amp * (0.75f + 0.35f * run) * s + sway;
  const float lean = 3.0f * walk + 9.0f * run + 1.0f * idle * std::sin(kTau * breath_ / 3.2f);
  // Highest when a leg passes under the body, twice a cycle.
  const float bob = (0.035f * walk + 0.05f * run) * (0.5f - 0.5f * std::cos(2 * kTau * phase_)) +
                    0.008f * idle * std::sin(kTau * breath_ / 3.2f);
  pose(legs, arms, lean, bob);
}

}  // namespace kit
