// Deactivates its own object `time` seconds after its first frame, once per
// lifetime: a later re-activation stays active.
#pragma once
#include "engine/core/Component.h"

class auto_disable : public eng::Component {
 public:
  float time = 0;  // seconds of game time

  void start() override;
  void disable_panel();
};
