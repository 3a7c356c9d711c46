// Driving controls: the gear lever's snapping with the drive and reverse
// indicators and the gear they select, and the control scheme kept for the
// whole run across level loads.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Scrollbar.h"
#include "game/mechanics/ChangeControls.h"
#include "game/mechanics/GearSlider.h"
#include "kits/vehicle/MobileControls.h"
#include "kits/vehicle/VehicleInput.h"
#include "tests/game/mechanics/MechFixture.h"

using nlohmann::json;

namespace furrow::test {
namespace {

// One object carries both the scrollbar and the slider, and the scrollbar's change event is bound
// to the slider's ValueChanged. Writing a value in a test therefore runs the same event path as
// moving the lever.
class GearLever : public MechFixture {
 protected:
  void SetUp() override {
    // The selected gear is static state that outlives a scene, so it is cleared before each test
    // builds its own.
    kit::VehicleInput::reset();
    json bind = {{{"target", "Lever"}, {"component", "GearSlider"}, {"op", "ValueChanged"}}};
    load(json{
        node("Lever",
             {{"components",
               {{{"type", "Scrollbar"}, {"value", 0.1}, {"onValueChanged", bind}},
                {{"type", "GearSlider"}, {"sb", "Lever"}, {"D", "Lever/D"}, {"R", "Lever/R"}, {"P", "Lever/P"}}}},
              {"children",
               {node("D", {{"active", false}, {"components", {{{"type", "GearIndicator"}, {"gear", 1}}}}}),
                node("R", {{"active", false}, {"components", {{{"type", "GearIndicator"}, {"gear", -1}}}}}), node("P")}}})});
    frames(1);
  }
  void set(float v) { comp<eng::Scrollbar>("Lever").setValue(v); }
  float value() { return comp<eng::Scrollbar>("Lever").value(); }
  // Joins the names of the active indicators in a fixed order, so comparing with "D" also proves
  // that the other two are off; two lit at once would read "DR".
  std::string shown() {
    std::string s;
    for (const char* n : {"D", "R", "P"})
      if (obj(std::string("Lever/") + n).activeSelf()) s += n;
    return s;
  }
};

// The same input gives two results because each snap flips the side: from the start 0.5 lands on
// 0.75 with gear -1, and the next 0.5 lands on 0.25 with gear 1.
TEST_F(GearLever, MiddleBandSnapsToTheSideOppositeTheLastSnap) {
  EXPECT_EQ(shown(), "D");
  EXPECT_TRUE(comp<GearSlider>("Lever").snapsToReverse());
  EXPECT_EQ(kit::VehicleInput::gear(), 1);
  set(0.5f);
  EXPECT_FLOAT_EQ(value(), 0.75f);
  EXPECT_EQ(shown(), "R");
  EXPECT_EQ(kit::VehicleInput::gear(), -1);
  set(0.5f);
  EXPECT_FLOAT_EQ(value(), 0.25f);
  EXPECT_EQ(shown(), "D");
  EXPECT_EQ(kit::VehicleInput::gear(), 1);
}

// Going straight to 0.9 shows reverse without a snap, so the side is not flipped and the following
// 0.5 goes to 0.75 again.
TEST_F(GearLever, AJumpToReverseKeepsTheSnapSideAndTheEndsDoNotSnap) {
  set(0.9f);
  EXPECT_EQ(shown(), "R");
  EXPECT_TRUE(comp<GearSlider>("Lever").snapsToReverse());
  set(0.5f);
  EXPECT_FLOAT_EQ(value(), 0.75f) << "still snaps to reverse";
  EXPECT_EQ(shown(), "R");
  set(0.25f);
  EXPECT_FLOAT_EQ(value(), 0.25f);
  EXPECT_EQ(shown(), "D");
  set(0.75f);
  EXPECT_FLOAT_EQ(value(), 0.75f);
  EXPECT_EQ(shown(), "R");
}

TEST_F(GearLever, EnablingAgainResynchronisesTheIndicators) {
  auto& lever = comp<GearSlider>("Lever");
  lever.setEnabled(false);
  // The value changes without its event while the slider is off, so the reverse indicator can only
  // come from enabling it again.
  comp<eng::Scrollbar>("Lever").setValueWithoutNotify(0.95f);
  lever.setEnabled(true);
  EXPECT_EQ(shown(), "R");
}

class ControlScheme : public MechFixture {
 protected:
  void scene() {
    json changer = {{"type", "ChangeControls"},
                    {"controlChanger", "HUD/Change"},
                    {"arrows", "ArrowLeft"},
                    {"steering", "SteeringWheel"}};
    load(json{node("HUD", {{"components", {{{"type", "Canvas"}}, changer}},
                           {"children", {node("Change", {{"components", {{{"type", "Image"}}, {{"type", "Button"}}}}})}}})});
    frames(1);
  }
  eng::Icon icon() { return comp<eng::Image>("HUD/Change").icon; }
  // Calls the operation by name, as a bound button would, so no pointer or layout is involved.
  void press() { rt->callOperation(comp<ChangeControls>("HUD"), "ChangeControlsBtn", eng::ArgKind::None, 0, ""); }
};

// The icon shows what a press would switch to: type 0 drives by touch buttons and shows the wheel,
// type 1 the reverse.
TEST_F(ControlScheme, KeptAcrossALevelLoadAndTheButtonShowsTheOtherScheme) {
  ChangeControls::controlType = 0;  // the start of a run
  scene();
  EXPECT_EQ(kit::MobileControls::scheme(), kit::MobileControls::kTouchButtons);
  EXPECT_EQ(icon(), eng::Icon::SteeringWheel);
  press();
  EXPECT_EQ(ChangeControls::controlType, 1);
  EXPECT_EQ(kit::MobileControls::scheme(), kit::MobileControls::kSteeringWheel);
  EXPECT_EQ(icon(), eng::Icon::ArrowLeft);
  // Loading again rebuilds the HUD, so the scheme and icon must be restored from the static
  // controlType.
  scene();  // the next level
  EXPECT_EQ(kit::MobileControls::scheme(), kit::MobileControls::kSteeringWheel);
  EXPECT_EQ(icon(), eng::Icon::ArrowLeft);
  press();
  EXPECT_EQ(ChangeControls::controlType, 0);
  EXPECT_EQ(icon(), eng::Icon::SteeringWheel);
  EXPECT_EQ(kit::MobileControls::scheme(), kit::MobileControls::kTouchButtons);
}

TEST_F(ControlScheme, WithoutTheClickSoundAPressChangesNothing) {
  ChangeControls::controlType = 0;
  scene();
  // The sound object goes before the press, and both the stored type and the active scheme must
  // then stay as they were.
  rt->destroy(obj("ClickSound"));
  press();
  EXPECT_EQ(ChangeControls::controlType, 0);
  EXPECT_EQ(kit::MobileControls::scheme(), kit::MobileControls::kTouchButtons);
}

}  // namespace
}  // namespace furrow::test
