/*
 * Turns a stored path into throttle, steer, brake and gear values, which reach VehicleInput
 * through feed(). follow() arms the pilot; update() then gets a target point and curvature from
 * the pursuit, converts them to a steering share and a speed, and stops once the pursuit reports
 * done. The axle geometry is measured once, at construction, and shared by pose, turning radius
 * and steering. stop() keeps hold of the input with the brake on, while release() lets go of it.
 */
#include "kits/autopilot/TractorPilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/vehicle/VehicleInput.h"

namespace kit {

namespace {
float averageZ(const std::vector<eng::Ref<eng::Object>>& wheels, float& x, bool& any) {
  float z = 0, sx = 0;
  int n = 0;
  for (auto& w : wheels)
    if (eng::Object* o = w.raw()) {
      z += o->localPosition().z;
      sx += o->localPosition().x;
      ++n;
    }
  any = n > 0;
  x = n ? sx / n : 0;
  return n ? z / n : 0;
}
}  // namespace

TractorPilot::TractorPilot(VehicleController& v) : v_(v) {
  bool anyF = false, anyR = false;
  float fx = 0, rx = 0;
  float fz = averageZ(v.frontWheels, fx, anyF);
  float rz = averageZ(v.rearWheels, rx, anyR);
  // Without both axles, or with the front one not over 0.3 m ahead, the 2.5 m default stays, so
  // the steering never works with a near-zero length.
  if (anyF && anyR && fz - rz > 0.3f) wheelbase_ = fz - rz;
  rearZ_ = anyR ? rz : -wheelbase_ / 2;
  rearX_ = anyR ? rx : 0;
}

float TractorPilot::minTurnRadius() const {
  float a = std::max(5.0f, v_.maxSteerAngle) * 3.14159265f / 180.0f;
  return wheelbase_ / std::tan(a);
}

Pose2 TractorPilot::pose() const {
  const eng::Object& o = v_.object();
  Pose2 p;
  p.heading = unitOr(flat(o.forward()), Vec2(0, 1));
  p.pos = flat(o.transformPoint(eng::Vec3(rearX_, 0, rearZ_)));
  return p;
}

Vec2 TractorPilot::pointAt(Vec2 offset) const {
  Pose2 p = pose();
  return p.pos + rightOf(p.heading) * offset.x + p.heading * offset.y;
}

float TractorPilot::speedKmh() const { return v_.speedKmh(); }

void TractorPilot::follow(const Path& path, bool reverse, bool stopAtEnd, size_t fromSegment) {
  path_ = path;
  pursuit_.reset(fromSegment);
  active_ = !path_.empty();
  reverse_ = reverse;
  stopAtEnd_ = stopAtEnd;
}

void TractorPilot::feed(float throttle, float steer, float brake, int gear) {
  VehicleInput::setGear(gear);
  VehicleInput::hold(DriveCommand{throttle, steer, brake});
}

void TractorPilot::stop() {
  active_ = false;
  steerCmd_ = 0;
  feed(0, 0, 1, VehicleInput::gear());
}

void TractorPilot::release() {
  active_ = false;
  VehicleInput::releaseHold();
  VehicleInput::setGear(1);
}

bool TractorPilot::stopped() const { return !active_ && std::abs(v_.forwardSpeed()) < 0.1f; }

PurePursuit::Output TractorPilot::update(float dt) {
  PurePursuit::Output out;
  // An inactive pilot takes the input and brakes on each call, even after release(), so end the
  // updates before handing control back.
  if (!active_) {
    out.done = true;
    feed(0, 0, 1, VehicleInput::gear());
    return out;
  }
  Pose2 p = pose();
  // The pursuit takes the heading as the way of travel, so backing up flips it.
  if (reverse_) p.heading = -p.heading;
  float v = std::abs(v_.speedKmh());
  float lookahead = limits.lookaheadMin + limits.lookaheadPerKmh * v;
  out = pursuit_.step(path_, p, lookahead);
  if (out.done) {
    stop();
    return out;
  }
  // A pursued point behind the vehicle gives almost no curvature (it would
  // drive away from it): turn at full lock towards its side instead.
  Vec2 d = out.target - p.pos;
  float ahead = glm::dot(d, p.heading), side = glm::dot(d, rightOf(p.heading));
  // The cosine of 60 degrees is 0.5: a target further off the way of travel than that gets full
  // lock.
  if (ahead < 0.5f * glm::length(d)) {
    float k = 1.0f / std::max(0.5f, minTurnRadius());
    out.curvature = side >= 0 ? k : -k;
  }
  // Steering: the front wheels' angle for the pursued circle, as a share of
  // what the vehicle allows at this speed.
  float delta = std::atan(out.curvature * wheelbase_) * 180.0f / 3.14159265f;
  float speedShare = std::clamp(v / std::max(1.0f, v_.maxSpeed), 0.0f, 1.0f);
  float maxAngle = v_.maxSteerAngle * (1.0f - (1.0f - v_.highSpeedSteer) * speedShare);
  float want = std::clamp(delta / std::max(1.0f, maxAngle), -1.0f, 1.0f);
  if (reverse_) want = -want;  // backing up, the steered wheels trail
  float maxStep = limits.steerRate * dt;
  steerCmd_ += std::clamp(want - steerCmd_, -maxStep, maxStep);

  // Speed: the path's wish, the vehicle's limit, the curve ahead, the stop.
  float target = std::min(out.speed, limits.maxSpeed);
  float k = std::abs(out.curvature);
  // From v = sqrt(a / k): at 1.5 m/s2 a 10 m radius allows 3.87 m/s, about 13.9 km/h.
  if (k > 1e-4f) target = std::min(target, std::sqrt(limits.maxLateralAccel / k) * 3.6f);
  if (stopAtEnd_) {
    // With 3.3 m remaining and the default deceleration, sqrt(2 * 1.5 * 3) gives 3 m/s, or 10.8
    // km/h.
    float vStop = std::sqrt(2.0f * limits.stopDecel * std::max(0.0f, out.remaining - 0.3f)) * 3.6f;
    target = std::min(target, std::max(vStop, 1.5f));
  }
  target = std::max(target, 1.5f);
  // A wide miss: creep while the wheels bring it back.
  if (std::abs(out.crossTrack) > 3) target = std::min(target, 4.0f);
  float err = target - v;
  float throttle = 0, brake = 0;
  // On target the throttle is 0.2, and 5 km/h too slow makes it 0.8. From 0.5 to 2 km/h too fast
  // the vehicle coasts, which keeps throttle and brake from alternating; 5 too fast brakes at 0.2.
  if (err > -0.5f) {
    throttle = std::clamp(0.2f + 0.12f * err, 0.0f, limits.maxThrottle);
  } else if (err < -2.0f) {
    brake = std::clamp(-0.04f * err, 0.0f, 0.6f);
  }
  feed(throttle, steerCmd_, brake, reverse_ ? -1 : 1);
  return out;
}

}  // namespace kit
