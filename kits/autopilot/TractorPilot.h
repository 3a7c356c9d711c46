// Drives a VehicleController along a Path through the player's own driving
// input (VehicleInput: throttle, steer, brake and gear, the source the
// keyboard and the on-screen controls feed), never by moving the vehicle.
// Steering is pure pursuit on the rear axle; speed follows the path's
// wanted speeds, slows for tight curves and comes to a stop at the end.
#pragma once
#include "kits/autopilot/Path2.h"
#include "kits/autopilot/PurePursuit.h"

namespace kit {

class VehicleController;

struct PilotLimits {
  float maxSpeed = 14;            // km/h, never exceeded whatever the path asks
  float maxLateralAccel = 1.5f;   // m/s2 in curves
  float steerRate = 4;            // steer command change per second (1 = full lock)
  float lookaheadMin = 2.5f;      // m
  float lookaheadPerKmh = 0.25f;  // m of lookahead per km/h
  float stopDecel = 1.5f;         // m/s2 planned when stopping at the end
  float maxThrottle = 1.0f;       // share of full throttle, for gentle starts
};

class TractorPilot {
 public:
  explicit TractorPilot(VehicleController& v);

  // Vehicle geometry, measured from its wheels.
  float wheelbase() const { return wheelbase_; }
  // Smallest turning radius of the rear axle at walking pace (m).
  float minTurnRadius() const;
  // The rear axle's centre and the vehicle's heading.
  Pose2 pose() const;
  // Point at this offset from the rear axle (x right, y forward), world (x, z).
  Vec2 pointAt(Vec2 offset) const;
  float speedKmh() const;

  PilotLimits limits;

  // Starts following a path (forwards, or backwards with reverse), from
  // its segment `fromSegment` on (to take up a path again where it was left).
  void follow(const Path& path, bool reverse = false, bool stopAtEnd = true, size_t fromSegment = 0);
  size_t segment() const { return pursuit_.segment(); }
  bool reversing() const { return reverse_; }
  const Path& path() const { return path_; }
  bool following() const { return active_; }
  // One frame: samples the pose and feeds the driving input. Returns the
  // pursuit's state; once done the vehicle is brought to a stop.
  PurePursuit::Output update(float dt);
  // Hold the brake (and let go of the throttle).
  void stop();
  // Give the driving input back to the player.
  void release();
  // No path, standing still.
  bool stopped() const;

 private:
  void feed(float throttle, float steer, float brake, int gear);
  VehicleController& v_;
  float wheelbase_ = 2.5f;
  float rearZ_ = 0;  // rear axle along the vehicle's z, local (m)
  float rearX_ = 0;
  Path path_;
  PurePursuit pursuit_;
  bool active_ = false, reverse_ = false, stopAtEnd_ = true;
  float steerCmd_ = 0;
};

}  // namespace kit
