// A headless runtime with the physics system, and helpers to build small scenes.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HeadlessPlatform.h"
#include "tests/support/EngineRuntime.h"

namespace eng {

// Writes every contact notification its object receives as "enter NAME",
// "stay NAME", "exit NAME", "hit NAME".
class ContactRecorder : public Component {
 public:
  // Kept in order of arrival and not emptied between frames, so a count taken late in a test is a
  // total since the recorder was added.
  std::vector<std::string> events;
  void onTriggerEnter(Object& o) override { events.push_back("enter " + o.name); }
  void onTriggerStay(Object& o) override { events.push_back("stay " + o.name); }
  void onTriggerExit(Object& o) override { events.push_back("exit " + o.name); }
  void onCollisionEnter(Object& o) override { events.push_back("hit " + o.name); }
  // Compares the whole string: "enter Walker" does not count "enter Walker2".
  int count(const std::string& e) const {
    int n = 0;
    for (auto& x : events) n += x == e;
    return n;
  }
  // rfind with position 0 can match only at the start, so "hit" finds "hit Ground" but not "enter
  // hit".
  bool has(const std::string& prefix) const {
    for (auto& x : events)
      if (x.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  // One frame of this length runs one physics step; tests rely on it when they expect frames(30)
  // to add exactly 30 stays.
  static constexpr double kStep = 1.0 / 60.0;
  PhysicsFixture() {
    registerPhysicsTypes(rt.types());
    addPhysicsConsoleCommands(rt.console());
    // The runtime owns the system; this pointer is borrowed and valid only while rtp lives.
    physics = &rt.addSystem(std::make_unique<PhysicsSystem>());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kStep);
  }
  // y is the height of the top face: the slab is 1 thick, so y = 0 puts its centre at -0.5.
  Object& ground(float y = 0) {
    Object& g = rt.createObject("Ground");
    g.setPosition(Vec3(0, y - 0.5f, 0));
    g.addComponent<BoxCollider>().size = Vec3(200, 1, 200);
    return g;
  }
  // Component fields are set while the object is inactive, then it goes live.
  template <class T>
  T& add(Object& o) {
    return o.addComponent<T>();
  }
  Object& box(const std::string& name, Vec3 pos, Vec3 size, float mass, bool trigger = false, Object* parent = nullptr) {
    Object& o = rt.createObject(name, parent);
    o.setActive(false);
    o.setPosition(pos);
    // A mass of 0 adds no Rigidbody, which leaves a static collider.
    if (mass > 0) o.addComponent<Rigidbody>().mass = mass;
    auto& c = o.addComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    o.setActive(true);
    return o;
  }
  // Must stay declared before rt, which binds to *rtp as members initialise in declaration order.
  std::unique_ptr<Runtime> rtp = furrow::test::makeEngineRuntime();
  Runtime& rt = *rtp;
  PhysicsSystem* physics = nullptr;
};

}  // namespace eng
