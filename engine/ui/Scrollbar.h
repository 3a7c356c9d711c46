// A bar with a handle whose value runs from 0 to 1 along its direction.
// setValue() clamps and, when the value changes, fires onValueChanged at once,
// inside the call. A handler may set the value again from inside the
// notification (a slider that snaps to rest positions does): the inner change
// is notified in turn, and the outer call returns with the value the handlers
// left. A chain of such re-entries deeper than maxReentry is cut off with a
// log line instead of overflowing the stack.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/UiValues.h"

namespace eng {

class Object;
class TypeRegistry;
void registerUiTypes(TypeRegistry&);

class Scrollbar : public Component {
 public:
  enum Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  static constexpr int maxReentry = 32;

  bool interactable = true;
  int direction = LeftToRight;
  Fraction size = 0.2f;  // the handle's share of the bar's length
  Ref<Object> handle;    // the handle element; its anchors follow the value
  EventList onValueChanged;

  float value() const { return value_; }
  void setValue(float v);
  // Sets the value without notifying anybody.
  void setValueWithoutNotify(float v);
  void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
  // Places the handle's anchors inside its parent for the current value.
  void updateHandle();

 private:
  friend void registerUiTypes(TypeRegistry&);
  Fraction value_ = 0.0f;  // the field "value"
  std::vector<std::function<void(float)>> listeners_;
  int depth_ = 0;
};

}  // namespace eng
