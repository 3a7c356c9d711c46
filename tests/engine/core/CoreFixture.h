// A headless runtime over a temporary content folder, with a few tiny
// components registered under test names; shared by the core tests.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Codec.h"
#include "engine/core/Console.h"
#include "engine/core/Content.h"
#include "engine/core/Event.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/HeadlessPlatform.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/TempDir.h"
#include "tests/support/SceneHelpers.h"

namespace coretest {

// Writes every lifecycle call to the log as "rec <label> <hook>".
class Recorder : public eng::Component {
 public:
  std::string label;  // defaults to the object's name
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void onDestroy() override { note("destroy"); }
  void note(const char* hook) { rt().log().write("rec " + (label.empty() ? object().name : label) + " " + hook); }
};

// Fields of every kind and operations of every argument kind.
class Counter : public eng::Component {
 public:
  int count = 0;
  float speed = 0;  // metres per second
  bool flag = false;
  std::string title;
  eng::Vec3 offset{0, 0, 0};  // metres
  eng::Ref<eng::Object> target;
  eng::Ref<Counter> peer;
  std::vector<eng::Ref<eng::Object>> items;
  eng::EventList onFire;
  std::string lastText;

  void Bump() { ++count; }
  void Add(int n) { count += n; }
  void Say(std::string s) { lastText = s; }
  void Fire() { onFire.invoke(rt()); }
  // Counts, then touches the target: with a dead target the count stays done.
  void Poke() {
    ++count;
    target->name += "!";
  }
  void PokeChild() {
    ++count;
    object().child(5).name += "!";
  }
};

// Counts its every-frame and physics-step calls.
class Ticker : public eng::Component {
 public:
  int updates = 0, fixed = 0, late = 0, starts = 0;
  bool faultEveryFrame = false;
  eng::Ref<eng::Object> missing;
  void start() override { ++starts; }
  void update() override {
    ++updates;
    if (faultEveryFrame) missing->name = "x";
  }
  void fixedUpdate() override { ++fixed; }
  void lateUpdate() override { ++late; }
};

// Starts routines on request; steps counts their resumptions.
class Stepper : public eng::Component {
 public:
  int steps = 0;
  static eng::Routine everyFrame(Stepper* self) {
    for (;;) {
      ++self->steps;
      co_await eng::waitNextFrame();
    }
  }
  static eng::Routine everySeconds(Stepper* self, double s, bool real) {
    for (;;) {
      ++self->steps;
      co_await (real ? eng::waitRealSeconds(s) : eng::waitSeconds(s));
    }
  }
  static eng::Routine faulting(Stepper* self, eng::Ref<eng::Object> gone) {
    ++self->steps;
    co_await eng::waitNextFrame();
    ++self->steps;
    gone->name = "x";
    ++self->steps;  // never reached
  }
};

// Counts the physics steps the runtime asks of its systems.
class StepCounter : public eng::System {
 public:
  int steps = 0;
  double lastDt = 0;
  void fixedStep(eng::Runtime&, double dt) override {
    ++steps;
    lastDt = dt;
  }
};

inline void registerTestTypes(eng::TypeRegistry& t) {
  t.add<Recorder>("Recorder").field("label", &Recorder::label);
  t.add<Counter>("Counter")
      .field("count", &Counter::count)
      .field("speed", &Counter::speed)
      .field("flag", &Counter::flag)
      .field("title", &Counter::title)
      .field("offset", &Counter::offset)
      .field("target", &Counter::target)
      .field("peer", &Counter::peer)
      .field("items", &Counter::items)
      .field("onFire", &Counter::onFire)
      .op("Bump", &Counter::Bump)
      .op("Add", &Counter::Add)
      .op("Say", &Counter::Say)
      .op("Fire", &Counter::Fire)
      .op("Poke", &Counter::Poke)
      .op("PokeChild", &Counter::PokeChild);
  t.add<Ticker>("Ticker").field("faultEveryFrame", &Ticker::faultEveryFrame);
  t.add<Stepper>("Stepper").field("steps", &Stepper::steps);
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<furrow::test::TempDir>("core");
    dir = temp_->path();
  }
  void TearDown() override {
    rt.reset();
    temp_.reset();
  }

  // Writes a file below the content folder.
  void write(const std::string& rel, const std::string& text) {
    auto p = std::filesystem::path(dir) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  // A scene file holding the given JSON array of object nodes.
  void scene(const std::string& name, const std::string& objects) {
    write("scenes/" + name + ".json", "{\"objects\": " + objects + "}");
  }
  // The runtime over the content folder written so far (the build order is
  // read when it starts).
  eng::Runtime& start() {
    rt = furrow::test::makeEngineRuntime(dir);
    registerTestTypes(rt->types());
    return *rt;
  }
  eng::Runtime& startWith(const std::string& objects) {
    scene("Test", objects);
    start();
    std::string err = rt->loadSceneNow("Test");
    EXPECT_EQ(err, "");
    return *rt;
  }
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) rt->frame(dt);
  }
  eng::Object& at(const std::string& path) { return furrow::test::objectAt(*rt, path); }
  template <class T>
  T& comp(const std::string& path) {
    return furrow::test::componentAt<T>(*rt, path);
  }
  // Lifecycle lines written by Recorders since the last call.
  std::vector<std::string> journal() {
    std::vector<std::string> out;
    for (auto& l : rt->log().takeNew())
      if (l.rfind("rec ", 0) == 0) out.push_back(l.substr(4));
    return out;
  }
  // Log lines that are not lifecycle records, since the last call.
  std::vector<std::string> faults() {
    std::vector<std::string> out;
    for (auto& l : rt->log().takeNew())
      if (l.rfind("rec ", 0) != 0) out.push_back(l);
    return out;
  }
  std::string cmd(const std::string& line) { return rt->console().run(line); }

  std::unique_ptr<furrow::test::TempDir> temp_;  // the content folder
  std::string dir;
  std::unique_ptr<eng::Runtime> rt;
};

using Lines = std::vector<std::string>;

}  // namespace coretest
