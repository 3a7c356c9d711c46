// Field work: patches worked once by the implement tags, the seeded and
// sprayed looks, the progress bar, the 99 % threshold in single precision,
// one success report, the crop areas and the implement buttons.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/mechanics/BtnsController.h"
#include "game/mechanics/Manager.h"
#include "game/progress/General.h"
#include "kits/tween/ScaleTween.h"
#include "tests/game/mechanics/MechFixture.h"

using nlohmann::json;

namespace furrow::test {
namespace {

// The panel starts hidden. The bar inside it is still found by path, so its fill can be read
// without showing the panel.
json hud() {
  return node(
      "HUD",
      {{"components", {{{"type", "Canvas"}}}},
       {"children",
        {node("FieldPanel", {{"active", false}, {"children", {node("Bar", {{"components", {{{"type", "Image"}}}}})}}})}}});
}

// A patch as the level content builds it: trigger, hidden renderer, and
// four growing plants with scale tweens that wait to be enabled.
json patchTemplate() {
  json plant = node("Plant{i}",
                    {{"components", {{{"type", "ScaleTween"}, {"enabled", false}, {"to", {1, 1, 1}}, {"duration", 0.3}}}}});
  json plants = json::array();
  for (int i = 0; i < 4; ++i) {
    json p = plant;
    // Each copy gets a fixed name here, so no {i} is left inside the plants for the field's repeat
    // to fill with the patch number.
    p["name"] = "Plant" + std::to_string(i);
    plants.push_back(p);
  }
  // The trigger box starts enabled and the renderer disabled; working a patch swaps both, and the
  // tests read these two flags.
  return node("Patch{i}", {{"components",
                            {{{"type", "PatchTrigger"}},
                             box(1, 0.5f, 1, true),
                             {{"type", "MeshRenderer"}, {"enabled", false}, {"material", "#806040"}}}},
                           {"children", plants}});
}

// A count of 0 gives a field with a manager and no patches. At 1.5 apart, an implement set on one
// patch's centre works that patch alone, which the counts below rely on.
json field(int patches, int columns = 10) {
  return node("Field",
              {{"components", {{{"type", "Manager"}, {"pBar", "HUD/FieldPanel/Bar"}, {"SeederMat", "#30a030"}}}},
               {"children",
                {{{"repeat", {{"count", patches}, {"columns", columns}, {"step", {1.5, 0, 0}}, {"rowStep", {0, 0, 1.5}}}},
                  {"template", patchTemplate()}}}}});
}

// An implement: a kinematic body with a trigger, tagged with its kind.
json implement(const std::string& tag, float x, float z) {
  // The tag doubles as the object's name, so tests can look an implement up by its kind. The body
  // is kinematic, so it stays where a test puts it instead of falling.
  return node(tag, {{"tag", tag},
                    {"position", {x, 0, z}},
                    {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}}, box(0.4f, 0.4f, 0.4f, true)}}});
}

class FieldWork : public MechFixture {
 protected:
  Manager& manager() { return comp<Manager>("Field"); }
  eng::Object& patch(int i) { return obj("Field/Patch" + std::to_string(i)); }
  // Reads the patch's own state rather than the manager's count, so it also holds in a scene that
  // has no manager.
  bool worked(int i) { return !patch(i).getComponent<eng::BoxCollider>()->enabled(); }
  // Drives the implement at `path` onto patch i and lets two physics steps see it.
  void driveOnto(const std::string& path, int i) {
    obj(path).setPosition(patch(i).position());
    frames(2);
  }
  // Every patch touched once by a ploughing contact, as the physics reports it.
  void plough(int i) {
    // Sends the contact directly instead of moving the tool, so hundreds of patches can be worked
    // without stepping the physics for each one.
    eng::Object& tool = obj("Plougher");
    rt->sendContact(patch(i), tool, eng::Runtime::Contact::TriggerEnter);
  }
};

// Each case checks one patch short of the limit and then the limit itself. With 101 patches, 99
// give 0.980 and 100 give 0.990, so 100 are needed; with 99 patches, 98 give 0.9899 and fall
// short. Totals of 100, 200 and 300 can land exactly on 0.99, where rounding decides.
TEST_F(FieldWork, ThresholdIsNinetyNinePercentInSinglePrecision) {
  struct Case {
    int patches, needed;
  } cases[] = {{1, 1}, {50, 50}, {99, 99}, {100, 99}, {101, 100}, {150, 149}, {200, 198}, {300, 297}};
  for (auto& c : cases) {
    // The plough is parked far from the field, so only the contacts sent by plough() count.
    load(json{hud(), field(c.patches, 20), implement("Plougher", -50, -50)});
    frames(1);
    ASSERT_EQ(manager().totalPatches, float(c.patches));
    for (int i = 0; i < c.needed - 1; ++i) plough(i);
    // The flag is read after a frame, which gives the manager its turn to compare the new count
    // with the threshold.
    frames(1);
    EXPECT_FALSE(manager().areaCompleted) << c.patches << " patches, " << c.needed - 1 << " worked";
    plough(c.needed - 1);
    frames(1);
    EXPECT_TRUE(manager().areaCompleted) << c.patches << " patches, " << c.needed << " worked";
    EXPECT_FLOAT_EQ(comp<eng::Image>("HUD/FieldPanel/Bar").fillAmount, float(c.needed) / float(c.patches));
    // All cases share one runtime, so the clock is put back to normal speed before the next scene
    // loads.
    rt->setTimeScale(1);
  }
}

TEST_F(FieldWork, EmptyFieldCompletesOnItsFirstFrameAndSuccessIsReportedOnce) {
  // Without patches no contact can ever report work, so completion has to come from the manager's
  // own frame.
  load(json{hud(), field(0)});
  frames(1);
  EXPECT_TRUE(manager().areaCompleted);
  EXPECT_EQ(successes(), 0);  // the success panel follows 1 s later
  seconds(1.05);
  EXPECT_EQ(successes(), 1);
  // The clock must run for the next three seconds to mean anything; with time stopped, a second
  // report could not show up.
  rt->setTimeScale(1);
  seconds(3);
  EXPECT_EQ(successes(), 1) << "the threshold stays met on every frame but success is reported once";
}

TEST_F(FieldWork, PatchCountsOnceWhateverTouchesItAndOthersDoNothing) {
  // The tools and the wheel wait at x = -20, clear of the patches, until a test moves them. The
  // wheel differs from the implements in its tag and in having a solid box instead of a trigger.
  load(
      json{hud(), field(3), implement("Plougher", -20, 0), implement("Harvester", -20, 5),
           node("Wheel", {{"tag", "tractor"},
                          {"position", {-20, 0, 10}},
                          {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}}, box(0.4f, 0.4f, 0.4f, false)}}})});
  frames(1);
  // Something without an implement tag leaves the patch as it was.
  driveOnto("Wheel", 0);
  EXPECT_FALSE(worked(0));
  EXPECT_EQ(manager().patchesDone, 0);
  // The plough works it; staying, leaving and coming back, or a second implement, add nothing.
  driveOnto("Plougher", 0);
  EXPECT_TRUE(worked(0));
  EXPECT_TRUE(patch(0).getComponent<eng::MeshRenderer>()->enabled());
  EXPECT_EQ(manager().patchesDone, 1);
  obj("Plougher").setPosition(eng::Vec3(-20, 0, 0));
  frames(2);
  driveOnto("Plougher", 0);
  driveOnto("Harvester", 0);
  EXPECT_EQ(manager().patchesDone, 1);
  // Two implements arriving in the same step count once too.
  obj("Plougher").setPosition(patch(1).position());
  obj("Harvester").setPosition(patch(1).position());
  frames(2);
  EXPECT_EQ(manager().patchesDone, 2);
  // Two of three patches are done, so the bar stands at 2/3 although four implement arrivals have
  // taken place on them since the start.
  EXPECT_FLOAT_EQ(comp<eng::Image>("HUD/FieldPanel/Bar").fillAmount, 2.0f / 3.0f);
  // The patch touched by the wheel first is still workable.
  driveOnto("Plougher", 2);
  driveOnto("Wheel", 2);
  EXPECT_EQ(manager().patchesDone, 3);
}

TEST_F(FieldWork, SeededPatchTurnsAndTakesTheSeededLookSprayedPatchGrows) {
  load(json{hud(), field(2), implement("Seeder", -20, 0), implement("Sprayer", -20, 5)});
  frames(1);
  // Starting from 10 degrees tells a set heading from an added one: a turn by 90 would end at 100,
  // while the test expects 90.
  patch(0).setEulerAngles(eng::Vec3(0, 10, 0));
  driveOnto("Seeder", 0);
  EXPECT_NEAR(patch(0).eulerAngles().y, 90, 1e-3);
  EXPECT_NEAR(patch(0).eulerAngles().x, 0, 1e-3);
  EXPECT_EQ(patch(0).getComponent<eng::MeshRenderer>()->material, manager().SeederMat);
  // Seeding must leave the plants waiting, since their tweens are switched on by the sprayer.
  for (int c = 0; c < 4; ++c) EXPECT_FALSE(patch(0).child(c).getComponent<kit::ScaleTween>()->enabled());

  driveOnto("Sprayer", 1);
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(patch(1).child(c).getComponent<kit::ScaleTween>()->enabled()) << c;
  EXPECT_NE(patch(1).getComponent<eng::MeshRenderer>()->material, manager().SeederMat);
  // Half a second outlasts the 0.3 s tween, so the plants are at full scale and their tweens have
  // switched themselves off.
  seconds(0.5);
  EXPECT_NEAR(patch(1).child(3).localScale().x, 1.0f, 1e-4) << "the plants grew in";
  EXPECT_FALSE(patch(1).child(3).getComponent<kit::ScaleTween>()->enabled()) << "a grown plant's tween stops costing frames";
}

TEST_F(FieldWork, WithoutAManagerAPatchIsStillWorkedButNotCounted) {
  json f = field(1);
  // Emptying the component list removes the manager but keeps the Field object, so the patch paths
  // still resolve.
  f["components"] = json::array();
  load(json{hud(), f, implement("Plougher", -20, 0)});
  frames(1);
  driveOnto("Plougher", 0);
  EXPECT_TRUE(worked(0));
  EXPECT_TRUE(patch(0).getComponent<eng::MeshRenderer>()->enabled());
  bool logged = false;
  for (auto& l : newLog()) logged |= l.find("PatchTrigger") != std::string::npos;
  EXPECT_TRUE(logged) << "the missing field manager is logged";
}

class CropAreas : public MechFixture {
 protected:
  void scene(int level) {
    // The level is set before the load, so components that read it while starting see the right
    // one.
    General::CurrentLevel = level;
    json areas = json::array();
    for (const char* n : {"WheatAREA", "SunflowerAREA", "CornAREA", "RiceAREA", "CottonAREA"})
      areas.push_back(node(n, {{"components", {{{"type", "FieldAreaProgress"}}, box(10, 2, 10, true)}}}));
    // The tractor needs only its tag here, because enter() and leave() send the contacts
    // themselves and no collision has to happen.
    load(json{hud(), field(1), node("Areas", {{"children", areas}}), node("Tractor", {{"tag", "Player"}})});
    frames(1);
  }
  void enter(const std::string& area) {
    rt->sendContact(obj("Areas/" + area), obj("Tractor"), eng::Runtime::Contact::TriggerEnter);
  }
  void leave(const std::string& area) {
    rt->sendContact(obj("Areas/" + area), obj("Tractor"), eng::Runtime::Contact::TriggerExit);
  }
  bool panel() { return obj("HUD/FieldPanel").activeSelf(); }
};

// Level 2 is a wheat level: entering corn leaves the panel hidden, entering wheat shows it.
// Leaving does not check the crop, so leaving corn hides the wheat panel.
TEST_F(CropAreas, PanelFollowsTheCropOfTheLevel) {
  scene(2);
  enter("CornAREA");
  EXPECT_FALSE(panel());
  enter("WheatAREA");
  EXPECT_TRUE(panel());
  leave("CornAREA");
  EXPECT_FALSE(panel()) << "leaving any area hides the panel";
  // One line for each area entered: corn was also left, yet its count stays 1, so leaving logs no
  // such line.
  EXPECT_EQ(countLog("Area : CornAREA"), 1);
  EXPECT_EQ(countLog("Area : WheatAREA"), 1);
}

TEST_F(CropAreas, CottonAtTwentyThreeAndNothingInTransportLevels) {
  scene(23);
  enter("CottonAREA");
  EXPECT_TRUE(panel());
  leave("WheatAREA");
  EXPECT_FALSE(panel());
  for (int level : {4, 24}) {
    scene(level);
    for (const char* a : {"WheatAREA", "SunflowerAREA", "CornAREA", "RiceAREA", "CottonAREA"}) enter(a);
    EXPECT_FALSE(panel()) << level;
    // The panel is switched on by hand, because only a visible panel can reveal that leaving an
    // area wrongly hides it.
    obj("HUD/FieldPanel").setActive(true);
    for (const char* a : {"WheatAREA", "CottonAREA"}) leave(a);
    EXPECT_TRUE(panel()) << "level " << level << " leaves the panel as it is";
  }
}

class ImplementButtons : public MechFixture {
 protected:
  void scene(const std::string& tag, int effects) {
    json fx = json::array();
    for (int i = 0; i < effects; ++i) fx.push_back(node("Effect" + std::to_string(i), {{"active", false}}));
    json machines = json::array();
    // All four machines get the same tag and the same effects, so a difference between them can
    // only come from the selected vehicle.
    for (int v = 0; v < 4; ++v) machines.push_back(node("Machine" + std::to_string(v), {{"tag", tag}, {"children", fx}}));
    json ctl = {
        {"type", "BtnsController"}, {"btnUp", "Buttons/Up"}, {"btnDown", "Buttons/Down"}, {"machines", "Machines/*"}};
    load(json{node("Machines", {{"children", machines}}),
              node("Buttons", {{"components", {ctl}}, {"children", {node("Up", {{"active", false}}), node("Down")}}})});
    frames(1);
  }
  BtnsController& buttons() { return comp<BtnsController>("Buttons"); }
  std::string state(int machine, int effects) {
    // Packs the buttons and effects into one string: "up-:1110" means the up button is shown, the
    // down button is hidden and the first three of four effects are on.
    std::string s =
        std::string(obj("Buttons/Up").activeSelf() ? "up" : "-") + (obj("Buttons/Down").activeSelf() ? "down" : "-") + ":";
    for (int i = 0; i < effects; ++i)
      s += obj("Machines/Machine" + std::to_string(machine) + "/Effect" + std::to_string(i)).activeSelf() ? "1" : "0";
    return s;
  }
};

TEST_F(ImplementButtons, TwoPressesComeBackAndOnlyTheSelectedTractorsEffectsSwitch) {
  // The selection is stored before the scene loads, and it picks machine 2 from the list. Nine
  // effects are built so that the last one shows where the sprayer's range ends.
  setPref("SelectedVehicle", 2);
  scene("Sprayer", 9);
  EXPECT_EQ(state(2, 9), "-down:000000000");
  rt->callOperation(buttons(), "MachineUpDown", eng::ArgKind::None, 0, "");
  EXPECT_TRUE(buttons().machineDownStatus);
  EXPECT_EQ(state(2, 9), "up-:111111110") << "a sprayer switches effects 0-7";
  // Both buttons are shared, so this prefix matches machine 2's, but an unselected machine's
  // effects stay off.
  EXPECT_EQ(state(1, 9), "up-:000000000");
  rt->callOperation(buttons(), "MachineUpDown", eng::ArgKind::None, 0, "");
  EXPECT_FALSE(buttons().machineDownStatus);
  EXPECT_EQ(state(2, 9), "-down:000000000");
}

TEST_F(ImplementButtons, PloughSwitchesThreeEffectsSeederNone) {
  scene("Plougher", 4);
  rt->callOperation(buttons(), "MachineUpDown", eng::ArgKind::None, 0, "");
  EXPECT_EQ(state(0, 4), "up-:1110");
  // Loading again starts with a raised machine, so this press lowers it just as the first one did
  // and the button state reads the same.
  scene("Seeder", 4);
  rt->callOperation(buttons(), "MachineUpDown", eng::ArgKind::None, 0, "");
  EXPECT_EQ(state(0, 4), "up-:0000") << "a seeder only swaps the buttons";
}

}  // namespace
}  // namespace furrow::test
