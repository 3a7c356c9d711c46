// LevelFail: on a ground surface (tagged "ground", "road", "offroad_area"
// or "mountains"). Every contact of a load item ("TransportItem") with this
// surface writes "Item" to the log and counts; the eighth fails the level
// and the count starts again. Each surface counts on its own.
#pragma once
#include <string_view>

#include "engine/core/Component.h"

class LevelFail : public eng::Component {
 public:
  void start() override { count = 0; }
  void onCollisionEnter(eng::Object& other) override;

  static bool isSurfaceTag(std::string_view tag);
  int contacts() const { return count; }

 private:
  int count = 0;  // load contacts since the last failure
};
