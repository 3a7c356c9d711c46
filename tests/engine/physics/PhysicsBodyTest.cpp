// Bodies: the kinematic switch, poses written back and taken from objects,
// joints, and the console commands.
#include "engine/core/Console.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace eng {
namespace {

using PhysicsBodyTest = PhysicsFixture;

TEST_F(PhysicsBodyTest, KinematicSwitchHoldsAMovingBodyExactlyAndReleasesIt) {
  ground();
  Object& crate = box("Crate", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), 100);
  auto* rb = crate.getComponent<Rigidbody>();
  frames(30);
  rb->setVelocity(Vec3(5, 0, 0));  // sliding along the ground
  frames(10);
  ASSERT_GT(rb->velocity().x, 1.0f);
  rb->setKinematic(true);
  Vec3 held = crate.position();
  Quat heldRot = crate.rotation();
  EXPECT_EQ(rb->velocity(), Vec3(0, 0, 0));
  frames(60);
  EXPECT_EQ(crate.position(), held);  // exactly: not a step further
  EXPECT_EQ(crate.rotation(), heldRot);
  rb->setVelocity(Vec3(9, 0, 0));  // ignored while held
  frames(5);
  EXPECT_EQ(crate.position(), held);
  rb->setKinematic(false);
  EXPECT_EQ(rb->velocity(), Vec3(0, 0, 0));  // released at rest
  rb->setVelocity(Vec3(0, 4, 0));
  frames(10);
  EXPECT_GT(crate.position().y, held.y + 0.5f);  // simulated again
}

TEST_F(PhysicsBodyTest, KinematicFieldSetFromTheConsoleTakesEffectAtTheNextStep) {
  Object& crate = box("Crate", Vec3(0, 10, 0), Vec3(1, 1, 1), 10);
  frames(10);
  EXPECT_EQ(rt.console().run("set Crate Rigidbody.isKinematic true"), "ok\n");
  frames(1);
  float y = crate.position().y;
  frames(20);
  EXPECT_EQ(crate.position().y, y);
}

TEST_F(PhysicsBodyTest, HeldBodyFollowsItsObjectAndPushesOthers) {
  ground();
  Object& pusher = box("Pusher", Vec3(-3, 0.5f, 0), Vec3(1, 1, 1), 500);
  pusher.getComponent<Rigidbody>()->setKinematic(true);
  Object& crate = box("Crate", Vec3(0, 0.25f, 0), Vec3(0.5f, 0.5f, 0.5f), 5);
  for (int i = 0; i < 90; ++i) {
    pusher.setPosition(pusher.position() + Vec3(0.05f, 0, 0));
    frames(1);
  }
  EXPECT_NEAR(pusher.position().x, 1.5f, 1e-4f);
  EXPECT_GT(crate.position().x, 1.5f);  // pushed ahead
}

TEST_F(PhysicsBodyTest, GameCodeTeleportsADynamicBodyAndItsChildrenComeAlong) {
  ground();
  Object& crate = box("Crate", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), 10);
  Object& lid = rt.createObject("Lid", &crate);
  lid.setLocalPosition(Vec3(0, 0.6f, 0));
  lid.addComponent<BoxCollider>().size = Vec3(1, 0.2f, 1);
  frames(30);
  crate.setPosition(Vec3(20, 0.6f, 5));  // like the console's move command
  frames(30);
  EXPECT_NEAR(crate.position().x, 20, 0.05f);
  EXPECT_NEAR(crate.position().z, 5, 0.05f);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast(Vec3(20, 5, 5), Vec3(0, -1, 0), 10, &hit));
  EXPECT_EQ(hit.object, &lid);
  EXPECT_EQ(hit.body, crate.getComponent<Rigidbody>());
  EXPECT_NEAR(hit.point.y, 1.2f, 0.06f);
}

TEST_F(PhysicsBodyTest, NestedDynamicBodyKeepsItsWorldPose) {
  // A trolley body hanging below a tractor object, both simulated.
  ground();
  Object& tractor = box("Tractor", Vec3(0, 0.5f, 0), Vec3(1, 1, 2), 100);
  Object& trolley = box("Trolley", Vec3(0, 0.5f, -4), Vec3(1, 1, 2), 50, false, &tractor);
  trolley.setPosition(Vec3(0, 0.5f, -4));
  frames(20);
  tractor.getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 3));
  frames(30);
  EXPECT_GT(tractor.position().z, 0.5f);
  EXPECT_NEAR(trolley.position().z, -4, 0.05f);  // the parent's motion did not drag it along
}

TEST_F(PhysicsBodyTest, HeldChildBodyRidesAlongUntilReleased) {
  // A trolley kept kinematic below its tractor until it is hitched.
  ground();
  Object& tractor = box("Tractor", Vec3(0, 0.5f, 0), Vec3(1, 1, 2), 100);
  Object& trolley = box("Trolley", Vec3(0, 0.5f, -3), Vec3(1, 1, 2), 50, false, &tractor);
  auto* trb = trolley.getComponent<Rigidbody>();
  trb->setKinematic(true);
  trolley.setLocalPosition(Vec3(0, 0, -3));
  frames(10);
  tractor.getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 4));
  frames(30);
  EXPECT_GT(tractor.position().z, 1.0f);
  EXPECT_NEAR(trolley.localPosition().z, -3.0f, 1e-4f);
  RaycastHit hit;  // its collider went along too
  ASSERT_TRUE(physics->raycast(trolley.position() + Vec3(0, 5, 0), Vec3(0, -1, 0), 10, &hit));
  EXPECT_EQ(hit.object, &trolley);
  trb->setKinematic(false);
  float z = trolley.position().z;
  frames(30);
  EXPECT_NEAR(trolley.position().z, z, 0.05f);  // released at rest: no longer carried
}

TEST_F(PhysicsBodyTest, BallJointKeepsABodyAtItsAnchor) {
  Object& post = box("Post", Vec3(0, 5, 0), Vec3(0.2f, 0.2f, 0.2f), 1);
  post.getComponent<Rigidbody>()->setKinematic(true);
  Object& bob = box("Bob", Vec3(2, 5, 0), Vec3(0.4f, 0.4f, 0.4f), 10);
  auto& joint = bob.addComponent<BallJoint>();
  joint.connectedBody = post.getComponent<Rigidbody>();
  joint.anchor = Vec3(-2, 0, 0);  // at the post
  float lowest = 10, stretch = 0;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    lowest = std::min(lowest, bob.position().y);
    stretch = std::max(stretch, std::abs(glm::length(bob.position() - post.position()) - 2.0f));
  }
  EXPECT_TRUE(joint.inWorld());
  EXPECT_LT(stretch, 0.08f);  // m, at the bottom of the swing
  EXPECT_LT(lowest, 3.2f);    // swung down through the bottom
  joint.setEnabled(false);
  EXPECT_FALSE(joint.inWorld());
  float y = bob.position().y;
  frames(60);
  EXPECT_LT(bob.position().y, y - 4.0f);  // falls freely once the joint is off
}

TEST_F(PhysicsBodyTest, HingeJoinedToTheWorldTurnsAboutItsAxisOnly) {
  // A bar hinged at its left end about Z swings down in the XY plane.
  Object& bar = box("Bar", Vec3(0.5f, 5, 0), Vec3(1, 0.1f, 0.1f), 10);
  auto& hinge = bar.addComponent<HingeJoint>();
  hinge.anchor = Vec3(-0.5f, 0, 0);
  hinge.axis = Vec3(0, 0, 1);
  bar.getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 3));  // pushed along the axis: the hinge refuses
  float lowest = 10;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    lowest = std::min(lowest, bar.position().y);
    ASSERT_NEAR(glm::length(bar.position() - Vec3(0, 5, 0)), 0.5f, 0.02f) << "step " << i;
    ASSERT_NEAR(bar.position().z, 0.0f, 0.02f) << "step " << i;
  }
  EXPECT_LT(lowest, 4.6f);
}

TEST_F(PhysicsBodyTest, ConsoleReportsCountsAndVelocity) {
  ground();
  box("Zone", Vec3(5, 1, 0), Vec3(2, 2, 2), 0, true);
  Object& crate = box("Crate", Vec3(0, 0.5f, 0), Vec3(1, 1, 1), 10);
  frames(2);
  crate.getComponent<Rigidbody>()->setVelocity(Vec3(3, 0, 4));
  std::string out = rt.console().run("physics");
  EXPECT_NE(out.find("bodies 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("colliders 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("triggers 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("step us "), std::string::npos) << out;
  out = rt.console().run("velocity Crate");
  EXPECT_NE(out.find("velocity 3 0 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("speed 5 m/s 18 km/h\n"), std::string::npos) << out;
  EXPECT_NE(rt.console().run("velocity Zone").find("error: "), std::string::npos);
  EXPECT_NE(rt.console().run("velocity Nowhere").find("error: "), std::string::npos);
  EXPECT_NE(rt.console().run("velocity").find("error: "), std::string::npos);
}

}  // namespace
}  // namespace eng
