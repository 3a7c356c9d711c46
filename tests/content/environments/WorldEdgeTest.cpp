// The world's edge: from every level's start, the tractor driven flat out in
// each direction for a minute stays on the ground and inside the fence round
// the world; nothing it meets lets it through or under.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "kits/vehicle/VehicleInput.h"
#include "tests/game/support/PlayScript.h"
#include "tests/support/SceneHelpers.h"

namespace furrow::test {
namespace {

TEST(WorldEdge, FlatOutFromEveryStartTheTractorStaysOnTheGroundInsideTheFence) {
  // The fence runs this far each way from the middle (the environments' generator).
  const float offroadEdge = 178, cityEdge = 192;
  for (int level = 0; level < 25; ++level) {
    PlayScript p(PlayScript::emptyLevels());
    p.loadGamePlay(level, 0);
    p.board();
    p.pressOk();
    const float edge = level >= 15 ? cityEdge : offroadEdge;
    char name[8];
    std::snprintf(name, sizeof name, "%02d", level);
    eng::Object& start = objectAt(p.rt(), std::string("TractorPositions/TractorStart") + name);
    eng::Object& tractor = objectAt(p.rt(), "Tractors/Tractor0");
    auto* body = tractor.getComponent<eng::Rigidbody>();
    ASSERT_NE(body, nullptr);
    for (float heading : {0.0f, 90.0f, 180.0f, 270.0f, 45.0f}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", heading " + std::to_string(static_cast<int>(heading)));
      p.rt().setTimeScale(1);
      tractor.setPosition(start.position() + eng::Vec3(0, 0.3f, 0));
      tractor.setRotation(eng::Quat(glm::radians(eng::Vec3(0, heading, 0))));
      body->setVelocity(eng::Vec3(0));
      body->setAngularVelocity(eng::Vec3(0));
      kit::VehicleInput::setGear(1);
      kit::VehicleInput::hold({1, 0, 0});
      float lowest = 1e9f, farthest = 0;
      for (int s = 0; s < 60; ++s) {
        p.seconds(1);
        eng::Vec3 at = tractor.position();
        lowest = std::min(lowest, at.y);
        farthest = std::max({farthest, std::abs(at.x), std::abs(at.z)});
      }
      kit::VehicleInput::releaseHold();
      EXPECT_GT(lowest, -1.0f) << "fell below the ground";
      EXPECT_LT(tractor.position().y, 3.0f) << "is not on the ground";
      EXPECT_LT(farthest, edge) << "got past the world's edge";
    }
  }
}

}  // namespace
}  // namespace furrow::test
