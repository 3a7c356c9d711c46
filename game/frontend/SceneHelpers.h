// Small lookups the front-end screens share; each throws eng::MissingObject
// with a plain description, so the calling step stops and the fault is logged.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace furrow {

// The live element i of a scene-set array.
inline eng::Ref<eng::Object>& at(std::vector<eng::Ref<eng::Object>>& v, int i, const char* field) {
  if (i < 0 || static_cast<size_t>(i) >= v.size())
    throw eng::MissingObject(std::string(field) + "[" + std::to_string(i) + "] (the array has " + std::to_string(v.size()) +
                             " entries)");
  if (!v[static_cast<size_t>(i)].alive()) throw eng::MissingObject(std::string(field) + "[" + std::to_string(i) + "]");
  return v[static_cast<size_t>(i)];
}

// The screen on a front-end panel: its component of the registered class
// `screen` ("Garrage"). Screens reach each other by class name, so a screen
// needs no other screen's header to open it.
inline eng::Component& screenOn(eng::Object& panel, std::string_view screen) {
  return eng::require(panel.getComponentByType(screen), std::string(screen) + " on " + panel.path());
}

// Opens a front-end panel: the panel switched on, then its screen enabled.
inline void openPanel(eng::Object& panel, std::string_view screen) {
  panel.setActive(true);
  screenOn(panel, screen).setEnabled(true);
}

}  // namespace furrow
