// The short "Opening your browser" notice: its object is kept inactive in a
// screen's canvas; opening an outside address through openOutsideAddress
// shows it, and it hides itself `time` seconds (real time, so a paused level
// counts too) after it last showed.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

class BrowserNotice : public eng::Component {
 public:
  float time = 2;  // seconds on screen, real time

  void onEnable() override;
  void Hide();
  // Shows the notice again from the start of its time.
  void Show();
};

namespace furrow {

// Hands the address to the platform's browser, then shows the scene's
// notice (the first BrowserNotice, active or not; none: nothing shows).
void openOutsideAddress(eng::Runtime& rt, const std::string& url);

}  // namespace furrow
