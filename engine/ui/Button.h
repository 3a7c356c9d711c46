// A pressable control. A press that is released over the same button calls
// onClick (each bound call guarded on its own) and then the code listeners.
// While held it draws darker; when not interactable it draws greyed and
// ignores the pointer, but still covers what lies below it.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace eng {

class Button : public Component {
 public:
  bool interactable = true;
  EventList onClick;
  Vec4 pressedTint{0.78f, 0.78f, 0.78f, 1.0f};   // multiplies the image colour while held
  Vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};  // multiplies it while not interactable

  // Code listeners, called after the bound calls.
  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  // Runs the click as if pressed and released over it (no interactable test).
  void click();
  // Interactable here and in every enclosing CanvasGroup.
  bool effectiveInteractable() const;

  bool pressed() const { return pressed_ > 0; }
  void setPressed(bool on) { pressed_ = on ? 1 : 0; }

 private:
  std::vector<std::function<void()>> listeners_;
  int pressed_ = 0;
};

}  // namespace eng
