// KeyShortcut: a key works the control it sits on only when a tap at the
// control's middle would reach it; a scrollbar flips end to end; bad key
// names fail the content load.
#include "FrontendFixture.h"

#include "engine/core/Codec.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "game/frontend/KeyShortcut.h"

namespace {

// Key names hold no references: nothing is ever deferred.
struct NoRefs : eng::LoadCtx {
  using eng::LoadCtx::LoadCtx;
  void deferRef(const std::string&, std::function<void(eng::Object*)>, std::function<std::string(eng::Object*)>) override {}
  void deferChildren(const std::string&, std::function<void(const std::vector<eng::Object*>&)>,
                     std::function<std::string(eng::Object*)>) override {}
};

class KeyShortcutTest : public FrontendTest {
 protected:
  void press(const std::string& key) {
    cmd("key " + key);
    frame();  // seen by this frame
  }
};

TEST_F(KeyShortcutTest, WorksTheButtonUnlessSomethingCoversIt) {
  loadMenu(0);
  frames(2);
  const std::string settings = std::string(MM) + "/BottomBar/SettingsButton";
  const std::string panel = std::string(MM) + "/SettingsPanel";
  const std::string done = panel + "/Card/Done";
  at(settings).addComponent<KeyShortcut>().keys = {eng::Key::C};
  at(done).addComponent<KeyShortcut>().keys = {eng::Key::Enter, eng::Key::C};
  const std::string quit = std::string(MM) + "/QuitPanel";
  at(std::string(MM) + "/BottomBar/ExitButton").addComponent<KeyShortcut>().keys = {eng::Key::Q};
  frame();

  press("enter");  // the settings panel is closed: Done is not shown
  EXPECT_FALSE(active(panel));
  press("c");
  EXPECT_TRUE(active(panel));
  // The panel's shade covers the bottom bar now: q does nothing, c reaches Done only.
  press("q");
  EXPECT_FALSE(active(quit));
  press("c");
  EXPECT_FALSE(active(panel));
  press("c");
  EXPECT_TRUE(active(panel));
  press("enter");
  EXPECT_FALSE(active(panel));

  // A greyed-out button ignores its key too.
  at(settings).getComponent<eng::Button>()->interactable = false;
  press("c");
  EXPECT_FALSE(active(panel));
}

TEST_F(KeyShortcutTest, ScrollbarFlipsBetweenItsEnds) {
  loadMenu(0);
  frames(1);
  eng::Object& bar = at(std::string(MM) + "/PlayButton");  // any laid-out element
  auto& sb = bar.addComponent<eng::Scrollbar>();
  bar.getComponent<eng::Button>()->setEnabled(false);
  bar.addComponent<KeyShortcut>().keys = {eng::Key::G};
  frame();
  press("g");
  EXPECT_EQ(sb.value(), 1.0f);
  press("g");
  EXPECT_EQ(sb.value(), 0.0f);
}

TEST_F(KeyShortcutTest, KeyNamesReadAndBadOnesAreRefused) {
  NoRefs ctx(*rt);
  eng::Key k{};
  eng::Codec<eng::Key>::read(nlohmann::json("escape"), k, ctx);
  EXPECT_EQ(k, eng::Key::Back);
  EXPECT_EQ(eng::Codec<eng::Key>::write(k), "back");
  EXPECT_THROW(eng::Codec<eng::Key>::read(nlohmann::json("zz"), k, ctx), eng::FieldError);
  EXPECT_THROW(eng::Codec<eng::Key>::read(nlohmann::json(3), k, ctx), eng::FieldError);
}

}  // namespace
