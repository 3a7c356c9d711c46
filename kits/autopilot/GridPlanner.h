// Ways around obstacles on the ground: a grid of free and blocked cells over
// an area, blocked where an obstacle's footprint (grown by the mover's
// radius) lies; A* between two points, then the corners the straight lines
// of sight allow are cut.
#pragma once
#include <cstdint>
#include <vector>

#include "kits/autopilot/Path2.h"

namespace kit {

// An obstacle's footprint: an oriented rectangle on the ground.
struct Footprint {
  Vec2 center{0, 0};
  Vec2 axis{1, 0};  // unit, along halfSize.x
  Vec2 halfSize{0.5f, 0.5f};
  bool contains(Vec2 p, float grow = 0) const;
};

class GridPlanner {
 public:
  // The grid covers [lo, hi] with square cells of `cell` m.
  GridPlanner(Vec2 lo, Vec2 hi, float cell);
  void block(const Footprint& f, float grow);
  void blockDisc(Vec2 c, float r);
  void clearDisc(Vec2 c, float r);
  bool blocked(Vec2 p) const;
  // Straight line from a to b touches no blocked cell.
  bool lineFree(Vec2 a, Vec2 b) const;
  // Waypoints from start to goal (both included), corners cut. A blocked
  // start or goal is moved to the nearest free cell. Empty when there is no way.
  std::vector<Vec2> plan(Vec2 start, Vec2 goal) const;
  int cols() const { return nx_; }
  int rows() const { return ny_; }

 private:
  // Sets every cell whose centre lies within r of c to value (1 blocked, 0 free).
  void markDisc(Vec2 c, float r, uint8_t value);
  int index(int x, int y) const { return y * nx_ + x; }
  bool cellOf(Vec2 p, int& x, int& y) const;
  Vec2 centerOf(int x, int y) const;
  int nearestFree(int x, int y) const;
  Vec2 lo_;
  float cell_;
  int nx_ = 0, ny_ = 0;
  std::vector<uint8_t> blocked_;
};

// Turns waypoints into a path of points spaced `step` m apart, with the
// speed given (lower at the corners).
Path pathThrough(const std::vector<Vec2>& waypoints, float speed, float cornerSpeed, float step = 1.0f);

}  // namespace kit
