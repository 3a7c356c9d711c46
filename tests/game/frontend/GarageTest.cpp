// The garage: paging, prices and "Owned", buying with coins, the dialog,
// the reward buttons, next and back, the back key, and the tween hook.
#include "FrontendFixture.h"

#include <cmath>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/frontend/Garrage.h"
#include "game/frontend/Main_Menu.h"
#include "game/frontend/MissionSelection.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/PrefKeys.h"
#include "kits/tween/PositionTween.h"
#include "kits/vehicle/VehicleController.h"

namespace {

using namespace furrow;

// Drives the garage by clicking scene paths and by calling Garrage directly, then reads back which
// objects are active, the price label, the log, the events and the saved keys. The tests begin
// with open(), which passes through the main menu. Clicks change the selection or the store at
// once, while the label and buttons are read after a further frame, so a test that changes a saved
// value steps a frame before checking them.
class GarageTest : public FrontendTest {
 protected:
  // The main menu has to load first because it writes the starting prices that the garage then
  // reads. The last frame lets the newly opened garage bring its label and buttons up to date.
  void open() {
    loadMenu(0);  // first-run values
    frames(1);
    click(std::string(MM) + "/PlayButton");
    frames(1);
  }
  Garrage& g() { return comp<Garrage>(GA); }
  std::string label() { return comp<eng::Text>(std::string(GA) + "/PriceTag/Amount").text; }
  // Folds four active flags into one number so that a single comparison also proves the others are
  // hidden. With tractors 1 and 3 both active, shown goes -1, 1, -2, and a further active one
  // keeps it at -2.
  int shownModel() {
    int shown = -1;
    for (int i = 0; i < 4; ++i)
      if (active(std::string(GA) + "/TractorsFolder/Tractor" + std::to_string(i))) shown = shown == -1 ? i : -2;
    return shown;  // -1 none, -2 more than one
  }
  bool rewardShown(int k) { return active(std::string(GA) + "/Reward" + std::to_string(k)); }
};

TEST_F(GarageTest, FreshInstallShowsTractorZeroOwnedAndThePricesOfTheOthers) {
  open();
  EXPECT_EQ(pref(keys::SelectedVehicle), 0);
  EXPECT_EQ(shownModel(), 0);
  EXPECT_EQ(label(), "Owned");
  EXPECT_TRUE(active(std::string(GA) + "/NextButton"));
  EXPECT_FALSE(active(std::string(GA) + "/BuyButton"));
  EXPECT_FALSE(rewardShown(1) || rewardShown(2) || rewardShown(3));
  EXPECT_TRUE(active(std::string(GA) + "/Specs/Spec0"));
  // Tractor 0 has no price here, so the array is offset by one: k = 2 reads prices[1], "27000".
  const char* prices[] = {"18000", "27000", "50000"};
  for (int k = 1; k <= 3; ++k) {
    click(std::string(GA) + "/RightArrow");
    frame();
    EXPECT_EQ(shownModel(), k);
    EXPECT_EQ(label(), prices[k - 1]);
    EXPECT_TRUE(active(std::string(GA) + "/BuyButton"));
    EXPECT_TRUE(active(std::string(GA) + "/LockPic"));
    EXPECT_FALSE(active(std::string(GA) + "/NextButton"));
    // The reward button follows the tractor on show, so paging must also hide the one belonging to
    // the previous tractor.
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(rewardShown(j), j == k) << k << " " << j;
    for (int j = 0; j < 4; ++j) EXPECT_EQ(active(std::string(GA) + "/Specs/Spec" + std::to_string(j)), j == k);
  }
  // The number in the log line is the index arrived at, not the one left: the third click lands on
  // 3.
  EXPECT_TRUE(logged("CounttRight3"));
  click(std::string(GA) + "/RightArrow");  // wraps from the last to 0
  EXPECT_EQ(shownModel(), 0);
  EXPECT_TRUE(logged("CounttRight0"));
  click(std::string(GA) + "/LeftArrow");  // and from 0 to the last
  EXPECT_EQ(shownModel(), 3);
  EXPECT_TRUE(logged("Counttleft3"));
  // Jumps straight to an index without the arrows; the label must follow just as it does after
  // paging.
  g().Select_Sniper(2);
  frame();
  EXPECT_EQ(shownModel(), 2);
  EXPECT_EQ(label(), "27000");
}

// Each tractor's sheet gives the top speed it drives at in the levels
// (its driving controller's maxSpeed, the kit's own where the tractor sets none).
TEST_F(GarageTest, EachSheetGivesTheTopSpeedItsTractorDrivesAt) {
  open();
  for (int i = 0; i < 4; ++i) {
    std::ifstream in(rt->config().contentDir + "/prefabs/tractors/Tractor" + std::to_string(i) + ".json");
    ASSERT_TRUE(in) << i;
    nlohmann::json tractor = nlohmann::json::parse(in);
    // A freshly constructed controller supplies the default speed. It is also the fallback passed
    // to value(), so a prefab without maxSpeed keeps it.
    double top = kit::VehicleController().maxSpeed;
    for (auto& c : tractor["components"])
      if (c["type"] == "VehicleController") top = c.value("maxSpeed", top);
    // The speed is rounded to a whole number before the exact text comparison, so 27.5 would have
    // to read "28 km/h".
    EXPECT_EQ(comp<eng::Text>(std::string(GA) + "/Specs/Spec" + std::to_string(i) + "/TopSpeed/Value").text,
              std::to_string(static_cast<int>(std::lround(top))) + " km/h")
        << i;
  }
}

// Each tractor on the stand is built from the same model files, at the same
// sizes, as the tractor the levels drive; it turns while it is on show and is
// hidden with its display (the dialog hides them all).
TEST_F(GarageTest, StandShowsTheLevelsTractorModelsTurning) {
  open();
  const char* parts[] = {"Shell", "RearL", "RearR", "FrontL", "FrontR"};
  for (int i = 0; i < 4; ++i) {
    std::string display = std::string(GA) + "/TractorsFolder/Tractor" + std::to_string(i);
    std::ifstream in(rt->config().contentDir + "/prefabs/tractors/Tractor" + std::to_string(i) + ".json");
    ASSERT_TRUE(in) << i;
    nlohmann::json level = nlohmann::json::parse(in);
    // Returns a copy of the child with that name, or a null value when none in the list matches;
    // the is_object() check below turns that into a test failure.
    auto child = [](const nlohmann::json& node, const std::string& name) {
      for (auto& c : node["children"])
        if (c.value("name", "") == name) return c;
      return nlohmann::json();
    };
    for (const char* part : parts) {
      // The shell sits under Body and the four wheels under Wheels, so the lookup depends on the
      // part.
      nlohmann::json src =
          std::string(part) == "Shell" ? child(child(level, "Body"), part) : child(child(level, "Wheels"), part);
      ASSERT_TRUE(src.is_object()) << i << " " << part;
      std::string model;
      for (auto& c : src["components"])
        if (c["type"] == "MeshRenderer") model = c.value("model", "");
      eng::Object& o = at(display + "/Model/" + part);
      ASSERT_FALSE(model.empty()) << i << " " << part;
      EXPECT_EQ(comp<eng::MeshRenderer>(display + "/Model/" + part).model, model) << i << " " << part;
      // A prefab may leave out scale or position; scale then counts as 1 and position as 0 on each
      // axis.
      eng::Vec3 scale = src.contains("scale") ? eng::Vec3(src["scale"][0], src["scale"][1], src["scale"][2]) : eng::Vec3(1);
      eng::Vec3 pos =
          src.contains("position") ? eng::Vec3(src["position"][0], src["position"][1], src["position"][2]) : eng::Vec3(0);
      EXPECT_LT(glm::length(o.localScale() - scale), 1e-3f) << i << " " << part;
      EXPECT_LT(glm::length(o.localPosition() - pos), 1e-3f) << i << " " << part;
    }
    // The tractor has to be on show before its rotation is sampled, because a display that is not
    // selected is inactive.
    cmd("call " + std::string(GA) + " Garrage Select_Sniper " + std::to_string(i));
    frame();
    eng::Object& stand = at(display + "/Model");
    EXPECT_TRUE(stand.activeInHierarchy()) << i;
    // Follows the model's forward direction. Both samples are unit vectors, so a difference of
    // 0.05 is a turn of about 3 degrees, and a y near 0 means that direction stayed level.
    eng::Vec3 before = stand.rotation() * eng::Vec3(0, 0, 1);
    frames(30);
    eng::Vec3 after = stand.rotation() * eng::Vec3(0, 0, 1);
    EXPECT_GT(glm::length(after - before), 0.05f) << "tractor " << i << " stands still";
    EXPECT_NEAR(after.y, 0.0f, 1e-4f) << "tractor " << i << " tips over";
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(at(std::string(GA) + "/TractorsFolder/Tractor" + std::to_string(j) + "/Model").activeInHierarchy(), j == i);
  }
  // Tractor 1 is not owned and no coins have been added, so pressing Buy brings up the dialog.
  cmd("call " + std::string(GA) + " Garrage Select_Sniper 1");
  frame();
  click(std::string(GA) + "/BuyButton");
  ASSERT_TRUE(active(std::string(GA) + "/CashDialog"));
  for (int j = 0; j < 4; ++j)
    EXPECT_FALSE(at(std::string(GA) + "/TractorsFolder/Tractor" + std::to_string(j) + "/Model").activeInHierarchy()) << j;
}

TEST_F(GarageTest, BuyingWithExactlyThePriceAndWithOneCoinLess) {
  open();
  click(std::string(GA) + "/RightArrow");
  frame();
  // One coin short of 18000. The refusal must leave the balance alone and write no unlock key at
  // all, hence hasKey rather than a value check.
  rt->prefs().setInt(keys::TotalScore, 17999);
  click(std::string(GA) + "/BuyButton");
  EXPECT_TRUE(active(std::string(GA) + "/CashDialog"));
  EXPECT_EQ(shownModel(), -1);
  EXPECT_EQ(pref(keys::TotalScore), 17999);
  EXPECT_FALSE(rt->prefs().hasKey(keys::unlockedTractor(1)));
  frame();
  EXPECT_TRUE(rewardShown(1));  // the reward buttons keep their last state
  click(std::string(GA) + "/CashDialog/Card/Ok");
  EXPECT_FALSE(active(std::string(GA) + "/CashDialog"));
  // Closing the dialog brings back the same tractor, so the next Buy click applies to tractor 1
  // without paging again.
  EXPECT_EQ(shownModel(), 1);

  // Exactly the price is enough: 18000 - 18000 leaves 0.
  rt->prefs().setInt(keys::TotalScore, 18000);
  click(std::string(GA) + "/BuyButton");
  EXPECT_EQ(pref(keys::TotalScore), 0);
  EXPECT_EQ(pref(keys::unlockedTractor(1)), 1);
  EXPECT_FALSE(active(std::string(GA) + "/CashDialog"));
  frame();
  EXPECT_EQ(label(), "Owned");
  EXPECT_TRUE(active(std::string(GA) + "/NextButton"));
  EXPECT_FALSE(active(std::string(GA) + "/BuyButton"));
  EXPECT_FALSE(active(std::string(GA) + "/LockPic"));
}

// A saved price below zero (a damaged or edited store) buys nothing and
// keeps the balance, whatever the balance is.
TEST_F(GarageTest, NegativeSavedPriceBuysNothing) {
  open();
  click(std::string(GA) + "/RightArrow");
  // A plain "balance covers price" test would pass for these, and subtracting would add coins:
  // 18000 - (-18000) is 36000. The extreme values would also overflow 32 bits.
  const int32_t kPrices[] = {-1, -18000, std::numeric_limits<int32_t>::min()};
  const int32_t kBalances[] = {0, 18000, std::numeric_limits<int32_t>::max()};
  for (int32_t p : kPrices)
    for (int32_t balance : kBalances) {
      SCOPED_TRACE(std::to_string(p) + " " + std::to_string(balance));
      // Both keys are rewritten on each pass, so no combination depends on the one before it.
      rt->prefs().setInt(keys::TractorPrice1, p);
      rt->prefs().setInt(keys::TotalScore, balance);
      frame();
      click(std::string(GA) + "/BuyButton");
      EXPECT_EQ(pref(keys::TotalScore), balance);
      EXPECT_FALSE(rt->prefs().hasKey(keys::unlockedTractor(1)));
      // The purchase is refused without the dialog, unlike a shortage of coins.
      EXPECT_FALSE(active(std::string(GA) + "/CashDialog"));
    }
}

TEST_F(GarageTest, BoughtTractorTwoIsOwnedWhileItsRewardButtonStays) {
  open();
  g().Select_Sniper(2);
  frame();
  rt->prefs().setInt(keys::TotalScore, 30000);
  click(std::string(GA) + "/BuyButton");
  frame();
  EXPECT_EQ(label(), "Owned");
  EXPECT_TRUE(active(std::string(GA) + "/NextButton"));
  // Buying leaves the saved price at 27000 and takes it from the balance, 30000 - 27000 = 3000.
  // Ownership therefore shows without the price being zero, and the reward button stays.
  EXPECT_EQ(pref(keys::TractorPrice2), 27000);
  EXPECT_EQ(pref(keys::TotalScore), 3000);
  EXPECT_TRUE(rewardShown(2));
}

TEST_F(GarageTest, NextConfirmsTheTractorAndReopeningStartsAtZero) {
  open();
  g().Select_Sniper(2);
  frame();
  // Not yet available: the garage stays, and the old selection is reported.
  events();
  // The console refuses to click the hidden button, so Next() is then called directly to reach the
  // method's own handling of a tractor that is not owned.
  EXPECT_NE(rt->console().run(std::string("click ") + GA + "/NextButton").find("error"), std::string::npos);
  g().Next();
  EXPECT_TRUE(active(GA));
  EXPECT_TRUE(logged("Vehicle: 0"));
  auto ev = events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].name, "Character_btn_click");
  EXPECT_EQ(ev[0].param, "Character_Selection");
  // The event value is the selected index plus one: 1 for the old selection 0, and 3 once tractor
  // 2 is confirmed below.
  EXPECT_EQ(ev[0].value, "1");

  // A saved price of 0 also counts as owned and, unlike a purchase with coins, hides the reward
  // button.
  rt->prefs().setInt(keys::TractorPrice2, 0);  // unlocked by a video
  frame();
  EXPECT_EQ(label(), "Owned");
  EXPECT_FALSE(rewardShown(2));
  click(std::string(GA) + "/NextButton");
  EXPECT_FALSE(active(GA));
  EXPECT_FALSE(g().enabled());
  EXPECT_EQ(shownModel(), -1);
  EXPECT_TRUE(active(MS));
  EXPECT_TRUE(comp<MissionSelection>(MS).isActiveAndEnabled());
  EXPECT_EQ(EnableRespectivePanel::menuPanelNum, 3);
  EXPECT_EQ(pref(keys::SelectedVehicle), 2);
  // The earlier call emptied the event list, so only the event from the successful Next remains.
  ev = events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].value, "3");

  frame();
  click(std::string(MS) + "/BackButton");
  EXPECT_TRUE(active(GA));
  frame();
  EXPECT_EQ(shownModel(), 0);  // each opening starts at tractor 0
  // The tractor on show and the saved selection are separate: returning shows 0 while the
  // confirmed 2 stays stored.
  EXPECT_EQ(pref(keys::SelectedVehicle), 2);
  loadMenu(2);  // a new garage resets the selection when it is created
  EXPECT_EQ(pref(keys::SelectedVehicle), 0);
}

TEST_F(GarageTest, BackKeyReturnsToTheMainMenu) {
  open();
  click(std::string(GA) + "/RightArrow");
  // The key press is acted on during the next frame, so nothing is checked until that frame has
  // run.
  back();
  frame();
  EXPECT_FALSE(active(GA));
  EXPECT_FALSE(g().enabled());
  EXPECT_EQ(shownModel(), -1);
  EXPECT_TRUE(active(MM));
  EXPECT_TRUE(comp<Main_Menu>(MM).isActiveAndEnabled());
  EXPECT_EQ(EnableRespectivePanel::menuPanelNum, 1);
  frame();  // the main menu does not take the same key press
  // The main menu answers the back key by opening QuitPanel, so a press handled twice would show
  // up here.
  EXPECT_FALSE(active(std::string(MM) + "/QuitPanel"));
}

TEST_F(GarageTest, OnDisableTweenRemovesTheFirstPositionTweenOnly) {
  open();
  // TweenA is created before TweenB, and A is the one expected to lose its tween.
  eng::Object& a = rt->createObject("TweenA");
  eng::Object& b = rt->createObject("TweenB");
  a.addComponent<kit::PositionTween>();
  b.addComponent<kit::PositionTween>();
  g().OnDisableTween();
  frame();
  EXPECT_EQ(a.getComponent<kit::PositionTween>(), nullptr);
  // Only the component goes; the object that carried it stays alive.
  EXPECT_TRUE(a.isAlive());
  EXPECT_NE(b.getComponent<kit::PositionTween>(), nullptr);
}

}  // namespace
