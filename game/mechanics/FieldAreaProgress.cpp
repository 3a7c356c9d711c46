/*
 * Shows and hides the field-progress panel as objects enter and leave a crop area, matching the
 * area's object name against the current level's crop.
 */
#include "game/mechanics/FieldAreaProgress.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "game/mechanics/Manager.h"
#include "game/mechanics/MechanicsUtil.h"
#include "game/progress/General.h"

namespace {

struct CropRow {
  const char* name;
  int first, last;
};
constexpr CropRow kCrops[] = {
    {"WheatAREA", 0, 3}, {"SunflowerAREA", 5, 8}, {"CornAREA", 10, 13}, {"RiceAREA", 15, 18}, {"CottonAREA", 20, 23},
};

// The panel is the parent of Manager's bar, so Manager::instance must be set before a trigger
// fires.
eng::Object& fieldPanel() {
  eng::Object& bar = Manager::instance->pBar->object();
  return furrow::mech::parentOf(bar, "the field-progress bar");
}

}  // namespace

std::string_view FieldAreaProgress::cropAreaOf(int level) {
  for (const CropRow& r : kCrops)
    if (level >= r.first && level <= r.last) return r.name;
  return {};
}

bool FieldAreaProgress::isTransportLevel(int level) {
  return level == 4 || level == 9 || level == 14 || level == 19 || level == 24;
}

void FieldAreaProgress::onTriggerEnter(eng::Object& other) {
  rt().log().write("Area : " + object().name);
  std::string_view crop = cropAreaOf(General::CurrentLevel);
  // In level 6 only "SunflowerAREA" passes. Level 4 has no crop, and the empty check keeps an
  // unnamed object from matching it.
  if (!crop.empty() && object().name == crop) fieldPanel().setActive(true);
}

void FieldAreaProgress::onTriggerExit(eng::Object& other) {
  if (isTransportLevel(General::CurrentLevel)) return;
  fieldPanel().setActive(false);
}
