/*
 * Runs the game in an SDL window with an OpenGL context and turns SDL's events into the engine's
 * input. The constructor brings up events, video, window and context in that order and, on
 * failure, stops with the reason in error_ and no context. Each frame, pollEvents drains the event
 * queue into the runtime's input and then reads the pad's axes, and present shows the picture.
 * Pointer positions from mouse and fingers go through toReference, so the game sees one coordinate
 * system. Opened addresses are checked first and, on the desktop, handed to a child process that
 * is collected later.
 */
#include "engine/platform/SdlPlatform.h"

#include "engine/platform/GlDriverPin.h"
#include "engine/platform/GlDriverPreload.h"
#include "engine/platform/HeapKeep.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/WebPage.h"
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/core/Runtime.h"
#include "engine/platform/Letterbox.h"

// POSIX leaves this declaration to the program; posix_spawnp below needs it to pass the
// environment on.
extern char** environ;

namespace eng {

SdlPlatform::SdlPlatform(const SdlPlatformOptions& opt) {
  // now() counts from here, so the start-up time below is part of it.
  start_ = SDL_GetPerformanceCounter();
  keepFreedHeap();  // before the driver's first frame: it frees megabytes every frame
  // Events first: their start (the desktop bus) loads libraries, which would
  // wait for the driver's preload; the display connection after it loads
  // none, so it runs beside the preload.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    error_ = std::string("SDL events: ") + SDL_GetError();
    return;
  }
  // The destructor undoes just the steps whose flags were set, so returning early from here on
  // leaves nothing behind.
  eventsUp_ = true;
#ifndef __EMSCRIPTEN__
  // On X11 the context is made through GLX: with a software driver its swap
  // hands the frame to the X server in shared memory (MIT-SHM), where EGL's
  // writes the whole image through the display's socket, 3-4 ms of every
  // frame on the main thread against well under 1 ms. EGL sets up a little
  // faster (once, at the start) and is tried when GLX makes no context;
  // SDL_VIDEO_X11_FORCE_EGL=1 in the environment keeps to EGL (the
  // environment wins over this default).
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "0", SDL_HINT_DEFAULT);
  // The hint is read after its default is set, so the preload follows the same choice between GLX
  // and EGL that SDL will make. If video fails below, the preload's destructor still waits for its
  // thread.
  GlDriverPreload preload(SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) ? GlDriverPreload::Api::Egl
                                                                                      : GlDriverPreload::Api::Glx);
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("SDL video: ") + SDL_GetError();
    return;
  }
  videoUp_ = true;

  // With high DPI allowed the drawable can have more pixels than the window has units, which is
  // why toReference needs both sizes.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opt.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  struct Attempt {
    int profile, major, minor;
  };
#ifdef __EMSCRIPTEN__
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};  // WebGL2
#else
  // Tried in order: desktop OpenGL 3.3 core first, OpenGL ES 3.0 when that gives no context.
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
  // Making an OpenGL window opens the GL libraries, so the preload must have finished for them to
  // be found loaded.
  preload.wait();
#endif
  auto makeWindow = [&] {
    for (const Attempt& a : attempts) {
      // Attributes are set before the window is made because its pixel format is chosen then. The
      // reset keeps one attempt's values out of the next.
      SDL_GL_ResetAttributes();
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      window_ =
          SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width, opt.height, flags);
      if (!window_) {
        error_ = std::string("SDL window: ") + SDL_GetError();
        continue;
      }
      gl_ = SDL_GL_CreateContext(window_);
      if (gl_) {
        gles_ = a.profile == SDL_GL_CONTEXT_PROFILE_ES;
        // Drops the message of an attempt that failed before this one.
        error_.clear();
        return;
      }
      error_ = std::string("GL context: ") + SDL_GetError();
      SDL_DestroyWindow(window_);  // the GL library goes with the last GL window
      // A window is kept only together with a context, so later code can take a non-null window_
      // to mean that both exist.
      window_ = nullptr;
    }
  };
  makeWindow();
#ifndef __EMSCRIPTEN__
  const char* driver = SDL_GetCurrentVideoDriver();
  // One more round through EGL, only on X11 and only when the environment has not chosen. Any
  // value of the variable, even 0, rules the retry out.
  if (!gl_ && !SDL_getenv("SDL_VIDEO_X11_FORCE_EGL") && driver && SDL_strcmp(driver, "x11") == 0) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL, "1", SDL_HINT_DEFAULT);  // EGL
    makeWindow();
  }
#endif
  // error_ still holds the last attempt's reason here.
  if (!gl_) return;
  // The context has just loaded the driver, so it can be found and pinned now; after the last
  // context goes it could be too late.
  pinGlDriver();
  SDL_GL_MakeCurrent(window_, gl_);
  // The swap interval belongs to the current context, so this follows making it current.
  SDL_GL_SetSwapInterval(opt.vsync ? 1 : 0);
  // Small enough for a laptop split screen; never above what was asked for.
  SDL_SetWindowMinimumSize(window_, std::min(opt.width, 640), std::min(opt.height, 360));
  fullscreen_ = opt.fullscreen;
}

// After the first frame is shown: the controllers' start (a device scan)
// is not needed to draw it.
void SdlPlatform::startPads() {
  // Set before the attempt, so a failed start is not repeated every frame.
  padsTried_ = true;
  padsUp_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;  // the game runs without pads too
  if (padsUp_)
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_IsGameController(i))
        if (SDL_GameController* c = SDL_GameControllerOpen(i))
          pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
}

// Gives things back in reverse: pads, context, window, then the subsystems. Openers still running
// are left to themselves; only finished ones are collected.
SdlPlatform::~SdlPlatform() {
  reapOpeners(false);
  for (auto& [id, c] : pads_) SDL_GameControllerClose(c);
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  if (padsUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // SDL counts subsystem starts, and starting video also starts events. This returns both; the
  // next line returns the constructor's own start of events.
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (eventsUp_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

double SdlPlatform::now() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlPlatform::present() {
  // Nothing is swapped while the window is out of sight, but the caller's frames go on.
  if (window_ && !minimised_) SDL_GL_SwapWindow(window_);
  if (!padsTried_ && gl_) startPads();
}

void SdlPlatform::setFullscreen(bool on) {
  if (!window_) return;
  // The flag changes only when SDL agrees, so the F11 toggle starts from the real state.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

// Gives 0 by 0 when there is no window.
void SdlPlatform::drawableSize(int& w, int& h) const {
  w = h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

// Goes from window units to drawable pixels to the 1280 x 720 reference. In a 1280 x 800 window
// with a 2560 x 1600 drawable the scale is 2 and the bars are 80 pixels, so (640, 400) becomes
// pixel (1280, 800) and then (640, 360).
Vec2 SdlPlatform::toReference(float x, float y) const {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  drawableSize(dw, dh);
  // Without usable sizes the point goes back unchanged, which also avoids dividing by zero.
  if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return Vec2(x, y);
  Vec2 px(x * float(dw) / float(ww), y * float(dh) / float(wh));
  return Letterbox::fit(float(dw), float(dh)).toReference(px);
}

int SdlPlatform::addFocusListener(std::function<void(bool)> fn) {
  focusListeners_.emplace_back(nextListener_, std::move(fn));
  // Ids only count up, so an old id cannot remove a newer listener.
  return nextListener_++;
}

void SdlPlatform::removeFocusListener(int id) {
  std::erase_if(focusListeners_, [id](auto& p) { return p.first == id; });
}

void SdlPlatform::setFocus(bool on) {
  // Several events can report the same state; listeners hear only changes.
  if (focused_ == on) return;
  focused_ = on;
  // Since the copy is walked, a listener removed during the round is still called in that round.
  auto listeners = focusListeners_;  // a listener may remove itself
  for (auto& [id, fn] : listeners)
    if (fn) fn(on);
}

// Gives SDL's finger ids small numbers from 1, the lowest one free; 0 is the mouse. With 1 and 2
// down and 1 lifted, the next finger is 1 again.
int SdlPlatform::fingerId(SDL_FingerID f, bool create) {
  auto it = fingers_.find(f);
  if (it != fingers_.end()) return it->second;
  // A move or lift whose press was never seen gets no number, and the caller drops it.
  if (!create) return -1;
  int id = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](auto& p) { return p.second == id; })) ++id;
  fingers_[f] = id;
  return id;
}

// Scancodes name positions on the keyboard, so W, A, S and D stay in the same place on other
// layouts. On false, k is left unset and must not be read.
static bool keyFor(SDL_Scancode sc, Key& k) {
  switch (sc) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: k = Key::Back; return true;
    case SDL_SCANCODE_UP: k = Key::Up; return true;
    case SDL_SCANCODE_DOWN: k = Key::Down; return true;
    case SDL_SCANCODE_LEFT: k = Key::Left; return true;
    case SDL_SCANCODE_RIGHT: k = Key::Right; return true;
    case SDL_SCANCODE_W: k = Key::W; return true;
    case SDL_SCANCODE_A: k = Key::A; return true;
    case SDL_SCANCODE_S: k = Key::S; return true;
    case SDL_SCANCODE_D: k = Key::D; return true;
    case SDL_SCANCODE_E: k = Key::E; return true;
    case SDL_SCANCODE_SPACE: k = Key::Space; return true;
    case SDL_SCANCODE_Q: k = Key::Q; return true;
    case SDL_SCANCODE_G: k = Key::G; return true;
    case SDL_SCANCODE_C: k = Key::C; return true;
    case SDL_SCANCODE_P: k = Key::P; return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: k = Key::Enter; return true;
    case SDL_SCANCODE_F11: k = Key::F11; return true;
    case SDL_SCANCODE_GRAVE: k = Key::Console; return true;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: k = Key::Shift; return true;
    case SDL_SCANCODE_Z: k = Key::Z; return true;
    case SDL_SCANCODE_X: k = Key::X; return true;
    default: return false;
  }
}

// Pad buttons become the same keys the keyboard sends, so game code need not tell them apart.
static bool keyForButton(Uint8 b, Key& k) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: k = Key::Enter; return true;
    case SDL_CONTROLLER_BUTTON_B: k = Key::Back; return true;
    case SDL_CONTROLLER_BUTTON_X: k = Key::E; return true;
    case SDL_CONTROLLER_BUTTON_Y: k = Key::Q; return true;
    case SDL_CONTROLLER_BUTTON_START: k = Key::P; return true;
    case SDL_CONTROLLER_BUTTON_BACK: k = Key::C; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: k = Key::G; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: k = Key::Space; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: k = Key::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: k = Key::Down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: k = Key::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: k = Key::Right; return true;
    default: return false;
  }
}

void SdlPlatform::handle(const SDL_Event& e, Runtime& rt) {
  // The hook sees each event first, and true swallows it, even a quit.
  if (eventHook_ && eventHook_(e)) return;
  Input& in = rt.input();
  Key k;
  switch (e.type) {
    // Only noted here; pollEvents acts on it once the queue is empty.
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
#ifdef __EMSCRIPTEN__
        // In the browser the application state follows the page's
        // visibility (another tab, another app, the screen off), not the
        // keyboard focus, which a click on the address bar takes.
        case SDL_WINDOWEVENT_HIDDEN:
          minimised_ = true;
          setFocus(false);
          break;
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          setFocus(true);
          break;
#else
        // On the desktop visibility only stops the swapping; focus has its own events below.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED: minimised_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: setFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: setFocus(false); break;
#endif
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: setFocus(false); break;
    case SDL_APP_DIDENTERFOREGROUND: setFocus(true); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held key counts as one press; the system's auto-repeat is ignored.
      if (e.key.repeat) break;
      if (keyFor(e.key.keysym.scancode, k)) {
        in.setKey(k, e.type == SDL_KEYDOWN);
        if (e.type == SDL_KEYDOWN) in.device = Input::Device::KeyboardMouse;
        if (k == Key::F11 && e.type == SDL_KEYDOWN) setFullscreen(!fullscreen_);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also makes mouse events out of touches. The finger events already deliver those, so
      // letting them through would count each tap twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      // A browser follows a tap with a mouse click of its own: that one
      // leaves the device a finger.
      if (e.type == SDL_MOUSEBUTTONDOWN && (!fingerSeen_ || SDL_GetTicks() - lastFingerMs_ > kFingerMouseMs))
        in.device = Input::Device::KeyboardMouse;
      in.pushPointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Down : PointerEvent::Up,
                      toReference(float(e.button.x), float(e.button.y)), 0});
      break;
    case SDL_MOUSEMOTION:
      // Made from a touch, as with the buttons above.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      in.pushPointer({PointerEvent::Move, toReference(float(e.motion.x), float(e.motion.y)), 0});
      // Dragging with the right or middle button turns the view. Mapping both ends and subtracting
      // gives reference units and cancels the bars' offset: at 2 pixels a unit, 10 pixels add 5.
      if (e.motion.state & (SDL_BUTTON_RMASK | SDL_BUTTON_MMASK))
        in.lookDrag += toReference(float(e.motion.x), float(e.motion.y)) -
                       toReference(float(e.motion.x - e.motion.xrel), float(e.motion.y - e.motion.yrel));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A flipped wheel reports the opposite sign, so it is turned back. Several wheel events in
      // one poll add up.
      in.wheel += float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Only a press may create a number.
      int id = fingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      int ww = 0, wh = 0;
      if (window_) SDL_GetWindowSize(window_, &ww, &wh);
      // SDL gives finger positions as fractions of the window, so they are scaled to window units
      // before the mapping.
      Vec2 pos = toReference(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
      auto type = e.type == SDL_FINGERDOWN ? PointerEvent::Down
                  : e.type == SDL_FINGERUP ? PointerEvent::Up
                                           : PointerEvent::Move;
      in.pushPointer({type, pos, id});
      in.device = Input::Device::Touch;
      lastFingerMs_ = SDL_GetTicks();
      // Until this is set lastFingerMs_ says nothing, and a mouse click takes the device at once.
      fingerSeen_ = true;
      // Freed after the event is queued, so the lift still carries the finger's number.
      if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // An added event carries a device index, while a removed one carries an instance id. The map
      // is keyed by instance id so that the removal below finds its pad.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (keyForButton(e.cbutton.button, k)) in.setKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
      // Any button makes the pad the device, even one that maps to no key.
      if (e.type == SDL_CONTROLLERBUTTONDOWN) in.device = Input::Device::Gamepad;
      break;
    default: break;
  }
}

void SdlPlatform::readControllerAxes(Runtime& rt) {
  Input& in = rt.input();
  if (pads_.empty()) return;
  // Sticks and triggers come from the map's first pad only, while buttons are taken from every
  // open pad.
  SDL_GameController* c = pads_.begin()->second;
  auto axis = [c](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a) / 32767.0f; };
  // Cuts off the rest zone and stretches what is left over 0 to 1, so there is no jump at its
  // edge. With a zone of 0.15, 0.15 gives 0 and 0.575 gives 0.425 / 0.85 = 0.5. The cap also
  // catches -32768, which divides to just past -1.
  auto dead = [](float v, float zone) {
    float m = std::fabs(v);
    if (m < zone) return 0.0f;
    return std::copysign(std::min(1.0f, (m - zone) / (1 - zone)), v);
  };
  // SDL's stick axes grow downwards; the minus makes up positive.
  in.leftStick = Vec2(dead(axis(SDL_CONTROLLER_AXIS_LEFTX), 0.15f), -dead(axis(SDL_CONTROLLER_AXIS_LEFTY), 0.15f));
  in.rightStick = Vec2(dead(axis(SDL_CONTROLLER_AXIS_RIGHTX), 0.15f), -dead(axis(SDL_CONTROLLER_AXIS_RIGHTY), 0.15f));
  in.throttleAxis = dead(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.05f);
  in.brakeAxis = dead(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.05f);
  // A stick or trigger leaving its rest makes the pad the device (once: a
  // stick that rests a little off its middle does not keep taking it back).
  const bool moved = in.leftStick != Vec2(0, 0) || in.rightStick != Vec2(0, 0) || in.throttleAxis != 0 || in.brakeAxis != 0;
  if (moved && !padMoved_) in.device = Input::Device::Gamepad;
  // Remembered for the next poll, so only the change from rest to moved takes the device.
  padMoved_ = moved;
}

bool SdlPlatform::pollEvents(Runtime& rt) {
  // The input frame opens before any event is handled, so this poll's events belong to the new
  // frame.
  rt.input().beginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e, rt);
  // Runs after the events, so a pad just plugged in is read already and a closed one is not
  // touched.
  readControllerAxes(rt);
  // Collects finished openers each frame without waiting, so they do not pile up as zombies.
  reapOpeners(false);
  if (quit_) rt.requestQuit();
  return !quit_;
}

// Addresses the game opens are web pages, mail and store links. Anything else
// (local files, programs, option-like text) is refused.
static std::string checkAddress(const std::string& url) {
  // Returns the reason for refusing, or an empty string when the address may be opened.
  if (url.empty()) return "empty address";
  if (url.size() > 2048) return "address too long";
  for (unsigned char ch : url)
    if (ch < 0x20 || ch == 0x7f) return "address contains a control character";
  size_t colon = url.find(':');
  if (colon == std::string::npos) return "address has no scheme";
  std::string scheme = url.substr(0, colon);
  // Schemes ignore case, so HTTP: passes like http:. The unsigned char matters, as tolower is
  // undefined for negative values.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  static const char* const allowed[] = {"http", "https", "mailto", "market"};
  for (auto* a : allowed)
    if (scheme == a) return {};
  return "scheme \"" + scheme + "\" is not opened";
}

void SdlPlatform::openAddress(const std::string& url) {
  // Replaces the previous call's error, so an empty openError_ means that this address passed.
  openError_ = checkAddress(url);
  if (!openError_.empty()) return;
#ifdef __EMSCRIPTEN__
  web::openAddress(url);  // a new browser tab
  lastOpened_ = url;
#else
  std::string prog = opener_;
  // The address is a single argument and no shell is started here, so spaces or quotes in it are
  // not split or expanded.
  std::vector<char*> argv = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp looks the program up in PATH and returns the error number itself, which is why rc
  // and not errno is turned into text.
  int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    openError_ = "cannot start " + prog + ": " + std::strerror(rc);
    return;
  }
  // Kept so that the child can be collected; its exit status is not looked at.
  openers_.push_back(pid);
  lastOpened_ = url;
#endif
}

void SdlPlatform::reapOpeners(bool block) {
#ifdef __EMSCRIPTEN__
  (void)block;  // tabs are not processes
#else
  std::erase_if(openers_, [block](pid_t pid) {
    int status = 0;
    // Zero means still running, so that pid stays. A pid means it has ended and -1 that it cannot
    // be waited for; both leave the list.
    return waitpid(pid, &status, block ? 0 : WNOHANG) != 0;
  });
#endif
}

// Blocks until the openers started so far have ended, one after another.
void SdlPlatform::waitForOpeners() { reapOpeners(true); }

}  // namespace eng
