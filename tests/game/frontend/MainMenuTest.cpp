// The main menu: first-run values, banner and panel number, the volume bars,
// the back key, quitting, the links and the way to the garage; the router.
#include "FrontendFixture.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/frontend/Garrage.h"
#include "game/frontend/Links.h"
#include "game/frontend/Main_Menu.h"
#include "game/frontend/Sensitivity.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/PrefKeys.h"

namespace {

using namespace furrow;

const std::string kSoundBar = std::string(MM) + "/SettingsPanel/Card/SoundRow/BarBack/SoundBar";
const std::string kMusicBar = std::string(MM) + "/SettingsPanel/Card/MusicRow/BarBack/MusicBar";

class MainMenuTest : public FrontendTest {};

TEST_F(MainMenuTest, FreshInstallWritesTheFirstRunValues) {
  loadMenu(0);
  EXPECT_TRUE(active(MM));
  EXPECT_EQ(pref(keys::FirstTime), 1);
  EXPECT_EQ(rt->prefs().getFloat(keys::Volume), 1.0f);
  EXPECT_EQ(rt->prefs().getFloat(keys::Music), 1.0f);
  EXPECT_EQ(pref(keys::TractorPrice1), 18000);
  EXPECT_EQ(pref(keys::TractorPrice2), 27000);
  EXPECT_EQ(pref(keys::TractorPrice3), 50000);
  std::vector<int> open;
  for (int n = 0; n < 25; ++n)
    if (pref(keys::levelLock(n)) == 0) open.push_back(n);
  EXPECT_EQ(open, (std::vector<int>{0, 15}));
  EXPECT_EQ(EnableRespectivePanel::menuPanelNum, 1);
  EXPECT_EQ(Main_Menu::instance.raw(), &comp<Main_Menu>(MM));
  frames(2);
  EXPECT_EQ(comp<eng::Image>(kSoundBar).fillAmount, 1.0f);
  EXPECT_EQ(comp<eng::Text>(std::string(MM) + "/CoinBadge/Amount").text, "0");
}

TEST_F(MainMenuTest, FirstRunValuesAreWrittenOnlyOnce) {
  loadMenu(0);
  rt->prefs().setInt(keys::levelLock(5), 0);
  loadMenu(0);
  EXPECT_EQ(pref(keys::levelLock(5)), 0);  // not relocked by a second visit
}

// 32-bit float steps: from full, 0.8, 0.6, 0.4, about 0.2, about 3e-8, then
// exactly 0; from empty, five increases reach exactly 1.
TEST_F(MainMenuTest, VolumeStepsInSinglePrecision) {
  loadMenu(0);
  frames(2);
  click(std::string(MM) + "/BottomBar/SettingsButton");
  auto& bar = comp<eng::Image>(kSoundBar);
  const std::string dec = std::string(MM) + "/SettingsPanel/Card/SoundRow/Dec";
  const std::string inc = std::string(MM) + "/SettingsPanel/Card/SoundRow/Inc";
  float expect = 1.0f;
  std::vector<float> seen;
  for (int i = 0; i < 8; ++i) {
    click(dec);
    if (expect > 0.0f) expect = std::max(0.0f, expect - 0.2f);
    seen.push_back(bar.fillAmount);
  }
  EXPECT_FLOAT_EQ(seen[0], 0.8f);
  EXPECT_FLOAT_EQ(seen[1], 0.6f);
  EXPECT_FLOAT_EQ(seen[2], 0.4f);
  EXPECT_NEAR(seen[3], 0.2f, 1e-6);
  EXPECT_GT(seen[4], 0.0f);
  EXPECT_LT(seen[4], 1e-7f);
  EXPECT_EQ(seen[5], 0.0f);
  EXPECT_EQ(seen[7], 0.0f);
  frame();  // heard and stored from the next frame on
  EXPECT_EQ(eng::AudioListener::volume(*rt), 0.0f);
  EXPECT_EQ(rt->prefs().getFloat(keys::Volume), 0.0f);
  for (int i = 0; i < 5; ++i) click(inc);
  EXPECT_EQ(bar.fillAmount, 1.0f);
  click(inc);
  EXPECT_EQ(bar.fillAmount, 1.0f);
  frame();
  EXPECT_EQ(rt->prefs().getFloat(keys::Volume), 1.0f);

  // The music bar drives the music source.
  click(std::string(MM) + "/SettingsPanel/Card/MusicRow/Dec");
  frame();
  EXPECT_FLOAT_EQ(comp<eng::AudioSource>("AudioSource").volume, 0.8f);
  EXPECT_FLOAT_EQ(rt->prefs().getFloat(keys::Music), 0.8f);
  // Closing the panel keeps the bars; a new visit reads them back.
  click(std::string(MM) + "/SettingsPanel/Card/Done");
  EXPECT_FALSE(active(std::string(MM) + "/SettingsPanel"));
  loadMenu(0);
  frames(2);
  EXPECT_FLOAT_EQ(comp<eng::Image>(kMusicBar).fillAmount, 0.8f);
}

TEST_F(MainMenuTest, SensitivityBarsStepAndStoreTheSameWay) {
  loadMenu(0);
  frames(1);
  // A settings dialog of its own, as a level carries it.
  eng::Object& dlg = rt->createObject("LevelSettings");
  dlg.setActive(false);
  auto& bars = dlg.addComponent<Sensitivity>();
  eng::Object& s = rt->createObject("S", &dlg);
  eng::Object& m = rt->createObject("M", &dlg);
  bars.soundB = &s.addComponent<eng::Image>();
  bars.musicB = &m.addComponent<eng::Image>();
  rt->prefs().setFloat(keys::Volume, 0.4f);
  rt->prefs().setFloat(keys::Music, 0.6f);
  dlg.setActive(true);
  comp<Main_Menu>(MM).setEnabled(false);  // only the dialog's bars act
  frame();
  EXPECT_FLOAT_EQ(bars.soundB->fillAmount, 0.4f);
  for (int i = 0; i < 3; ++i) bars.DecSound();
  EXPECT_EQ(bars.soundB->fillAmount, 0.0f);
  bars.IncMusic();
  bars.IncMusic();
  EXPECT_EQ(bars.musicB->fillAmount, 1.0f);
  frame();
  EXPECT_EQ(rt->prefs().getFloat(keys::Volume), 0.0f);
  EXPECT_EQ(rt->prefs().getFloat(keys::Music), 1.0f);
  EXPECT_EQ(comp<eng::AudioSource>("AudioSource").volume, 1.0f);
}

TEST_F(MainMenuTest, BackKeyClosesSettingsAndAsksBeforeQuitting) {
  loadMenu(0);
  frames(2);
  click(std::string(MM) + "/BottomBar/SettingsButton");
  EXPECT_TRUE(active(std::string(MM) + "/SettingsPanel"));
  back();
  frame();
  EXPECT_FALSE(active(std::string(MM) + "/SettingsPanel"));
  EXPECT_TRUE(active(std::string(MM) + "/QuitPanel"));
  EXPECT_FALSE(rt->quitRequested());
  click(std::string(MM) + "/QuitPanel/Card/No");
  EXPECT_FALSE(active(std::string(MM) + "/QuitPanel"));
  click(std::string(MM) + "/BottomBar/ExitButton");
  EXPECT_TRUE(active(std::string(MM) + "/QuitPanel"));
  EXPECT_FALSE(rt->quitRequested());
  click(std::string(MM) + "/QuitPanel/Card/Yes");
  EXPECT_TRUE(rt->quitRequested());
}

TEST_F(MainMenuTest, OutboundLinksOpenTheirAddresses) {
  loadMenu(0);
  frames(1);
  const std::pair<const char*, const char*> cases[] = {{"/BottomBar/MoreButton", links::kDeveloperPage},
                                                       {"/BottomBar/PrivacyButton", links::kPrivacyPage},
                                                       {"/BottomBar/RateButton", links::kStorePage}};
  for (auto& [button, url] : cases) {
    click(std::string(MM) + button);
    EXPECT_EQ(rt->platform().lastOpened(), url) << button;
  }
  EXPECT_TRUE(active(MM));  // the menu stays as it was
}

// Each outside address says so on screen for a couple of seconds; a second
// open while the notice shows starts its time again.
TEST_F(MainMenuTest, OpeningAnAddressShowsTheBrowserNoticeForItsTime) {
  const std::string notice = "Canvas/BrowserNotice";
  loadMenu(0);
  frames(1);
  EXPECT_FALSE(active(notice));
  cmd("call " + std::string(MM) + " Main_Menu Privacy");
  EXPECT_EQ(rt->platform().lastOpened(), links::kPrivacyPage);
  EXPECT_TRUE(active(notice));
  EXPECT_EQ(cmd("get " + notice + " Text.text"), "Opening your browser\nok\n");
  seconds(1.5);
  EXPECT_TRUE(active(notice));
  click(std::string(MM) + "/BottomBar/RateButton");
  seconds(1.5);
  EXPECT_TRUE(active(notice));  // 3 s after the first open, 1.5 s after the second
  seconds(1.0);
  EXPECT_FALSE(active(notice));
  EXPECT_TRUE(active(MM));
}

TEST_F(MainMenuTest, PlayLeavesForTheGarageAndReturnAsksAgain) {
  loadMenu(0);
  frames(1);
  events();
  click(std::string(MM) + "/PlayButton");
  EXPECT_FALSE(active(MM));
  EXPECT_FALSE(comp<Main_Menu>(MM).enabled());
  EXPECT_TRUE(active(GA));
  EXPECT_TRUE(comp<Garrage>(GA).isActiveAndEnabled());
  EXPECT_EQ(EnableRespectivePanel::menuPanelNum, 2);
  auto ev = events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].name, "Star_btn_click");
  EXPECT_EQ(ev[0].param, "Home");
  EXPECT_EQ(ev[0].value, "Start_Button");
  frames(1);
  click(std::string(GA) + "/BackButton");
  EXPECT_TRUE(active(MM));
  EXPECT_EQ(EnableRespectivePanel::menuPanelNum, 1);
  // The garage button leaves the same way, without an event.
  click(std::string(MM) + "/GarageButton");
  EXPECT_TRUE(active(GA));
  EXPECT_TRUE(events().empty());
}

// menuPanelNum picks the panel that "Menu" opens on; any other value is the main menu.
class RouterTest : public FrontendTest, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(RouterTest, OpensExactlyOnePanel) {
  rt->setTimeScale(0);  // as a paused level leaves it
  loadMenu(GetParam().first);
  frames(2);
  for (const char* p : {MM, GA, MS}) EXPECT_EQ(active(p), std::string(p) == GetParam().second) << p;
  EXPECT_EQ(rt->timeScale(), 1.0);
}
INSTANTIATE_TEST_SUITE_P(Values, RouterTest,
                         ::testing::Values(std::make_pair(1, MM), std::make_pair(2, GA), std::make_pair(3, MS),
                                           std::make_pair(7, MM), std::make_pair(0, MM), std::make_pair(-2, MM)));

}  // namespace
