// Alpha and input switches for a whole subtree of the interface: the alpha
// multiplies the colour of every image and text below (animations fade
// panels through it); interactable false greys and disables the buttons
// below; blocksRaycasts false lets the pointer through the subtree.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/UiValues.h"

namespace eng {

class CanvasGroup : public Component {
 public:
  Fraction alpha = 1.0f;  // 0 transparent .. 1 opaque
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace eng
