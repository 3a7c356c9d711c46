// Walks a FarmerController to a point through its on-screen stick (the
// input a player on a phone gives), turning the wanted direction into the
// stick's frame, which is the farmer's camera when he has one.
#pragma once
#include <vector>

#include "kits/autopilot/Path2.h"

namespace kit {

class FarmerController;

class FarmerPilot {
 public:
  explicit FarmerPilot(FarmerController& f) : f_(f) {}
  // Waypoints to walk through, in order.
  void walk(std::vector<Vec2> waypoints, float arriveRadius = 0.25f);
  // One frame; true once the last waypoint is reached (the stick is let go).
  bool update();
  void release();
  Vec2 position() const;

 private:
  FarmerController& f_;
  std::vector<Vec2> way_;
  size_t next_ = 0;
  float radius_ = 0.25f;
};

}  // namespace kit
