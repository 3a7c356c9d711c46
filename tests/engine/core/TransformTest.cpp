// Transforms: local and world frames through parents, the Euler convention
// (degrees, R = Ry * Rx * Rz, forward +Z, right -X) and lookAt.
#include <glm/gtx/string_cast.hpp>

#include "CoreFixture.h"

namespace coretest {
namespace {

using eng::Quat;
using eng::Vec3;

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << glm::to_string(a) << " != " << glm::to_string(b);
}
// Same rotation (q and -q are the same).
::testing::AssertionResult sameRotation(const Quat& a, const Quat& b) {
  if (std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << glm::to_string(a) << " != " << glm::to_string(b);
}

class TransformTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    start();
  }
};

TEST_F(TransformTest, AxesAndHeading) {
  eng::Object& o = rt->createObject("O");
  EXPECT_TRUE(near(o.forward(), {0, 0, 1}));
  EXPECT_TRUE(near(o.up(), {0, 1, 0}));
  EXPECT_TRUE(near(o.right(), {-1, 0, 0}));
  // A positive heading turns +Z towards +X; the right-hand side follows.
  o.setEulerAngles({0, 90, 0});
  EXPECT_TRUE(near(o.forward(), {1, 0, 0}));
  EXPECT_TRUE(near(o.right(), {0, 0, 1}));
  o.setEulerAngles({0, 30, 0});
  EXPECT_GT(o.forward().x, 0);
  EXPECT_NEAR(o.forward().x, 0.5f, 1e-5f);
  // A positive pitch (x) turns the nose down: +Z towards -Y.
  o.setEulerAngles({90, 0, 0});
  EXPECT_TRUE(near(o.forward(), {0, -1, 0}));
  // A positive roll (z) turns +Y towards -X.
  o.setEulerAngles({0, 0, 90});
  EXPECT_TRUE(near(o.up(), {-1, 0, 0}));
}

TEST_F(TransformTest, EulerIsYThenXThenZAndRoundTrips) {
  const Vec3 cases[] = {{0, 0, 0},      {10, 20, 30}, {-30, 200, 15}, {45, -90, 170}, {80, 359, 1},
                        {-80, 45, -45}, {0, 720, 0},  {89.5f, 10, 0}, {90, 30, 0},    {-90, 0, 60}};
  for (const Vec3& e : cases) {
    SCOPED_TRACE(glm::to_string(e));
    Vec3 r = glm::radians(e);
    Quat byHand =
        glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) * glm::angleAxis(r.z, Vec3(0, 0, 1));
    Quat q = eng::quatFromEuler(e);
    EXPECT_TRUE(sameRotation(q, byHand));
    Vec3 back = eng::eulerFromQuat(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_TRUE(sameRotation(eng::quatFromEuler(back), q));
    if (std::fabs(e.x) < 89) {  // away from the gimbal lock the angles themselves come back
      for (int i = 0; i < 3; ++i) {
        float d = std::fmod(std::fabs(back[i] - e[i]), 360.0f);
        EXPECT_LT(std::min(d, 360.0f - d), 1e-2f) << "axis " << i;
      }
    }
  }
}

TEST_F(TransformTest, WorldAndLocalThroughParents) {
  eng::Object& p = rt->createObject("P");
  eng::Object& c = rt->createObject("C", &p);
  p.setLocalPosition({10, 0, 0});
  p.setLocalEulerAngles({0, 90, 0});
  p.setLocalScale({2, 2, 2});
  c.setLocalPosition({1, 0, 0});
  c.setLocalEulerAngles({0, 90, 0});
  // The parent's +X is world -Z; scaled by 2.
  EXPECT_TRUE(near(c.position(), {10, 0, -2}));
  EXPECT_TRUE(near(c.forward(), {0, 0, -1}));  // two quarter turns
  EXPECT_TRUE(near(c.eulerAngles(), {0, 180, 0}));
  EXPECT_TRUE(near(p.transformPoint({0, 0, 1}), {12, 0, 0}));
  EXPECT_TRUE(near(p.inverseTransformPoint({12, 0, 0}), {0, 0, 1}));

  // World setters land in local terms.
  c.setPosition({10, 4, 0});
  EXPECT_TRUE(near(c.localPosition(), {0, 2, 0}));
  c.setEulerAngles({0, 0, 0});
  EXPECT_TRUE(near(c.localEulerAngles(), {0, 270, 0}));
  EXPECT_TRUE(near(c.forward(), {0, 0, 1}));

  // Re-parenting keeps the world pose unless asked not to.
  Vec3 wp = c.position();
  c.setParent(nullptr);
  EXPECT_TRUE(near(c.position(), wp));
  EXPECT_TRUE(near(c.forward(), {0, 0, 1}));
  c.setParent(&p, false);
  EXPECT_TRUE(near(c.localPosition(), wp));
  EXPECT_THROW(p.setParent(&c), eng::MissingObject);  // not inside its own children
  uint32_t v = p.poseVersion();
  p.setLocalPosition({0, 0, 0});
  EXPECT_GT(p.poseVersion(), v);
}

TEST_F(TransformTest, LookAtPointsForwardAndKeepsWorldUp) {
  eng::Object& o = rt->createObject("O");
  o.setPosition({1, 1, 1});
  const Vec3 targets[] = {{4, 5, 5}, {1, 1, -9}, {-3, 0, 1}, {1, 1.5f, 1.0001f}};
  for (const Vec3& t : targets) {
    SCOPED_TRACE(glm::to_string(t));
    o.lookAt(t);
    EXPECT_TRUE(near(o.forward(), glm::normalize(t - o.position())));
    EXPECT_NEAR(o.right().y, 0.0f, 1e-4f);  // no roll
    EXPECT_GT(o.up().y, 0.0f);
  }
  // Straight up: still a valid rotation pointing there.
  o.lookAt({1, 9, 1});
  EXPECT_TRUE(near(o.forward(), {0, 1, 0}));
  // Inside a turned parent the world direction is what counts.
  eng::Object& p = rt->createObject("P");
  p.setEulerAngles({0, 45, 20});
  eng::Object& c = rt->createObject("C", &p);
  c.lookAt({0, 0, 10});
  EXPECT_TRUE(near(c.forward(), {0, 0, 1}));
  EXPECT_NEAR(c.right().y, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace coretest
