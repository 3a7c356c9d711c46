// TractorEntry: on the farmer. Shows the door button while the farmer stands
// in the tractor's door trigger; the button starts boarding: a fade, the
// farmer gone 0.25 s later, and when the fade's event calls Step2 (through
// BlackPanel) the driving camera and controls take over, the tractor is
// released and the objective is shown.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class TractorEntry : public eng::Component {
 public:
  static eng::Ref<TractorEntry> instance;  // set on the first frame

  eng::Ref<eng::Object> arrowOfPlayer;  // turns towards the selected tractor until boarding
  bool isLookTractor = true;
  eng::Ref<eng::Object> doorBtn;
  eng::Ref<eng::Object> dimAnim;  // the full-screen fade panel carrying BlackPanel
  eng::Ref<eng::Object> farmer;
  eng::Ref<eng::Object> farmerCam;
  eng::Ref<eng::Object> farmerCanvas;
  eng::Ref<eng::Object> drivingCam;
  eng::Ref<eng::Object> drivingCanvas;
  std::vector<eng::Ref<eng::Object>> tractorArr;
  std::vector<eng::Ref<eng::Object>> personPoint;  // one boarding marker per tractor index
  int num = 0;                                     // the selected tractor index (first frame)

  void start() override;
  void update() override;
  void onTriggerEnter(eng::Object& other) override;
  void onTriggerExit(eng::Object& other) override;

  void EnterVehicle();
  void Step1();
  void Step2();
};

// BlackPanel: on the dim panel; its fade's timed event calls CallEnterFunction.
class BlackPanel : public eng::Component {
 public:
  void CallEnterFunction();
};

// movingControl: animation switches for characters placed in levels.
class movingControl : public eng::Component {
 public:
  void run();
  void idle();
  void walk();
};
