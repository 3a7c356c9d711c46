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

void WalkCycle::bend(float kneeL, float kneeR, float elbowL, float elbowR) {
  // A knee bends the shin back (positive about x), an elbow the forearm
  // forward (negative), never the other way.
  swingX(shinL, std::max(0.0f, kneeL));
  swingX(shinR, std::max(0.0f, kneeR));
  swingX(forearmL, -std::max(0.0f, elbowL));
  swingX(forearmR, -std::max(0.0f, elbowR));
}

void WalkCycle::climbPose(float t) {
  // The first half: the near foot up onto the step, its knee bent, and the
  // hands up to the rails. The rest: he pushes up on that leg, the knee
  // straightening, and in towards the cab, the other leg trailing bent.
  const float span = std::max(climbTime, 0.05f);
  const float lift = smooth(t / (0.5f * span));
  const float rise = smooth((t - 0.3f * span) / (0.7f * span));
  swingX(legL, -80 * lift + 50 * rise);
  swingX(legR, 18 * rise);
  swingX(armL, -150 * lift);
  swingX(armR, -125 * lift);
  swingX(upper, 16 * lift + 8 * rise);
  bend(100 * lift - 65 * rise, 70 * rise, 35 * lift + 15 * rise, 45 * lift + 10 * rise);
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
  const float c = std::cos(kTau * phase_);
  const float idle = 1.0f - walk;
  const float sway = 2.5f * std::sin(kTau * breath_ / 3.2f) * idle;
  const float legs = amp * s;
  const float arms = amp * (0.75f + 0.35f * run) * s + sway;
  const float lean = 3.0f * walk + 9.0f * run + 1.0f * idle * std::sin(kTau * breath_ / 3.2f);
  // Highest when a leg passes under the body, twice a cycle.
  const float bob = (0.035f * walk + 0.05f * run) * (0.5f - 0.5f * std::cos(2 * kTau * phase_)) +
                    0.008f * idle * std::sin(kTau * breath_ / 3.2f);
  pose(legs, arms, lean, bob);

  // The left leg swings forward while c < 0 and passes under the body at
  // c = -1, where its knee bends most; the right one half a cycle later.
  // Standing, the knees are all but straight.
  const float knee = walkKnee * walk + (runKnee - walkKnee) * run;
  const float stance = 4.0f * walk + 2.0f * idle;
  const float swingL = std::pow(0.5f - 0.5f * c, 3.0f), swingR = std::pow(0.5f + 0.5f * c, 3.0f);
  // Elbows: a little bent standing and walking, near a right angle running,
  // bent more on the arm that swings forward (the left one while s > 0).
  const float elbow = 8.0f * idle + 15.0f * walk + 62.0f * run;
  const float elbowSwing = 22.0f * walk - 8.0f * run;
  bend(stance + knee * swingL, stance + knee * swingR, elbow + elbowSwing * (0.5f + 0.5f * s),
       elbow + elbowSwing * (0.5f - 0.5f * s));
}

}  // namespace kit
