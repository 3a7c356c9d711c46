// Contact notifications: trigger enter/stay/exit and collision enter on both
// sides, colliders that leave the world, compound bodies, ray filtering.
#include "tests/engine/physics/PhysicsFixture.h"

namespace eng {
namespace {

class PhysicsContactTest : public PhysicsFixture {
 protected:
  // A kinematic capsule that the test walks along +X through a static trigger at the origin.
  void scene() {
    zone = &box("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2), 0, true);
    zoneLog = &zone->addComponent<ContactRecorder>();
    walker = &rt.createObject("Walker");
    walker->setPosition(Vec3(-3, 1, 0));
    walkerBody = &walker->addComponent<Rigidbody>();
    walkerBody->isKinematic = true;
    auto& cap = walker->addComponent<CapsuleCollider>();
    cap.radius = 0.3f;
    cap.height = 1.6f;
    walkerLog = &walker->addComponent<ContactRecorder>();
  }
  void walkTo(float x, int steps) {
    float x0 = walker->position().x;
    for (int i = 1; i <= steps; ++i) {
      walker->setPosition(Vec3(x0 + (x - x0) * i / steps, 1, 0));
      frames(1);
    }
  }
  Object* zone = nullptr;
  Object* walker = nullptr;
  Rigidbody* walkerBody = nullptr;
  ContactRecorder* zoneLog = nullptr;
  ContactRecorder* walkerLog = nullptr;
};

TEST_F(PhysicsContactTest, TriggerEnterStayExitOnBothSides) {
  scene();
  walkTo(-3, 5);
  EXPECT_TRUE(zoneLog->events.empty());
  walkTo(3, 60);  // through the zone and out
  frames(3);
  for (auto* log : {zoneLog, walkerLog}) {
    const std::string other = log == zoneLog ? "Walker" : "Zone";
    EXPECT_EQ(log->count("enter " + other), 1);
    EXPECT_EQ(log->count("exit " + other), 1);
    EXPECT_GT(log->count("stay " + other), 10);
    EXPECT_FALSE(log->has("hit"));
    // Enter first, then stays, exit last; a stay comes with the entering step.
    ASSERT_GE(log->events.size(), 3u);
    EXPECT_EQ(log->events.front(), "enter " + other);
    EXPECT_EQ(log->events[1], "stay " + other);
    EXPECT_EQ(log->events.back(), "exit " + other);
  }
  // Stays are sent on every step while inside: equal counts on both sides.
  EXPECT_EQ(zoneLog->count("stay Walker"), walkerLog->count("stay Zone"));
}

TEST_F(PhysicsContactTest, StayingStillInsideKeepsSendingStay) {
  scene();
  walkTo(0, 10);
  int before = zoneLog->count("stay Walker");
  frames(30);
  EXPECT_EQ(zoneLog->count("stay Walker"), before + 30);
  EXPECT_EQ(zoneLog->count("enter Walker"), 1);
  EXPECT_EQ(zoneLog->count("exit Walker"), 0);
}

TEST_F(PhysicsContactTest, DisabledColliderGetsNoContactsUntilEnabledAgain) {
  scene();
  auto* zoneCollider = zone->getComponent<BoxCollider>();
  zoneCollider->setEnabled(false);
  walkTo(0, 10);
  frames(10);
  EXPECT_TRUE(zoneLog->events.empty());
  EXPECT_TRUE(walkerLog->events.empty());
  EXPECT_EQ(physics->stats().triggers, 0);
  zoneCollider->setEnabled(true);
  frames(2);
  EXPECT_EQ(zoneLog->count("enter Walker"), 1);
  EXPECT_EQ(walkerLog->count("enter Zone"), 1);
}

TEST_F(PhysicsContactTest, LeavingTheWorldInsideATriggerSendsExitAtOnce) {
  for (const char* how : {"deactivate", "destroy", "disable collider"}) {
    SCOPED_TRACE(how);
    while (!rt.roots().empty()) rt.destroy(*rt.roots().front());
    frames(1);
    scene();
    walkTo(0, 10);
    ASSERT_EQ(zoneLog->count("enter Walker"), 1);
    std::string h = how;
    if (h == "deactivate") walker->setActive(false);
    else if (h == "destroy") rt.destroy(*walker);
    else walker->getComponent<CapsuleCollider>()->setEnabled(false);
    // Before any further step.
    EXPECT_EQ(zoneLog->count("exit Walker"), 1);
    int stays = zoneLog->count("stay Walker");
    frames(5);
    EXPECT_EQ(zoneLog->count("exit Walker"), 1);
    EXPECT_EQ(zoneLog->count("stay Walker"), stays);
  }
}

TEST_F(PhysicsContactTest, ReactivatedObjectEntersAgain) {
  scene();
  walkTo(0, 10);
  walker->setActive(false);
  frames(3);
  walker->setActive(true);
  frames(2);
  EXPECT_EQ(zoneLog->count("enter Walker"), 2);
  EXPECT_EQ(zoneLog->count("exit Walker"), 1);
}

TEST_F(PhysicsContactTest, CollisionEnterOnceOnBothSides) {
  Object& g = ground();
  auto& groundLog = g.addComponent<ContactRecorder>();
  Object& crate = box("Crate", Vec3(0, 2, 0), Vec3(0.5f, 0.5f, 0.5f), 20);
  auto& crateLog = crate.addComponent<ContactRecorder>();
  frames(120);  // falls and comes to rest
  EXPECT_EQ(groundLog.count("hit Crate"), 1);
  EXPECT_EQ(crateLog.count("hit Ground"), 1);
  EXPECT_FALSE(groundLog.has("enter"));
  EXPECT_NEAR(crate.position().y, 0.25f, 0.03f);
}

TEST_F(PhysicsContactTest, ChildColliderReportsToItsOwnObjectAndToTheBodyObject) {
  Object& g = ground();
  auto& groundLog = g.addComponent<ContactRecorder>();
  Object& cart = rt.createObject("Cart");
  cart.setPosition(Vec3(0, 1, 0));
  cart.addComponent<Rigidbody>().mass = 50;
  auto& cartLog = cart.addComponent<ContactRecorder>();
  Object& wheel = rt.createObject("Wheel", &cart);
  wheel.setLocalPosition(Vec3(0, -0.3f, 0));
  wheel.addComponent<SphereCollider>().radius = 0.3f;
  auto& wheelLog = wheel.addComponent<ContactRecorder>();
  // A trigger carried by the cart, above the ground.
  Object& sensor = rt.createObject("Sensor", &cart);
  sensor.setLocalPosition(Vec3(0, 1.5f, 0));
  auto& sensorBox = sensor.addComponent<BoxCollider>();
  sensorBox.isTrigger = true;
  sensorBox.size = Vec3(0.5f, 0.5f, 0.5f);
  Object& gate = box("Gate", Vec3(0, 3.5f, 0), Vec3(1, 0.2f, 1), 0, true);
  auto& gateLog = gate.addComponent<ContactRecorder>();
  frames(120);
  EXPECT_EQ(wheelLog.count("hit Ground"), 1);
  EXPECT_EQ(cartLog.count("hit Ground"), 1);
  EXPECT_EQ(groundLog.count("hit Wheel"), 1);
  EXPECT_EQ(groundLog.events.size(), 1u);  // the sensor trigger is not a collision
  // The cart rests on its wheel; its sensor (2.1 m up) stays below the gate.
  EXPECT_NEAR(cart.position().y, 0.6f, 0.05f);
  EXPECT_TRUE(gateLog.events.empty());
  // Lift the cart into the gate: the trigger carried by the body reports to both objects.
  cart.getComponent<Rigidbody>()->setKinematic(true);
  cart.setPosition(Vec3(0, 2.0f, 0));
  frames(2);
  EXPECT_EQ(gateLog.count("enter Sensor"), 1);
  EXPECT_EQ(cartLog.count("enter Gate"), 1);
  EXPECT_EQ(sensor.getComponent<BoxCollider>()->attachedRigidbody(), cart.getComponent<Rigidbody>());
}

TEST_F(PhysicsContactTest, RaysPassThroughTriggersUnlessAsked) {
  ground();
  box("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2), 0, true);
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, &hit));
  EXPECT_EQ(hit.object->name, "Ground");
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  ASSERT_TRUE(physics->raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, &hit, nullptr, true));
  EXPECT_EQ(hit.object->name, "Zone");
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
  EXPECT_FALSE(physics->raycast(Vec3(0, 5, 0), Vec3(0, 1, 0), 10, &hit));
  EXPECT_FALSE(physics->raycast(Vec3(0, 5, 0), Vec3(0, 0, 0), 10, &hit));  // no direction
}

TEST_F(PhysicsContactTest, MovedStaticTriggerFindsWhatItMovedOnto) {
  scene();
  walker->setPosition(Vec3(10, 1, 0));
  frames(3);
  EXPECT_TRUE(zoneLog->events.empty());
  zone->setPosition(Vec3(10, 1, 0));  // game code moves the zone onto the walker
  frames(2);
  EXPECT_EQ(zoneLog->count("enter Walker"), 1);
  // Growing it through its field works too (edits between steps are noticed).
  zone->setPosition(Vec3(0, 1, 0));
  frames(2);
  EXPECT_EQ(zoneLog->count("exit Walker"), 1);
  zone->getComponent<BoxCollider>()->size = Vec3(30, 2, 2);
  frames(2);
  EXPECT_EQ(zoneLog->count("enter Walker"), 2);
}

}  // namespace
}  // namespace eng
