// The minimap: whose marker it is ("SelectedVehicle" on its first frame),
// the marker following the tractor's position and heading into the UI's
// draw list, the zone and destination found in the scene and kept on the map.
#include <gtest/gtest.h>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/HeadlessPlatform.h"
#include "tests/support/EngineRuntime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "kits/minimap/Minimap.h"
#include "kits/minimap/MinimapTypes.h"

namespace kit {
namespace {

using eng::Vec2;
using eng::Vec3;
constexpr double kFrame = 1.0 / 60.0;

class MinimapTest : public ::testing::Test {
 protected:
  MinimapTest() {
    ui = &eng::installUi(rt);
    eng::registerPhysicsTypes(rt.types());
    registerMinimapTypes(rt.types());
    for (int i = 0; i < 4; ++i) tractors.emplace_back(&rt.createObject("Tractor" + std::to_string(i)));
  }
  // A 200 x 200 map in the top-right corner (its top-left at 1060, 20).
  Minimap& map(bool follow, float metres = 100) {
    eng::Object& canvas = rt.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    eng::Object& panel = rt.createObject("Map", &canvas);
    auto& r = panel.addComponent<eng::RectTransform>();
    r.anchorMin = r.anchorMax = Vec2(1, 0);
    r.pivot = Vec2(1, 0);
    r.size = Vec2(200, 200);
    r.offset = Vec2(-20, 20);
    panel.addComponent<eng::Image>().color = eng::Vec4(0, 0, 0, 0.5f);
    auto& m = panel.addComponent<Minimap>();
    m.vehicles = tractors;
    m.followPlayer = follow;
    m.size = metres;
    return m;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  }
  // Centre of the draw list's first rect with the icon, in reference units.
  bool iconAt(eng::Icon icon, Vec2& centre, float& rotation, Vec2* size = nullptr) const {
    for (auto& it : ui->drawList().items)
      if (it.kind == eng::DrawItem::Kind::Rect && it.rect.icon == icon) {
        centre = it.rect.pos + it.rect.size * 0.5f;
        rotation = it.rect.rotation;
        if (size) *size = it.rect.size;
        return true;
      }
    return false;
  }
  std::unique_ptr<eng::Runtime> rtp = furrow::test::makeEngineRuntime();
  eng::Runtime& rt = *rtp;
  eng::UiSystem* ui = nullptr;
  std::vector<eng::Ref<eng::Object>> tractors;
};

TEST_F(MinimapTest, PlayerIsTheVehicleAtSelectedVehicleOnTheFirstFrame) {
  for (int v : {0, 2, 3}) {
    SCOPED_TRACE(v);
    rt.prefs().setInt("SelectedVehicle", v);
    auto& m = map(true);
    frames(1);
    EXPECT_EQ(m.player(), tractors[static_cast<size_t>(v)].raw());
    // A later change of the preference does not move the map to another tractor.
    rt.prefs().setInt("SelectedVehicle", (v + 1) % 4);
    frames(2);
    EXPECT_EQ(m.player(), tractors[static_cast<size_t>(v)].raw());
    rt.destroy(m.object().parent() ? *m.object().parent() : m.object());
    frames(1);
  }
}

TEST_F(MinimapTest, NoVehicleAtTheIndexLeavesTheMarkerHiddenAndSaysSo) {
  rt.prefs().setInt("SelectedVehicle", 7);
  auto& m = map(true);
  frames(2);
  EXPECT_EQ(m.player(), nullptr);
  ASSERT_NE(m.playerMarker(), nullptr);
  EXPECT_FALSE(m.playerMarker()->activeSelf());
  Vec2 c;
  float rot;
  EXPECT_FALSE(iconAt(eng::Icon::Heading, c, rot));
  bool said = false;
  for (auto& l : rt.log().all()) said = said || l.rfind("Minimap: no vehicle 7", 0) == 0;
  EXPECT_TRUE(said);
}

TEST_F(MinimapTest, MarkerMovesAndTurnsWithTheTractor) {
  rt.prefs().setInt("SelectedVehicle", 1);
  map(false, 100);  // 2 reference units a metre, centred on the world origin
  frames(2);
  Vec2 c;
  float rot = -1;
  ASSERT_TRUE(iconAt(eng::Icon::Heading, c, rot));
  EXPECT_NEAR(c.x, 1160, 0.01f);  // the map's middle
  EXPECT_NEAR(c.y, 120, 0.01f);
  EXPECT_NEAR(rot, 0, 0.01f);
  // 10 m towards +X (left on the map) and 20 m north (+Z, up), facing +X.
  tractors[1]->setPosition(Vec3(10, 0, 20));
  tractors[1]->setEulerAngles(Vec3(0, 90, 0));
  frames(1);
  ASSERT_TRUE(iconAt(eng::Icon::Heading, c, rot));
  EXPECT_NEAR(c.x, 1160 - 20, 0.01f);
  EXPECT_NEAR(c.y, 120 - 40, 0.01f);
  EXPECT_NEAR(rot, 90, 0.01f);  // counter-clockwise on screen: the arrow points left
  // Beyond the map, the marker waits just inside its edge: its right side on
  // the map's right side (1260), not half outside the frame.
  tractors[1]->setPosition(Vec3(-500, 0, 0));
  frames(1);
  Vec2 size;
  ASSERT_TRUE(iconAt(eng::Icon::Heading, c, rot, &size));
  EXPECT_GT(size.x, 0.0f);
  EXPECT_NEAR(c.x + size.x * 0.5f, 1260, 0.01f);
  EXPECT_NEAR(c.y, 120, 0.01f);
}

TEST_F(MinimapTest, FollowingThePlayerKeepsItCentredAndMovesTheWorld) {
  rt.prefs().setInt("SelectedVehicle", 0);
  eng::Object& dest = rt.createObject("Destination");
  dest.setPosition(Vec3(0, 0, 30));
  auto& m = map(true, 100);
  m.destinationTargets = {"Nowhere", "Destination"};
  frames(2);
  Vec2 p, d;
  float rot;
  ASSERT_TRUE(iconAt(eng::Icon::Heading, p, rot));
  ASSERT_TRUE(iconAt(eng::Icon::Star, d, rot));
  EXPECT_NEAR(p.x, 1160, 0.01f);
  EXPECT_NEAR(d.y, 120 - 60, 0.01f);
  tractors[0]->setPosition(Vec3(0, 0, 20));
  frames(1);
  ASSERT_TRUE(iconAt(eng::Icon::Heading, p, rot));
  ASSERT_TRUE(iconAt(eng::Icon::Star, d, rot));
  EXPECT_NEAR(p.y, 120, 0.01f);
  EXPECT_NEAR(d.y, 120 - 20, 0.01f);
  // The destination goes inactive: its marker goes with it.
  dest.setActive(false);
  frames(1);
  EXPECT_FALSE(iconAt(eng::Icon::Star, d, rot));
}

// A target by name is what a walk of the scene finds, also as the scene
// changes between look-ups: one that appears later, an earlier one in scene
// order, one switched off, destroyed, or moved.
TEST_F(MinimapTest, ATargetByNameFollowsTheSceneBetweenLookUps) {
  rt.prefs().setInt("SelectedVehicle", 0);
  auto& m = map(false);
  m.destinationTargets = {"Goal"};
  const int halfSecond = 31;
  frames(2);
  EXPECT_EQ(m.destination(), nullptr);
  frames(halfSecond);
  EXPECT_EQ(m.destination(), nullptr);  // nothing changed, still none
  eng::Object& late = rt.createObject("Goal");
  frames(halfSecond);
  EXPECT_EQ(m.destination(), &late);
  eng::Object& early = rt.createObject("Goal", tractors[1].raw());  // under an earlier root
  frames(halfSecond);
  EXPECT_EQ(m.destination(), &early);
  early.setActive(false);
  frames(1);
  EXPECT_EQ(m.destination(), &late);
  early.setActive(true);
  late.setParent(tractors[0].raw());  // now before the other
  frames(halfSecond);
  EXPECT_EQ(m.destination(), &late);
  rt.destroy(late);
  frames(halfSecond);
  EXPECT_EQ(m.destination(), &early);
  rt.destroy(early);
  frames(halfSecond);
  EXPECT_EQ(m.destination(), nullptr);
}

// The player on foot: a dot of his own, the map centred on him while he is
// shown and the vehicle's arrow where the vehicle stands; once he is gone
// (aboard) the map follows the vehicle again.
TEST_F(MinimapTest, ThePlayerOnFootHasADotAndTheMapFollowsHimUntilHeIsGone) {
  rt.prefs().setInt("SelectedVehicle", 0);
  eng::Object& farmer = rt.createObject("Farmer");
  farmer.setPosition(Vec3(-10, 0, 5));  // 10 m east and 5 m north of the tractor
  auto& m = map(true, 100);
  m.walkerTargets = {"Farmer"};
  frames(2);
  ASSERT_EQ(m.walker(), &farmer);
  ASSERT_NE(m.walkerMarker(), nullptr);
  ASSERT_TRUE(m.walkerMarker()->activeSelf());
  Vec2 pos, size, p;
  float rot;
  ASSERT_TRUE(ui->rectOf(*m.walkerMarker(), pos, size));
  EXPECT_NEAR(pos.x + size.x / 2, 1160, 0.01f);
  EXPECT_NEAR(pos.y + size.y / 2, 120, 0.01f);
  EXPECT_NEAR(size.x, m.markerSize * 0.6f, 0.01f);
  ASSERT_TRUE(iconAt(eng::Icon::Heading, p, rot));
  EXPECT_NEAR(p.x, 1160 - 20, 0.01f);  // the tractor lies 10 m west: left
  EXPECT_NEAR(p.y, 120 + 10, 0.01f);   // and 5 m south: below
  // Drawn last, over the arrow.
  const auto& items = ui->drawList().items;
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back().rect.icon, eng::Icon::None);
  EXPECT_NEAR(items.back().rect.pos.x + items.back().rect.size.x / 2, 1160, 0.01f);
  farmer.setActive(false);  // aboard
  frames(1);
  EXPECT_FALSE(m.walkerMarker()->activeSelf());
  ASSERT_TRUE(iconAt(eng::Icon::Heading, p, rot));
  EXPECT_NEAR(p.x, 1160, 0.01f);
  EXPECT_NEAR(p.y, 120, 0.01f);
}

TEST_F(MinimapTest, ZoneFromItsBoxColliderCutToTheMap) {
  rt.prefs().setInt("SelectedVehicle", 0);
  eng::Object& inactiveField = rt.createObject("OldField");
  inactiveField.setTag("field");
  inactiveField.setActive(false);
  eng::Object& field = rt.createObject("Field");
  field.setTag("field");
  field.setPosition(Vec3(-40, 0, 0));
  field.setLocalScale(Vec3(2, 1, 1));
  auto& box = field.addComponent<eng::BoxCollider>();
  box.isTrigger = true;
  box.size = Vec3(10, 1, 20);  // 20 m x 20 m once scaled
  auto& m = map(false, 100);
  m.zoneTargets = {"@Manager", "tag:field"};
  frames(2);
  ASSERT_EQ(m.zone(), &field);
  ASSERT_NE(m.zoneMarker(), nullptr);
  ASSERT_TRUE(m.zoneMarker()->activeSelf());
  Vec2 pos, size;
  ASSERT_TRUE(ui->rectOf(*m.zoneMarker(), pos, size));
  EXPECT_NEAR(size.x, 40, 0.01f);
  EXPECT_NEAR(size.y, 40, 0.01f);
  EXPECT_NEAR(pos.x + size.x / 2, 1160 + 80, 0.01f);  // -X is right on the map
  // Half of the field beyond the right edge: only the part on the map is drawn.
  field.setPosition(Vec3(-50, 0, 0));
  frames(1);
  ASSERT_TRUE(ui->rectOf(*m.zoneMarker(), pos, size));
  EXPECT_NEAR(size.x, 20, 0.01f);
  EXPECT_NEAR(pos.x + size.x, 1260, 0.01f);
  // Entirely off the map: hidden.
  field.setPosition(Vec3(-200, 0, 0));
  frames(1);
  EXPECT_FALSE(m.zoneMarker()->activeSelf());
}

}  // namespace
}  // namespace kit
