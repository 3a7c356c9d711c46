// The player's settings beside the volumes: their keys stored and read back
// (a bad stored value held to its range or ignored, with a log line), and
// the settings panel's rows, which store a change and put it to work at once.
#include <cmath>
#include <functional>

#include "FrontendFixture.h"

#include "engine/core/PrefStore.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Text.h"
#include "game/mechanics/ChangeControls.h"
#include "game/progress/PlayerSettings.h"
#include "game/progress/PrefKeys.h"
#include "kits/character/FollowCamera.h"
#include "kits/vehicle/DrivingCamera.h"
#include "kits/vehicle/MobileControls.h"
#include "kits/vehicle/VehicleInput.h"

namespace {

using namespace furrow;

class GameSettingsTest : public FrontendTest {
 protected:
  // A new start of the game on the same data folder.
  void restart() {
    rt.reset();
    rt = furrow::test::makeGameRuntime(dataDir);
    rt->console().setFrameStep([this] { frame(); });
  }
  // What is in force now, as the kits and the renderer have it.
  PlayerSettings applied() {
    PlayerSettings s;
    s.steering = kit::VehicleInput::steerSensitivity();
    s.cameraDistance = kit::FollowCamera::zoom();
    EXPECT_EQ(kit::DrivingCamera::zoom(), s.cameraDistance);
    s.renderScale = eng::RenderSettings::of(*rt).renderScale();
    s.shadows = eng::RenderSettings::of(*rt).shadows();
    return s;
  }
  bool loggedStart(const std::string& start) {
    for (const auto& l : rt->log().all())
      if (l.rfind(start, 0) == 0) return true;
    return false;
  }
  std::string value(const std::string& row) { return comp<eng::Text>(std::string(MM) + "/SettingsPanel/Card/" + row).text; }
  void press(const std::string& row, int times = 1) {
    for (int i = 0; i < times; ++i) click(std::string(MM) + "/SettingsPanel/Card/" + row);
  }
};

TEST_F(GameSettingsTest, StoredValuesAreReadBackAtStartAndBadOnesHeldOrIgnoredWithALogLine) {
  // Never written: the normal values, nothing logged.
  PlayerSettings fresh = readSettings(*rt);
  EXPECT_EQ(fresh.steering, 1.0f);
  EXPECT_EQ(fresh.cameraDistance, 1.0f);
  EXPECT_EQ(fresh.renderScale, 1.0f);
  EXPECT_TRUE(fresh.shadows);
  EXPECT_FALSE(loggedStart("Settings:"));

  struct Case {
    const char* what;
    std::function<void(eng::PrefStore&)> write;
    PlayerSettings want;
    const char* logged;  // a log line starting so, or nullptr for none
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"good values",
       [](eng::PrefStore& p) {
         p.setFloat(keys::SteeringSensitivity, 1.25f);
         p.setFloat(keys::CameraDistance, 1.5f);
         p.setFloat(keys::RenderScale, 0.5f);
         p.setInt(keys::Shadows, 0);
       },
       {1.25f, 1.5f, 0.5f, false},
       nullptr},
      {"out of range",
       [](eng::PrefStore& p) { p.setFloat(keys::SteeringSensitivity, 40.0f); },
       {1.5f, 1, 1, true},
       "Settings: SteeringSensitivity 40 is out of 0.5..1.5 or between steps: 1.5 used"},
      {"below range",
       [](eng::PrefStore& p) { p.setFloat(keys::RenderScale, -3.0f); },
       {1, 1, 0.5f, true},
       "Settings: RenderScale -3 is out of"},
      {"between steps",
       [](eng::PrefStore& p) { p.setFloat(keys::CameraDistance, 1.1f); },
       {1, 1.0f, 1, true},
       "Settings: CameraDistance 1.1 is out of 0.75..1.5 or between steps: 1 used"},
      {"no number",
       [nan](eng::PrefStore& p) { p.setFloat(keys::CameraDistance, nan); },
       {1, 1, 1, true},
       "Settings: CameraDistance holds no number: ignored, 1 used"},
      {"an int for a float",
       [](eng::PrefStore& p) { p.setInt(keys::RenderScale, 1); },
       {1, 1, 1, true},
       "Settings: RenderScale holds an int, not a float: ignored, 1 used"},
      {"shadows neither 0 nor 1",
       [](eng::PrefStore& p) { p.setInt(keys::Shadows, 7); },
       {1, 1, 1, true},
       "Settings: Shadows holds 7, not 0 or 1: ignored, shadows on"},
      {"shadows as a float",
       [](eng::PrefStore& p) { p.setFloat(keys::Shadows, 0.0f); },
       {1, 1, 1, true},
       "Settings: Shadows holds 0, not 0 or 1: ignored, shadows on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* k : {keys::SteeringSensitivity, keys::CameraDistance, keys::RenderScale}) rt->prefs().setFloat(k, 1.0f);
    rt->prefs().setInt(keys::Shadows, 1);
    c.write(rt->prefs());
    restart();
    PlayerSettings now = applied();
    EXPECT_EQ(now.steering, c.want.steering);
    EXPECT_EQ(now.cameraDistance, c.want.cameraDistance);
    EXPECT_EQ(now.renderScale, c.want.renderScale);
    EXPECT_EQ(now.shadows, c.want.shadows);
    if (c.logged) EXPECT_TRUE(loggedStart(c.logged)) << c.logged;
    else EXPECT_FALSE(loggedStart("Settings:"));
  }
  // The keys are the game's own: none of the saved progress keys is touched.
  EXPECT_FALSE(rt->prefs().hasKey(keys::Volume));
  EXPECT_FALSE(rt->prefs().hasKey(keys::FirstTime));
}

TEST_F(GameSettingsTest, PanelStepsStoreAndApplyEachSettingAtOnceWithinItsRange) {
  loadMenu(0);
  frames(2);
  click(std::string(MM) + "/BottomBar/SettingsButton");
  EXPECT_EQ(value("SteeringRow/Value"), "100 %");
  EXPECT_EQ(value("ShadowsRow/Toggle/Value"), "ON");
  EXPECT_EQ(value("ControlsRow/Toggle/Value"), "BUTTONS");

  press("SteeringRow/Plus");
  press("CameraRow/Plus", 2);
  press("DetailRow/Minus");
  press("ShadowsRow/Toggle");
  EXPECT_EQ(value("SteeringRow/Value"), "125 %");
  EXPECT_EQ(value("CameraRow/Value"), "150 %");
  EXPECT_EQ(value("DetailRow/Value"), "75 %");
  EXPECT_EQ(value("ShadowsRow/Toggle/Value"), "OFF");
  PlayerSettings now = applied();
  EXPECT_EQ(now.steering, 1.25f);
  EXPECT_EQ(now.cameraDistance, 1.5f);
  EXPECT_EQ(now.renderScale, 0.75f);
  EXPECT_FALSE(now.shadows);
  EXPECT_EQ(rt->prefs().getFloat(keys::SteeringSensitivity), 1.25f);
  EXPECT_EQ(rt->prefs().getFloat(keys::CameraDistance), 1.5f);
  EXPECT_EQ(rt->prefs().getFloat(keys::RenderScale), 0.75f);
  EXPECT_EQ(pref(keys::Shadows), 0);

  // Held at the ends of each range, however often pressed.
  press("SteeringRow/Minus", 9);
  press("CameraRow/Plus", 3);
  press("DetailRow/Plus", 5);
  EXPECT_EQ(value("SteeringRow/Value"), "50 %");
  EXPECT_EQ(value("CameraRow/Value"), "150 %");
  EXPECT_EQ(value("DetailRow/Value"), "100 %");
  EXPECT_EQ(kit::VehicleInput::steerSensitivity(), 0.5f);
  EXPECT_EQ(eng::RenderSettings::of(*rt).renderScale(), 1.0f);

  // The control scheme switches the driving kit for the run of the program,
  // as the level's own control button does; it is not stored.
  press("ControlsRow/Toggle");
  EXPECT_EQ(value("ControlsRow/Toggle/Value"), "WHEEL");
  EXPECT_EQ(ChangeControls::controlType, 1);
  EXPECT_EQ(kit::MobileControls::scheme(), kit::MobileControls::kSteeringWheel);
  press("ControlsRow/Toggle");
  EXPECT_EQ(ChangeControls::controlType, 0);
  EXPECT_EQ(kit::MobileControls::scheme(), kit::MobileControls::kTouchButtons);
  press("ControlsRow/Toggle");

  // Read back on the next start, and shown by the panel again.
  restart();
  furrow::test::resetStatics(*rt);
  PlayerSettings next = applied();
  EXPECT_EQ(next.steering, 0.5f);
  EXPECT_EQ(next.cameraDistance, 1.5f);
  EXPECT_EQ(next.renderScale, 1.0f);
  EXPECT_FALSE(next.shadows);
  loadMenu(0);
  frames(2);
  click(std::string(MM) + "/BottomBar/SettingsButton");
  EXPECT_EQ(value("SteeringRow/Value"), "50 %");
  EXPECT_EQ(value("ShadowsRow/Toggle/Value"), "OFF");
  EXPECT_EQ(value("ControlsRow/Toggle/Value"), "BUTTONS");  // a new run starts on the touch buttons
}

}  // namespace
