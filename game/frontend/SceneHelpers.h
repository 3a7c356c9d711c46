// Small lookups the front-end screens share; each throws eng::MissingObject
// with a plain description, so the calling step stops and the fault is logged.
#pragma once
#include <string>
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

inline eng::Button& buttonOf(eng::Object& o) { return eng::require(o.getComponent<eng::Button>(), "button on " + o.path()); }

}  // namespace furrow
