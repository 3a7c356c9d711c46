// A scene the game asks for that fails to load: the screen says which and
// why instead of leaving a loading screen up for ever, and its buttons start
// again from the first scene or quit. A scene the console loads by hand is
// the console's to report and brings no screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/LoadErrorScreen.h"
#include "engine/core/Console.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiDrawList.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/TempDir.h"

namespace app {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class LoadErrorTest : public ::testing::Test {
 protected:
  LoadErrorTest() : content("load-error") {
    namespace fs = std::filesystem;
    fs::create_directories(content.path() + "/scenes");
    std::ofstream(content.path() + "/scenes/index.json") << R"({"scenes": ["Start", "Newer"]})";
    std::ofstream(content.path() + "/scenes/Start.json") << R"({"objects": [{"name": "Hello"}]})";
    // A file from a newer game: a component this program does not know.
    std::ofstream(content.path() + "/scenes/Newer.json")
        << R"({"objects": [{"name": "Vane", "components": [{"type": "WeatherVane"}]}]})";
    rt = furrow::test::makeEngineRuntime(content.path());
    screen = &rt->addSystem(std::make_unique<LoadErrorScreen>(*rt));
    EXPECT_EQ(rt->loadSceneNow("Start"), "");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt->frame(kFrame);
  }
  bool says(const std::string& part) const {
    for (const std::string& l : screen->lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  furrow::test::TempDir content;
  std::unique_ptr<eng::Runtime> rt;
  LoadErrorScreen* screen = nullptr;
};

TEST_F(LoadErrorTest, AFailedAsynchronousLoadShowsWhatFailedAndStartAgainGoesBackToTheFirstScene) {
  auto load = rt->loadSceneAsync("Newer");
  frames(5);
  EXPECT_TRUE(load->isDone());
  ASSERT_TRUE(screen->shown());
  EXPECT_EQ(screen->scene(), "Newer");
  EXPECT_TRUE(says("\"Newer\"")) << screen->lines().front();
  EXPECT_TRUE(says("WeatherVane"));
  EXPECT_TRUE(rt->log().contains(std::string("Scene 'Newer' could not be loaded: ") + load->error()));
  eng::DrawList list;
  screen->appendTo(list);
  EXPECT_FALSE(list.items.empty());
  // A press anywhere else is kept from the game below and does nothing.
  EXPECT_TRUE(screen->press(20, 20));
  EXPECT_TRUE(screen->shown());
  EXPECT_TRUE(screen->press(LoadErrorScreen::kAgainX + 10, LoadErrorScreen::kButtonY + 10));
  EXPECT_FALSE(screen->shown());
  frames(1);
  EXPECT_EQ(rt->sceneName(), "Start");
  EXPECT_FALSE(rt->quitRequested());
}

TEST_F(LoadErrorTest, AFailedPlainLoadShowsItTooAndQuitQuits) {
  rt->loadScene("Newer");  // outside a frame: applied now
  frames(1);
  ASSERT_TRUE(screen->shown());
  EXPECT_EQ(rt->sceneName(), "Start");  // the old scene stays under the screen
  EXPECT_TRUE(screen->press(LoadErrorScreen::kQuitX + 10, LoadErrorScreen::kButtonY + 10));
  EXPECT_TRUE(rt->quitRequested());
}

TEST_F(LoadErrorTest, TheConsolesOwnLoadAnswersTheErrorWithoutTheScreen) {
  std::string answer = rt->console().run("load Newer");
  EXPECT_EQ(answer.rfind("error:", 0), 0u) << answer;
  frames(2);
  EXPECT_FALSE(screen->shown());
  EXPECT_EQ(rt->sceneName(), "Start");
}

}  // namespace
}  // namespace app
