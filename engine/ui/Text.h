// A line or block of text drawn in its element's rect.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiValues.h"

namespace eng {

class Text : public Component {
 public:
  std::string text;     // UTF-8
  float fontSize = 24;  // reference units
  Vec4 color{1, 1, 1, 1};
  DrawText::Align align = DrawText::Align::Center;
  bool bold = false;
  bool raycastTarget = false;  // whether the text stops the pointer
};

}  // namespace eng
