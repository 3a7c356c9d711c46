// The splash: the one-time privacy notice with its delays, and later launches.
#include "FrontendFixture.h"

#include "engine/animation/Animator.h"
#include "engine/core/PrefStore.h"
#include "game/progress/PrefKeys.h"

namespace {

using furrow::keys::PrivacyOnce;

class SplashTest : public FrontendTest {
 protected:
  void start() { ASSERT_EQ(rt->loadSceneNow("Splash"), ""); }
  eng::Animator& notice() { return comp<eng::Animator>("Canvas/PrivacyPanel"); }
};

TEST_F(SplashTest, SplashIsBuildIndexZero) { EXPECT_EQ(rt->buildIndex("Splash"), 0); }

TEST_F(SplashTest, FreshInstallWaitsForTheNoticeThenLoadsMenuAfterTime) {
  start();
  EXPECT_TRUE(rt->prefs().hasKey(PrivacyOnce));
  EXPECT_EQ(pref(PrivacyOnce), 0);
  EXPECT_FALSE(active("Canvas/LoadingAnim"));
  frames(11);  // 0.183 s
  EXPECT_FALSE(notice().getBool("enablePanel"));
  frames(1);  // 0.2 s
  EXPECT_TRUE(notice().getBool("enablePanel"));
  seconds(5);  // nothing else happens until the player accepts
  EXPECT_EQ(rt->sceneName(), "Splash");
  EXPECT_FALSE(active("Canvas/LoadingAnim"));
  EXPECT_TRUE(active("Canvas/PrivacyPanel/Card/Accept"));

  click("Canvas/PrivacyPanel/Card/Accept");
  EXPECT_TRUE(notice().getBool("disablePanel"));
  EXPECT_TRUE(notice().getBool("enablePanel"));  // stays true
  EXPECT_TRUE(active("Canvas/LoadingAnim"));
  EXPECT_EQ(pref(PrivacyOnce), 1);  // stored at once, before the scene changes
  seconds(1.95);
  EXPECT_EQ(rt->sceneName(), "Splash");
  seconds(0.1);
  EXPECT_EQ(rt->sceneName(), "Menu");
  // The main menu opened and wrote the first-run values.
  EXPECT_TRUE(active(MM));
  EXPECT_EQ(pref("FirstTime"), 1);
}

TEST_F(SplashTest, NoticeLinksToThePrivacyPage) {
  start();
  seconds(0.5);
  click("Canvas/PrivacyPanel/Card/PolicyLink");
  EXPECT_NE(rt->platform().lastOpened().find("privacy"), std::string::npos);
  EXPECT_EQ(rt->sceneName(), "Splash");
  EXPECT_EQ(pref(PrivacyOnce), 0);
}

// Any stored value other than 0 counts as accepted.
class SplashLaterLaunch : public SplashTest, public ::testing::WithParamInterface<int> {};

TEST_P(SplashLaterLaunch, NoNoticeAndMenuAfterOneSecond) {
  rt->prefs().setInt(PrivacyOnce, GetParam());
  start();
  EXPECT_TRUE(active("Canvas/LoadingAnim"));
  seconds(0.95);
  EXPECT_EQ(rt->sceneName(), "Splash");
  EXPECT_FALSE(notice().getBool("enablePanel"));
  seconds(0.1);
  EXPECT_EQ(rt->sceneName(), "Menu");
  EXPECT_EQ(pref(PrivacyOnce), GetParam());
}
INSTANTIATE_TEST_SUITE_P(Values, SplashLaterLaunch, ::testing::Values(1, 2, -1));

}  // namespace
