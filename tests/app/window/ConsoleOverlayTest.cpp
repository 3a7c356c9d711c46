// The console overlay: opened by the console key, lines typed and run
// through the console, game keys kept from the game while it is open, the
// answers drawn over the UI; and the same through real SDL events in an
// offscreen window (the backquote key, text input, Enter).
#include <gtest/gtest.h>

#include <cstring>

#include "app/ConsoleOverlay.h"
#include "engine/core/Console.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/WindowRuntime.h"

namespace app {
namespace {

constexpr double kFrame = 1.0 / 60.0;

SDL_Event keyEvent(SDL_Scancode sc, bool down) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  return e;
}

SDL_Event textEvent(const char* s) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, s, sizeof e.text.text - 1);
  return e;
}

bool drawsText(const eng::DrawList& list, const std::string& text) {
  for (auto& it : list.items)
    if (it.kind == eng::DrawItem::Kind::Text && it.text.text == text) return true;
  return false;
}

class OverlayTest : public ::testing::Test {
 protected:
  OverlayTest() {
    eng::installUi(rt);
    overlay = &rt.addSystem(std::make_unique<ConsoleOverlay>(rt));
  }
  void type(const std::string& line) {
    for (char c : line) overlay->handleEvent(textEvent(std::string(1, c).c_str()));
  }
  std::unique_ptr<eng::Runtime> made = furrow::test::makeEngineRuntime();
  eng::Runtime& rt = *made;
  ConsoleOverlay* overlay = nullptr;
};

TEST_F(OverlayTest, ConsoleKeyOpensItAndReleasesTheKeysTheGameHeld) {
  rt.input().setKey(eng::Key::W, true);
  EXPECT_FALSE(overlay->handleEvent(keyEvent(SDL_SCANCODE_W, true))) << "closed: keys go to the game";
  rt.input().pressOnce(eng::Key::Console);
  rt.frame(kFrame);
  ASSERT_TRUE(overlay->isOpen());
  EXPECT_FALSE(rt.input().keyHeld(eng::Key::W));
  // Open: every key event stays with the overlay.
  EXPECT_TRUE(overlay->handleEvent(keyEvent(SDL_SCANCODE_W, true)));
  EXPECT_TRUE(overlay->handleEvent(keyEvent(SDL_SCANCODE_W, false)));
  EXPECT_TRUE(overlay->handleEvent(keyEvent(SDL_SCANCODE_SPACE, true)));
  // Escape closes; the backquote typed with the key is never part of the line.
  EXPECT_TRUE(overlay->handleEvent(keyEvent(SDL_SCANCODE_ESCAPE, true)));
  EXPECT_FALSE(overlay->isOpen());
  overlay->open();
  type("`help");
  EXPECT_EQ(overlay->line(), "help");
  overlay->handleEvent(keyEvent(SDL_SCANCODE_GRAVE, true));
  EXPECT_FALSE(overlay->isOpen());
}

TEST_F(OverlayTest, EnterRunsTheLineAndShowsTheLastAnswers) {
  overlay->open();
  type("prefs set Coins int 40");
  overlay->handleEvent(keyEvent(SDL_SCANCODE_RETURN, true));
  EXPECT_EQ(rt.prefs().getInt("Coins"), 40);
  EXPECT_EQ(overlay->line(), "");
  ASSERT_EQ(overlay->answers().size(), 2u);
  EXPECT_EQ(overlay->answers()[0], "> prefs set Coins int 40");
  EXPECT_EQ(overlay->answers()[1], "ok");
  type("nope");
  overlay->submit();
  EXPECT_EQ(overlay->answers().back(), "error: unknown command 'nope' (try help)");
  // Only the last lines stay.
  for (int i = 0; i < 10; ++i) {
    type("prefs get Coins");
    overlay->submit();
  }
  EXPECT_EQ(overlay->answers().size(), ConsoleOverlay::kAnswerLines);
  EXPECT_EQ(overlay->answers().back(), "ok");
  // Drawn after the UI's own items while open, not at all when closed.
  eng::DrawList ui;
  ui.text({eng::Vec2(0, 0), eng::Vec2(10, 10), "menu"});
  const eng::DrawList* shown = overlay->compose(&ui);
  ASSERT_NE(shown, &ui);
  EXPECT_TRUE(drawsText(*shown, "menu"));
  EXPECT_TRUE(drawsText(*shown, "40"));
  EXPECT_TRUE(drawsText(*shown, "> _"));
  overlay->close();
  EXPECT_EQ(overlay->compose(&ui), &ui);
}

// `frames` and `seconds` wait in the game's own loop, as a window runs it:
// the answer comes when the frames have run, and lines entered meanwhile
// run after it in order. A bad argument is refused at once.
TEST_F(OverlayTest, FramesAndSecondsWaitInTheGamesLoopAndLinesEnteredMeanwhileFollow) {
  overlay->open();
  type("frames 3");
  overlay->submit();
  EXPECT_TRUE(overlay->waiting());
  type("prefs set A int 1");
  overlay->submit();
  EXPECT_FALSE(rt.prefs().hasKey("A")) << "queued behind the wait";
  ASSERT_EQ(overlay->answers().size(), 2u);
  rt.frame(kFrame);
  rt.frame(kFrame);
  EXPECT_TRUE(overlay->waiting());
  EXPECT_FALSE(rt.prefs().hasKey("A"));
  rt.frame(kFrame);
  EXPECT_FALSE(overlay->waiting());
  EXPECT_EQ(rt.prefs().getInt("A"), 1);
  const std::deque<std::string> want = {"> frames 3", "> prefs set A int 1", "ok", "ok"};
  EXPECT_EQ(overlay->answers(), want);

  type("frames -1");
  overlay->submit();
  EXPECT_FALSE(overlay->waiting());
  EXPECT_EQ(overlay->answers().back(), "error: frames N needs N >= 0");

  // Half a second of real time: about thirty frames of 1/60 s.
  type("seconds 0.5");
  overlay->submit();
  int frames = 0;
  while (overlay->waiting() && frames < 100) {
    rt.frame(kFrame);
    ++frames;
  }
  EXPECT_NEAR(frames, 30, 1);
  EXPECT_EQ(overlay->answers().back(), "ok");
  // Without the overlay (headless, scripts) the console runs the frames itself.
  const double before = rt.realTime();
  EXPECT_EQ(rt.console().run("frames 6"), "ok\n");
  EXPECT_NEAR(rt.realTime() - before, 0.1, 1e-6);
}

TEST_F(OverlayTest, EditingAndHistory) {
  overlay->open();
  type("time");
  overlay->submit();
  type("scene");
  overlay->submit();
  type("abc\xC3\xA9");  // a two-byte character goes with one backspace
  overlay->backspace();
  EXPECT_EQ(overlay->line(), "abc");
  overlay->historyUp();
  EXPECT_EQ(overlay->line(), "scene");
  overlay->historyUp();
  EXPECT_EQ(overlay->line(), "time");
  overlay->historyUp();
  EXPECT_EQ(overlay->line(), "time");
  overlay->historyDown();
  EXPECT_EQ(overlay->line(), "scene");
  overlay->historyDown();
  EXPECT_EQ(overlay->line(), "");
  // A blank line runs nothing.
  size_t before = overlay->answers().size();
  type("   ");
  overlay->submit();
  EXPECT_EQ(overlay->answers().size(), before);
  // quit ends the game, as it does on stdin.
  type("quit");
  overlay->submit();
  EXPECT_TRUE(rt.quitRequested());
}

// Real SDL events through the window platform.
TEST(OverlayWindow, BackquoteTypingAndEnterThroughSdlEvents) {
  eng::SdlPlatformOptions wo;
  wo.vsync = false;
  auto made = furrow::test::makeWindowRuntime(wo);
  if (!made.rt) GTEST_SKIP() << "no window: " << made.error;
  eng::Runtime& rt = *made.rt;
  eng::installUi(rt);
  ConsoleOverlay* overlay = installConsoleOverlay(rt);
  ASSERT_NE(overlay, nullptr);
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  auto frame = [&rt] {
    rt.platform().pollEvents(rt);
    rt.frame(kFrame);
  };
  push(keyEvent(SDL_SCANCODE_GRAVE, true));
  push(textEvent("`"));
  push(keyEvent(SDL_SCANCODE_GRAVE, false));
  frame();
  ASSERT_TRUE(overlay->isOpen());
  push(textEvent("prefs set Level int 7"));
  push(keyEvent(SDL_SCANCODE_D, true));  // a game key: not seen by the game
  push(keyEvent(SDL_SCANCODE_RETURN, true));
  frame();
  EXPECT_FALSE(rt.input().keyHeld(eng::Key::D));
  EXPECT_EQ(rt.prefs().getInt("Level"), 7);
  ASSERT_FALSE(overlay->answers().empty());
  EXPECT_EQ(overlay->answers().back(), "ok");
  push(keyEvent(SDL_SCANCODE_GRAVE, true));
  frame();
  EXPECT_FALSE(overlay->isOpen());
  // Closed again: the game has its keys back.
  push(keyEvent(SDL_SCANCODE_D, true));
  frame();
  EXPECT_TRUE(rt.input().keyHeld(eng::Key::D));
}

}  // namespace
}  // namespace app
