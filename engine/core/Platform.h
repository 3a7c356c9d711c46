// What the runtime needs from the machine: events, opening an address, quitting.
// Two implementations: the SDL2 window (engine/platform/SdlPlatform) and the
// headless one (engine/platform/HeadlessPlatform).
#pragma once
#include <string>

namespace eng {

class Runtime;

class Platform {
 public:
  virtual ~Platform() = default;
  virtual bool headless() const = 0;
  // Reads pending events into rt.input(); returns false when the user closed the window.
  virtual bool pollEvents(Runtime& rt) = 0;
  // Hands an address to the desktop's opener (no shell involved).
  virtual void openAddress(const std::string& url);
  // Presents the frame that the render systems drew.
  virtual void present() {}
  virtual void setFullscreen(bool) {}
  // Seconds since an arbitrary start, monotonic.
  virtual double now() const;
  // Whether rendering should be skipped (window minimised).
  virtual bool minimised() const { return false; }
  // Addresses opened so far (kept for tests and the console).
  const std::string& lastOpened() const { return lastOpened_; }

 protected:
  std::string lastOpened_;
};

}  // namespace eng
