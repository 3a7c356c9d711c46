// DirectionArrow: points at the level's destination every frame. On its
// first frame the target becomes this level's element of finalDest_OffRoad
// (by level index, environment 0) or finalDest_City (level index - 15,
// environment 1); an array too short for the level keeps the scene's target.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class DirectionArrow : public eng::Component {
 public:
  eng::Ref<eng::Object> target;                          // what the arrow points at
  std::vector<eng::Ref<eng::Object>> finalDest_OffRoad;  // destination per level 0-14
  std::vector<eng::Ref<eng::Object>> finalDest_City;     // element 0 is level 15's

  void start() override;
  void update() override;
};
