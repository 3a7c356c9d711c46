// SdlPlatform fed with pushed SDL events and a virtual game controller.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRuntime.h"

using eng::Key;
using eng::PointerEvent;

class SdlPlatformTest : public ::testing::Test {
 protected:
  void TearDown() override { rt.reset(); }
  bool start(int w = 400, int h = 300) {
    eng::SdlPlatformOptions o;
    o.width = w;
    o.height = h;
    auto made = furrow::test::makeWindowRuntime(o);
    if (!made.rt) {
      ADD_FAILURE() << made.error;
      return false;
    }
    rt = std::move(made.rt);
    platform = made.platform;
    platform->pollEvents(*rt);  // the window's own start-up events
    return true;
  }
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void key(SDL_Scancode sc, bool down, int repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.windowID = SDL_GetWindowID(platform->window());
    push(e);
  }
  void window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.windowID = SDL_GetWindowID(platform->window());
    push(e);
  }
  // One frame's worth of events; the edges (went down, went up) last until the frame ends.
  bool poll() {
    rt->input().endFrame();
    return platform->pollEvents(*rt);
  }

  furrow::test::TempDir tmp{"platform"};
  const std::string dir = tmp.path();
  std::unique_ptr<eng::Runtime> rt;
  eng::SdlPlatform* platform = nullptr;
};

TEST_F(SdlPlatformTest, KeysMapToTheGamesKeys) {
  if (!start()) return;
  struct Case {
    SDL_Scancode sc;
    Key key;
  } cases[] = {{SDL_SCANCODE_ESCAPE, Key::Back},    {SDL_SCANCODE_AC_BACK, Key::Back}, {SDL_SCANCODE_W, Key::W},
               {SDL_SCANCODE_UP, Key::Up},          {SDL_SCANCODE_SPACE, Key::Space},  {SDL_SCANCODE_RETURN, Key::Enter},
               {SDL_SCANCODE_KP_ENTER, Key::Enter}, {SDL_SCANCODE_G, Key::G},          {SDL_SCANCODE_P, Key::P}};
  for (auto& c : cases) {
    key(c.sc, true);
    poll();
    EXPECT_TRUE(rt->input().keyDown(c.key)) << SDL_GetScancodeName(c.sc);
    key(c.sc, true, 1);  // auto-repeat is not a new press
    poll();
    EXPECT_FALSE(rt->input().keyDown(c.key)) << SDL_GetScancodeName(c.sc);
    EXPECT_TRUE(rt->input().keyHeld(c.key));
    key(c.sc, false);
    poll();
    EXPECT_TRUE(rt->input().keyUp(c.key)) << SDL_GetScancodeName(c.sc);
    EXPECT_FALSE(rt->input().keyHeld(c.key));
  }
}

// A 4:3 window: the 16:9 reference frame is 400 x 225 pixels, 37.5 below the top.
TEST_F(SdlPlatformTest, PointersLandInReferenceUnitsThroughTheLetterbox) {
  if (!start(400, 300)) return;
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 200;
  e.button.y = 150;
  push(e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.x = 0;
  e.button.y = 38;
  push(e);
  SDL_Event fromTouch = e;  // SDL's copy of a touch: the finger event below stands for it
  fromTouch.button.which = SDL_TOUCH_MOUSEID;
  push(fromTouch);
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.75f;
  f.tfinger.y = 0.5f;
  push(f);
  f.tfinger.fingerId = 78;
  f.tfinger.x = 0.25f;
  push(f);
  f.type = SDL_FINGERUP;
  f.tfinger.fingerId = 77;
  push(f);
  poll();
  auto ev = rt->input().takePointerEvents();
  ASSERT_EQ(ev.size(), 5u);
  EXPECT_EQ(ev[0].type, PointerEvent::Down);
  EXPECT_NEAR(ev[0].pos.x, 640, 0.5);
  EXPECT_NEAR(ev[0].pos.y, 360, 0.5);
  EXPECT_EQ(ev[0].id, 0);
  EXPECT_EQ(ev[1].type, PointerEvent::Up);
  EXPECT_NEAR(ev[1].pos.x, 0, 0.5);
  EXPECT_NEAR(ev[1].pos.y, (38 - 37.5) * 720 / 225.0, 0.5);
  EXPECT_EQ(ev[2].id, 1);
  EXPECT_NEAR(ev[2].pos.x, 960, 0.5);
  EXPECT_NEAR(ev[2].pos.y, 360, 0.5);
  EXPECT_EQ(ev[3].id, 2);
  EXPECT_EQ(ev[4].type, PointerEvent::Up);
  EXPECT_EQ(ev[4].id, 1);
}

// The device in use is the one that gave the last press: hints follow it.
TEST_F(SdlPlatformTest, TheDeviceInUseFollowsTheLastPress) {
  if (!start()) return;
  using Device = eng::Input::Device;
  EXPECT_EQ(rt->input().device, Device::KeyboardMouse);
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.button = SDL_BUTTON_LEFT;
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 5;
  push(finger);
  poll();
  EXPECT_EQ(rt->input().device, Device::Touch);
  push(mouse);  // the browser's mouse copy of the tap just made
  poll();
  EXPECT_EQ(rt->input().device, Device::Touch);
  key(SDL_SCANCODE_Q, true);
  poll();
  EXPECT_EQ(rt->input().device, Device::KeyboardMouse);
  key(SDL_SCANCODE_Q, false);
  finger.type = SDL_FINGERUP;
  push(finger);
  poll();
  EXPECT_EQ(rt->input().device, Device::Touch);
  rt->input().takePointerEvents();
}

TEST_F(SdlPlatformTest, WindowStateFocusAndClose) {
  if (!start()) return;
  std::vector<bool> seen;
  int id = platform->addFocusListener([&](bool on) { seen.push_back(on); });
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  window(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(poll());
  EXPECT_TRUE(platform->minimised());
  EXPECT_FALSE(platform->focused());
  window(SDL_WINDOWEVENT_RESTORED);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);  // no second notification without a loss in between
  poll();
  EXPECT_FALSE(platform->minimised());
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  platform->removeFocusListener(id);
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  poll();
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(rt->quitRequested());
  window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(poll());
  EXPECT_TRUE(rt->quitRequested());
}

TEST_F(SdlPlatformTest, GameControllerButtonsAndAxes) {
  // The hidden test window never has focus, and SDL drops pad input of unfocused windows by default.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (!start()) return;
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the controllers start before the first frame is shown";
  platform->present();  // the first frame shown: the controllers start
  ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  int index =
      SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  poll();  // the controller arrives
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 1);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32767);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 1000);  // inside the dead zone
  SDL_JoystickUpdate();
  poll();
  EXPECT_TRUE(rt->input().keyDown(Key::Enter));
  EXPECT_TRUE(rt->input().keyDown(Key::Back));
  EXPECT_NEAR(rt->input().throttleAxis, 1.0f, 0.01f);
  EXPECT_NEAR(rt->input().brakeAxis, 0.0f, 0.01f);
  EXPECT_NEAR(rt->input().leftStick.y, 1.0f, 0.01f);  // pushed up
  EXPECT_EQ(rt->input().leftStick.x, 0.0f);
  EXPECT_EQ(rt->input().device, eng::Input::Device::Gamepad);
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickUpdate();
  poll();
  EXPECT_TRUE(rt->input().keyUp(Key::Enter));
  // A key takes the device back though the trigger is still held: only a
  // stick or trigger leaving its rest gives it to the pad again.
  key(SDL_SCANCODE_E, true);
  poll();
  EXPECT_EQ(rt->input().device, eng::Input::Device::KeyboardMouse);
  poll();
  EXPECT_EQ(rt->input().device, eng::Input::Device::KeyboardMouse);
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
}

// The opener gets the address as its one argument, untouched by any shell;
// what is not a web, mail or store address is refused.
TEST_F(SdlPlatformTest, OpenAddressStartsTheOpenerWithoutAShell) {
  if (!start()) return;
  std::string script = dir + "/opener.sh", out = dir + "/args.txt", trap = dir + "/pwned";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << out << "\n";
  ::chmod(script.c_str(), 0755);
  platform->setOpenerCommand(script);
  std::string url = "https://example.test/a b;touch " + trap + "?q=$(touch " + trap + ")&x='\"`id`";
  platform->openAddress(url);
  EXPECT_EQ(platform->openError(), "");
  platform->waitForOpeners();
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(trap));
  EXPECT_EQ(platform->lastOpened(), url);

  std::filesystem::remove(out);
  for (const char* bad : {"", "file:///etc/passwd", "-x", "javascript:alert(1)", "https://a.test/\nrm", "no scheme"}) {
    platform->openAddress(bad);
    EXPECT_NE(platform->openError(), "") << bad;
  }
  platform->waitForOpeners();
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(platform->lastOpened(), url);
  platform->setOpenerCommand(dir + "/no-such-opener");
  platform->openAddress("https://example.test/");
  EXPECT_NE(platform->openError(), "");
}
