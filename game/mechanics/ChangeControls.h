// ChangeControls: the button that switches the driving controls between
// touch buttons (0) and the steering wheel (1). The choice lives in the
// static controlType for the whole run of the program, across levels, and
// is not saved. The button shows the icon of the scheme a press switches to.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UiValues.h"

namespace eng {
class Button;
}

class ChangeControls : public eng::Component {
 public:
  static int controlType;  // 0 touch buttons, 1 steering wheel; 0 at program start

  eng::Ref<eng::Button> controlChanger;           // the control-scheme button
  eng::Icon arrows = eng::Icon::ArrowLeft;        // the touch-buttons icon, shown while the wheel is in use
  eng::Icon steering = eng::Icon::SteeringWheel;  // the steering-wheel icon, shown while the buttons are in use

  void start() override;
  void ChangeControlsBtn();
  // Sets the kit's scheme and the button's icon from controlType (the first
  // frame does this; so does the settings panel after it changed the scheme).
  void sync();

 private:
  void showIcon(eng::Icon icon);
};
