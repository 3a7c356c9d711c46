// Press and release notifications of an element, for hold-to-act controls
// (the handbrake, on-screen pedals). The release goes to the element that
// got the press, wherever the pointer is let go.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace eng {

class PointerEvents : public Component {
 public:
  EventList onPointerDown;
  EventList onPointerUp;

  void addDownListener(std::function<void()> fn) { down_.push_back(std::move(fn)); }
  void addUpListener(std::function<void()> fn) { up_.push_back(std::move(fn)); }
  // Called by the UI system and the console: the bound calls, then the code listeners.
  void pointerDown();
  void pointerUp();
  // Whether a pointer holds it down now.
  bool held() const { return held_; }
  // Forgets a press whose release cannot be delivered (the element went inactive).
  void cancel() { held_ = false; }

 private:
  std::vector<std::function<void()>> down_, up_;
  bool held_ = false;
};

}  // namespace eng
