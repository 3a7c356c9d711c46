// The window platform on SDL2. Features:
//  - a resizable landscape window (1280 x 720 by default) with an OpenGL 3.3
//    core context (OpenGL ES 3.0 when core is not available), HiDPI aware:
//    drawing uses the drawable size, pointer positions are converted from
//    window points to reference units through the same Letterbox as the UI
//  - F11 toggles fullscreen (desktop resolution)
//  - keys: Escape and the Android back key -> Back; W A S D, arrows, E,
//    Space, Q, G, C, P, Enter (and keypad Enter), F11, backquote -> Console
//  - an event hook that sees every event first and may keep it from the
//    game (the console overlay takes the keyboard while it is open)
//  - mouse and touch -> PointerEvents (mouse id 0, fingers from id 1; mouse
//    events that SDL makes up from touches are dropped)
//  - game controllers (from the first present() on): left stick ->
//    Input::leftStick (up and right are positive), right trigger -> throttleAxis, left trigger -> brakeAxis,
//    A -> Enter, B -> Back, X -> E, Y -> Q, Start -> P, Back -> C,
//    left shoulder -> G, right shoulder -> Space, d-pad -> arrows
//  - minimised state (the runtime skips rendering), focus notifications,
//    quit request when the window is closed
//  - openAddress starts the desktop's opener (xdg-open) directly with the
//    address as its one argument, no shell
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <sys/types.h>

#include "engine/core/Math.h"
#include "engine/core/Platform.h"

namespace eng {

struct SdlPlatformOptions {
  std::string title = "Furrow";
  int width = 1280, height = 720;  // window points
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // for tests and benchmarks
};

class SdlPlatform : public Platform {
 public:
  explicit SdlPlatform(const SdlPlatformOptions& options = {});
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // False when the window or its GL context could not be made; error() says why.
  bool ok() const { return gl_ != nullptr; }
  const std::string& error() const { return error_; }
  bool glesContext() const { return gles_; }

  bool headless() const override { return false; }
  bool pollEvents(Runtime& rt) override;
  void present() override;
  void setFullscreen(bool on) override;
  bool fullscreen() const { return fullscreen_; }
  double now() const override;
  bool minimised() const override { return minimised_; }
  void openAddress(const std::string& url) override;

  bool focused() const { return focused_; }
  // Called on the main thread with true when the window gains focus (the game
  // is in the foreground again) and false when it loses it. Returns an id.
  int addFocusListener(std::function<void(bool)> fn);
  void removeFocusListener(int id);

  // Window points to reference units (1280 x 720, origin top-left).
  Vec2 toReference(float windowX, float windowY) const;
  void drawableSize(int& w, int& h) const;
  SDL_Window* window() const { return window_; }

  // The program openAddress starts (looked up on PATH); "xdg-open" by default.
  void setOpenerCommand(std::string program) { opener_ = std::move(program); }
  // Why the last openAddress did not start the opener; empty after a success.
  const std::string& openError() const { return openError_; }
  // Waits for the openers started so far (tests).
  void waitForOpeners();

  // Sees every SDL event before the platform does; returning true keeps the
  // event from the game. One hook; an empty function removes it.
  void setEventHook(std::function<bool(const SDL_Event&)> hook) { eventHook_ = std::move(hook); }
  const std::function<bool(const SDL_Event&)>& eventHook() const { return eventHook_; }

 private:
  void handle(const SDL_Event& e, Runtime& rt);
  void setFocus(bool on);
  void readControllerAxes(Runtime& rt);
  int fingerId(SDL_FingerID f, bool create);
  void reapOpeners(bool block);

  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  bool gles_ = false;
  std::string error_;
  bool minimised_ = false, focused_ = true, fullscreen_ = false, quit_ = false;
  bool eventsUp_ = false, videoUp_ = false, padsUp_ = false, padsTried_ = false;
  void startPads();
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::map<SDL_FingerID, int> fingers_;
  // When a finger last touched (SDL ticks): a mouse press this soon after
  // is the browser's copy of the tap.
  static constexpr Uint32 kFingerMouseMs = 1000;
  Uint32 lastFingerMs_ = 0;
  bool fingerSeen_ = false;
  bool padMoved_ = false;  // a stick or trigger away from its rest at the last read
  std::vector<std::pair<int, std::function<void(bool)>>> focusListeners_;
  int nextListener_ = 1;
  std::string opener_ = "xdg-open";
  std::string openError_;
  std::vector<pid_t> openers_;
  std::function<bool(const SDL_Event&)> eventHook_;
  Uint64 start_ = 0;
};

}  // namespace eng
