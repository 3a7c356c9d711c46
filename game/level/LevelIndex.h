// Checked indexing for the per-level and per-tractor arrays of level play:
// an index outside the array is a missing object (the step stops there and
// the fault is logged) rather than a read past the end.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace furrow {

template <class T>
T& at(std::vector<T>& v, int i, const char* what) {
  if (i < 0 || static_cast<size_t>(i) >= v.size())
    throw eng::MissingObject(std::string(what) + "[" + std::to_string(i) + "] (" + std::to_string(v.size()) + " elements)");
  return v[static_cast<size_t>(i)];
}

// The child that shows level L's load variant (L mod 10) in a group whose
// variants start at child `first`: the standing trolley (0) and the
// tractor's attached-trolley group (4).
inline int variantChild(int level, int first) { return level % 10 + first; }

}  // namespace furrow
