// Turns its object slowly about its own vertical axis, like a display
// stand in a showroom; the garage puts each tractor on one.
#pragma once
#include "engine/core/Component.h"

class Turntable : public eng::Component {
 public:
  float degreesPerSecond = 20;  // positive turns counter-clockwise seen from above

  void update() override;
};
