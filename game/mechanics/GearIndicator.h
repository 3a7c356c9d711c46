// GearIndicator: on the gear lever's drive and reverse indicators. When the
// lever shows one of them, the player's driving gear follows it.
#pragma once
#include "engine/core/Component.h"

class GearIndicator : public eng::Component {
 public:
  int gear = 1;  // 1 forward, -1 reverse

  void onEnable() override;
};
