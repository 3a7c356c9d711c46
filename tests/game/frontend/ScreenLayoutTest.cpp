// How the menu's screens sit on the screen: what the top banner covers.
#include <algorithm>
#include <functional>

#include "FrontendFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/services/HouseAds.h"

namespace {

struct Rect {
  float x0, y0, x1, y1;
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::string describe(const Rect& r) {
  char b[96];
  std::snprintf(b, sizeof b, "(%.0f, %.0f)-(%.0f, %.0f)", r.x0, r.y0, r.x1, r.y1);
  return b;
}

class ScreenLayout : public FrontendTest {
 protected:
  // Runs a console line whose answer does not matter (an ad may or may not be up).
  void tryCmd(const std::string& line) { rt->console().run(line); }
};

TEST_F(ScreenLayout, ScreensUnderTheTopBannerKeepTitlesAndButtonsClearOfIt) {
  ASSERT_EQ(rt->loadSceneNow("Splash"), "");
  cmd("ads fill on");
  seconds(0.5);
  click("Canvas/PrivacyPanel/Card/Accept");
  for (int i = 0; i < 200 && rt->sceneName() != "Menu"; ++i) frame();
  ASSERT_EQ(rt->sceneName(), "Menu");
  seconds(1.2);

  // Each screen the menu scene shows while its banner is up, and the way there.
  const std::vector<std::pair<std::string, std::vector<std::string>>> screens = {
      {"main menu", {}},
      {"garage", {"click Canvas/MainMenu/PlayButton", "seconds 1.1", "ads finish skip", "seconds 0.6"}},
      {"level selection", {"click Canvas/Garage/NextButton", "frames 2"}},
      {"day or night", {"click Canvas/MissionSelection/StartButton"}},
      {"farm or city", {"click Canvas/MissionSelection/DayNightPanel/Card/Day"}},
      {"off-road levels", {"click Canvas/MissionSelection/ChallengePanel/Card/Offroad", "frames 2"}},
      {"city levels",
       {"click Canvas/MissionSelection/OffroadLevels/Card/Close", "click Canvas/MissionSelection/ChallengePanel/Card/City",
        "frames 2"}},
  };
  auto& ui = *rt->system<eng::UiSystem>();
  for (const auto& [screen, way] : screens) {
    SCOPED_TRACE(screen);
    for (const std::string& line : way) tryCmd(line);
    ui.layout(*rt);
    eng::Object& banner = at("AdsManager/HouseBanner/Banner");
    ASSERT_TRUE(banner.activeInHierarchy());
    eng::Vec2 pos, size;
    ASSERT_TRUE(ui.rectOf(banner, pos, size));
    // A few units round it, so nothing touches its edge either.
    const float margin = 4;
    const Rect band{pos.x - margin, pos.y - margin, pos.x + size.x + margin, pos.y + size.y + margin};
    int checked = 0;
    for (const eng::UiNode& n : ui.layoutNodes()) {
      if (!n.object || n.size.x <= 0 || n.size.y <= 0 || n.scale.x <= 0 || n.scale.y <= 0) continue;
      if (n.object->path().rfind("AdsManager/", 0) == 0) continue;  // the ads' own canvases
      const bool label = n.text && n.text->enabled() && !n.text->text.empty() && n.text->color.a > 0 && n.alpha > 0;
      const bool button = n.button && n.button->enabled();
      if (!label && !button) continue;
      ++checked;
      const Rect r{n.pos.x, n.pos.y, n.pos.x + n.size.x, n.pos.y + n.size.y};
      EXPECT_FALSE(r.overlaps(band)) << n.object->path() << " " << describe(r) << " lies under the banner "
                                     << describe(band);
    }
    EXPECT_GT(checked, 3) << "the screen's labels and buttons were laid out";
  }
}

}  // namespace
