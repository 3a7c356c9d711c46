// TrolleyStand: where a level parks the standing trolley (the one object
// tagged "static_trolly", which every level shares). On its first frame it
// moves the trolley to its own position and heading. A farming level parks
// it beyond its field, so the tractor's arrow, which points at the standing
// trolley from boarding until hitching, points the player across the field.
#pragma once
#include "engine/core/Component.h"

class TrolleyStand : public eng::Component {
 public:
  void start() override;
};
