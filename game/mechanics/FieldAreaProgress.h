// FieldAreaProgress: a crop area. Anything entering it writes
// "Area : <name>" to the log and, in the farming levels of this crop
// (table below), shows the field-progress panel; anything leaving hides the
// panel, except in the transport levels 4, 9, 14, 19 and 24.
#pragma once
#include <string_view>

#include "engine/core/Component.h"

class FieldAreaProgress : public eng::Component {
 public:
  void onTriggerEnter(eng::Object& other) override;
  void onTriggerExit(eng::Object& other) override;

  // The crop area whose panel level `level` shows: "WheatAREA" 0-3,
  // "SunflowerAREA" 5-8, "CornAREA" 10-13, "RiceAREA" 15-18,
  // "CottonAREA" 20-23; empty for the other levels.
  static std::string_view cropAreaOf(int level);
  // The levels whose crop areas neither show nor hide the panel.
  static bool isTransportLevel(int level);
};
