// Parking: the parking zone. While the tractor (an object tagged "tractor")
// or its trolley (an object named "Body(Clone)") is inside, time adds up
// and the bar fills; leaving pauses the count, coming back resumes it. The
// first physics step with one of them inside once `parkTime` is reached
// reports success, once.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Parking : public eng::Component {
 public:
  eng::Ref<eng::Object> parkingBar;  // carries the bar's image; its parent is the parking panel
  float time = 0;                    // seconds spent inside so far, never reset
  float parkTime = 0;                // seconds of stay that win the level
  bool parkFlag = false;             // true while a tractor or trolley is inside

  void onTriggerEnter(eng::Object& other) override;
  void onTriggerStay(eng::Object& other) override;
  void onTriggerExit(eng::Object& other) override;
  void update() override;

  static bool qualifies(const eng::Object& o);

 private:
  bool lvlCompleteFlag = false;  // the success report is made once
};
