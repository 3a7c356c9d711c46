// DrivingOnly: a level canvas (the implement buttons) that is drawn and
// reached only while the driving controls show, so nothing of the tractor's
// work is on screen, or on its keys, while the farmer is still on foot.
// Each frame the object's Canvas follows whether the object at `controls`
// is active in the hierarchy.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class DrivingOnly : public eng::Component {
 public:
  // The scene path of the driving controls, looked up on the first frame so
  // that a level file needs nothing outside itself.
  std::string controls = "GameCanvas/DrivingControls";

  void start() override;
  void update() override;

 private:
  void follow();
  eng::Ref<eng::Object> controls_;
};
