// HANDBREAK: the handbrake button. While it is held the selected tractor's
// rigid body is kinematic, so the tractor stays where it is.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class HANDBREAK : public eng::Component {
 public:
  void start() override;
  void pointer_down();
  void pointer_up();

 private:
  eng::Ref<eng::Object> playerCar;  // the selected tractor (first frame)
};
