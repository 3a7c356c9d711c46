// PatchTrigger: one patch of a field. The first implement that touches it
// ("Plougher", "Seeder", "Sprayer" or "Harvester" on the touching collider's
// own object) works it: its collider goes off (so it counts once and costs
// the physics nothing more), its renderer comes on, a seeded patch turns a
// quarter and takes the seeded look, a sprayed or harvested patch plays the
// scale tweens of its children 0-3; then the field counts it.
#pragma once
#include <string_view>

#include "engine/core/Component.h"

class PatchTrigger : public eng::Component {
 public:
  void onTriggerEnter(eng::Object& other) override;

  // True for the four implement tags.
  static bool isImplementTag(std::string_view tag);

 private:
  void retireTweens();  // switches finished plant tweens off (they keep their end scale)
};
