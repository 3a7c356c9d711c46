// LevelMount: brings a level's own part onto an object that lives outside
// the level root: an implement or the hitch volume onto a tractor, the hitch
// point onto the standing trolley, the level's driving controls into the
// driving canvas. On its first frame the object moves under its new parent,
// keeping its local pose as the pose relative to that parent.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class LevelMount : public eng::Component {
 public:
  int vehicle = -1;              // >= 0: onto UIScript.instance.tractorArr[vehicle]
  bool selectedVehicle = false;  // onto the selected tractor ("SelectedVehicle")
  bool standingTrolley = false;  // onto the object tagged "static_trolly"
  // Otherwise onto the object at this scene path ("GameCanvas/DrivingControls"),
  // looked up when mounting so that a level file needs nothing outside itself.
  std::string onto;

  void start() override;
};
