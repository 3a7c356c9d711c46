// SpillWatch: decides when a loose load shifts off a moving trolley. It is
// fed the trolley body's motion once a physics step and answers how many
// items fall and to which side:
// - a hard turn at speed: the sideways acceleration (the change of velocity
//   across the trolley, smoothed over `smoothing` seconds) stays above
//   `turnAccel` for `turnHold` seconds; items go over the outer rail, one
//   every `repeat` seconds while the turn lasts;
// - a shock: the velocity changes by more than `shockAccel` x step in one
//   step (a collision, or a bump taken fast) while the trolley was moving
//   faster than `minSpeed`; one item, two for a shock twice as hard.
// Driving sensibly (the autopilot keeps under 1.5 m/s2 in curves) never
// comes near either limit.
#pragma once
#include "engine/core/Math.h"

namespace furrow {

struct SpillLimits {
  float turnAccel = 4.5f;    // m/s2 sideways
  float turnHold = 0.3f;     // s above turnAccel before the first item goes
  float repeat = 0.6f;       // s between items while the turn lasts
  float shockAccel = 45.0f;  // m/s2 within one step
  float minSpeed = 2.5f;     // m/s the trolley rolled at (along itself) before a shock counts
  float turnSpeed = 3.5f;    // m/s it rolls at (along itself) for a turn to count
  float smoothing = 0.15f;   // s over which the sideways acceleration is averaged
};

struct Spill {
  int items = 0;   // how many fall now
  float side = 0;  // +1 over the right rail, -1 over the left, 0 either (by where each item sits)
};

class SpillWatch {
 public:
  SpillLimits limits;
  // One physics step: the body's velocity (m/s, world), its forward axis
  // and right-hand side (unit vectors, world) and the step (s). A trolley
  // swinging on its hitch moves sideways fast but rolls slowly: only
  // rolling speed counts.
  Spill step(eng::Vec3 velocity, eng::Vec3 forward, eng::Vec3 right, float dt);
  // The smoothed sideways acceleration, m/s2 (positive towards the right).
  float sideways() const { return sideways_; }
  void reset();

 private:
  bool primed_ = false;
  eng::Vec3 last_{0, 0, 0};
  float rolling_ = 0;  // m/s along the body at the last step
  float sideways_ = 0;
  float turning_ = 0;     // s above the turn limit
  float sinceSpill_ = 0;  // s since the last item of this turn
};

}  // namespace furrow
