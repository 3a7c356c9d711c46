// A filled, optionally rounded rectangle, an icon, or both; with a fill
// method it draws only the part given by fillAmount (bars, radial timers).
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiValues.h"

namespace eng {

class Image : public Component {
 public:
  Vec4 color{1, 1, 1, 1};
  Icon icon = Icon::None;
  FillMethod fillMethod = FillMethod::None;
  Fraction fillAmount = 1.0f;  // 0..1, clamped whenever set
  float radius = 0;            // rounded corners, reference units
  std::string sprite;          // the artwork's name; the icon is what is drawn
  bool raycastTarget = true;   // whether the image stops the pointer
};

}  // namespace eng
