// Layout of one interface element inside its parent's rect, in reference
// units (1280x720), origin top-left, y down. Anchors are fractions of the
// parent rect ((0,0) top-left, (1,1) bottom-right); the element's size is the
// anchor span plus `size`; `offset` moves the pivot from its anchored place.
// With anchorMin == anchorMax the element has a fixed size; with (0,0)-(1,1)
// and size (0,0) it fills its parent. The object's local scale scales the
// element and its children about the pivot. An object without a
// RectTransform under a canvas takes its parent's rect.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};  // fraction of the element's own rect
  Vec2 size{100, 100};     // reference units added to the anchor span
  Vec2 offset{0, 0};       // reference units, pivot from its anchored place
};

}  // namespace eng
