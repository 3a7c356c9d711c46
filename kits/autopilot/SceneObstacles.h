// What stands in the way on the ground: the footprints of the solid
// colliders of the scene between knee and roof height of a vehicle whose
// wheels touch the ground at `groundY`. Flat ground boxes, trigger volumes,
// inactive objects and the objects the caller names (the vehicle itself,
// what it tows) are left out.
#pragma once
#include <functional>
#include <vector>

#include "kits/autopilot/GridPlanner.h"

namespace eng {
class Runtime;
class Object;
}  // namespace eng

namespace kit {

struct ObstacleQuery {
  float groundY = 0;       // m, height of the ground where the vehicle drives
  float minHeight = 0.3f;  // m above groundY an obstacle must reach
  float maxHeight = 3.0f;  // m above groundY below which it must start
  // Objects to leave out, with everything under them.
  std::function<bool(const eng::Object&)> skip;
};

struct Obstacle {
  Footprint footprint;
  const eng::Object* object = nullptr;  // the collider's object
};

std::vector<Obstacle> sceneObstacles(const eng::Runtime& rt, const ObstacleQuery& q);

// The footprint of an object's colliders (all of them, triggers included),
// and their height range; false when it has none.
bool colliderFootprint(const eng::Object& o, Footprint& out, float* minY = nullptr, float* maxY = nullptr);

}  // namespace kit
