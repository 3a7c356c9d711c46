// Boarding: the door trigger, the markers, the fade, the farmer gone 0.25 s
// later, the driving camera and controls, and the objective shown once.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/level/UIScript.h"
#include "tests/game/support/PlayScript.h"

namespace furrow::test {
namespace {

const std::string kDoor = "GameCanvas/DoorButton";

// The door volume and its mirror on the tractor's other side (so the
// farmer gets in from whichever side he comes) both show the button.
TEST(Boarding, DoorTriggerShowsAndHidesTheDoorButton) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(0, 1);
  std::string away = p.value("get Farmer position");
  for (const char* side : {"DoorTrigger", "DoorTrigger/OtherSide"}) {
    std::string door = p.value(std::string("get Tractors/Tractor1/") + side + " position");
    for (int round = 0; round < 2; ++round) {
      p.run("move Farmer " + door);
      p.frames(3);
      EXPECT_TRUE(p.active(kDoor)) << side << ", round " << round;
      p.run("move Farmer " + away);
      p.frames(3);
      EXPECT_FALSE(p.active(kDoor)) << side << ", round " << round;
    }
  }
  // Another trigger (the tractor body's own box) has no effect.
  p.run("move Farmer " + p.value("get Tractors/Tractor1 position"));
  p.frames(3);
  EXPECT_FALSE(p.active(kDoor));
}

TEST(Boarding, OnlyTheSelectedTractorsMarkerShowsUntilThePress) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(5, 2);
  for (int v = 0; v < 4; ++v)
    EXPECT_EQ(p.value("get Tractors/Tractor" + std::to_string(v) + "/BoardingPoint active"), v == 2 ? "true" : "false");
  p.run("move Farmer " + p.value("get Tractors/Tractor2/DoorTrigger position"));
  p.frames(3);
  p.click(kDoor);
  for (int v = 0; v < 4; ++v)
    EXPECT_EQ(p.value("get Tractors/Tractor" + std::to_string(v) + "/BoardingPoint active"), "false");
}

TEST(Boarding, FarmerGoesAQuarterSecondOfGameTimeAfterThePress) {
  PlayScript p(PlayScript::emptyLevels());
  p.setStatic("General.isLookTrolly", "false");
  p.loadGamePlay(3, 0);
  p.frames(40);
  p.run("move Farmer " + p.value("get Tractors/Tractor0/DoorTrigger position"));
  p.frames(3);
  p.click(kDoor);
  EXPECT_EQ(p.getStatic("General.isLookTrolly"), "true");
  EXPECT_FALSE(p.active(kDoor));
  EXPECT_TRUE(p.active("GameCanvas/DimPanel"));
  EXPECT_FALSE(p.active("Farmer/PlayerArrow"));
  p.run("timescale 0");  // game time stands: the farmer stays
  p.seconds(1);
  EXPECT_TRUE(p.active("Farmer"));
  p.run("timescale 1");
  p.frames(14);  // 0.233 s
  EXPECT_TRUE(p.active("Farmer"));
  p.frames(1);  // 0.25 s
  EXPECT_FALSE(p.active("Farmer"));
  EXPECT_FALSE(p.active("FarmerCamera"));
  EXPECT_TRUE(p.active("GameCanvas/FarmerControls"));  // shrunk, not hidden
  EXPECT_EQ(p.value("get GameCanvas/FarmerControls scale"), "0 0 0");
  // The fade's event ends boarding.
  for (int i = 0; i < 30 && p.active("GameCanvas/DimPanel"); ++i) p.frames(1);
  EXPECT_FALSE(p.active("GameCanvas/DimPanel"));
  EXPECT_TRUE(p.active("DrivingCamera"));
  EXPECT_TRUE(p.active("GameCanvas/DrivingControls"));
  EXPECT_TRUE(p.active("Tractors/Tractor0/Driver"));
  EXPECT_EQ(p.value("get Tractors/Tractor0 Rigidbody.isKinematic"), "false");
  EXPECT_FALSE(p.active("Tractors/Tractor0/DoorTrigger"));
  EXPECT_TRUE(p.active("GameCanvas/ObjectivePanel"));
  p.pressOk();
  EXPECT_FALSE(p.active("GameCanvas/ObjectivePanel"));
  p.setStatic("General.isLookTrolly", "false");
}

TEST(Boarding, FadeEventBeforeTheQuarterSecondAndTheObjectiveShownOnce) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(9, 3);
  p.frames(40);
  p.run("move Farmer " + p.value("get Tractors/Tractor3/DoorTrigger position"));
  p.frames(3);
  p.click(kDoor);
  p.frames(6);  // 0.1 s: the fade's event comes early
  p.run("call GameCanvas/DimPanel BlackPanel CallEnterFunction");
  EXPECT_TRUE(p.active("DrivingCamera"));
  EXPECT_TRUE(p.active("GameCanvas/ObjectivePanel"));
  EXPECT_TRUE(p.active("Farmer"));  // Step1 still to come
  p.frames(10);
  EXPECT_FALSE(p.active("Farmer"));
  EXPECT_EQ(p.value("get GameCanvas/FarmerControls scale"), "0 0 0");
  // A second Step2 stops at the missing door trigger: the objective is not typed again.
  std::string typed = UIScript::instance->textComp->text;
  p.log();
  p.run("call Farmer TractorEntry Step2", true);
  auto lines = p.log();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("TractorEntry.Step2"), std::string::npos) << lines.front();
  EXPECT_NE(lines.front().find("DoorTrigger"), std::string::npos) << lines.front();
  EXPECT_EQ(UIScript::instance->textComp->text.rfind(typed, 0), 0u) << "typing started over";
  p.setStatic("General.isLookTrolly", "false");
}

TEST(Boarding, MovingControlSetsItsParameters) {
  PlayScript p(PlayScript::emptyLevels());
  p.loadGamePlay(0);
  p.run("call Farmer movingControl walk");
  p.run("call Farmer movingControl run");
  EXPECT_EQ(p.value("getbool Farmer walk"), "true");
  EXPECT_EQ(p.value("getbool Farmer run"), "true");
  EXPECT_EQ(p.value("getbool Farmer idle"), "false");
}

}  // namespace
}  // namespace furrow::test
