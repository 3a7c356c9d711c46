// The headless platform: no window, no sound device. Frames advance by 1/60 s
// of real time each (the runtime's caller decides), input comes only from the
// console, and opened addresses are recorded instead of opened.
#pragma once
#include "engine/core/Platform.h"

namespace eng {

class HeadlessPlatform : public Platform {
 public:
  bool headless() const override { return true; }
  bool pollEvents(Runtime& rt) override;
  void openAddress(const std::string& url) override;
  double now() const override { return clock_; }
  // The headless clock is advanced by the caller, one frame at a time.
  void advance(double seconds) { clock_ += seconds; }

 private:
  double clock_ = 0;
};

}  // namespace eng
