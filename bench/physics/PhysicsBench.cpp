// Physics step costs in the game's situations, and the load-carrying test:
//   VehicleAnd2000Patches    one frame (one physics step) with the tractor
//                            driving over a field of 2,000 trigger patches
//                            (goal: step under 0.5 ms)
//   VehicleAndPatchesOff     the same after every patch's collider was
//                            switched off (goal: under 0.1 ms)
//   TrolleyLoads60s          30 loose boxes on the hitched trolley driven
//                            at 25 km/h on flat ground for 60 s: how many
//                            fall off (goal: none)
// The step_us counter is the physics system's own measure of its step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "tests/kits/vehicle/VehicleRig.h"

namespace {

using eng::Vec3;
constexpr double kFrame = 1.0 / 60.0;

struct Field {
  std::unique_ptr<eng::Runtime> rt;
  kit::VehicleController* tractor = nullptr;
  std::vector<eng::BoxCollider*> patches;
};

Field makeField() {
  Field f;
  f.rt = rig::makeRuntime();
  eng::Runtime& rt = *f.rt;
  rig::ground(rt);
  // 40 x 50 patches of 1.5 m, 0.3 m high, under the tractor's circle.
  eng::Object& field = rt.createObject("Field");
  for (int i = 0; i < 2000; ++i) {
    eng::Object& p = rt.createObject("Patch" + std::to_string(i), &field);
    p.setPosition(Vec3((i % 40 - 20) * 1.5f, 0.15f, (i / 40 - 25) * 1.5f));
    auto& c = p.addComponent<eng::BoxCollider>();
    c.size = Vec3(1.5f, 0.3f, 1.5f);
    c.isTrigger = true;
    f.patches.push_back(&c);
  }
  f.tractor = &rig::tractor(rt, Vec3(0, 0.75f, 0));
  // The implement: a trigger carried low behind the tractor, sweeping the patches.
  eng::Object& tool = rt.createObject("Plougher", &f.tractor->object());
  tool.setLocalPosition(Vec3(0, -0.5f, -1.8f));
  auto& tc = tool.addComponent<eng::BoxCollider>();
  tc.size = Vec3(2.0f, 0.4f, 0.6f);
  tc.isTrigger = true;
  f.tractor->playerControlled = false;
  f.tractor->throttle = 1;
  f.tractor->steer = 0.3f;
  for (int i = 0; i < 120; ++i) rt.frame(kFrame);  // under way
  return f;
}

void report(benchmark::State& state, eng::Runtime& rt) {
  eng::PhysicsStats s = rt.system<eng::PhysicsSystem>()->stats();
  state.counters["step_us"] = s.averageStepUs;
  state.counters["triggers"] = s.triggers;
  state.counters["pairs"] = s.contactPairs;
}

void VehicleAnd2000Patches(benchmark::State& state) {
  Field f = makeField();
  for (auto _ : state) f.rt->frame(kFrame);
  report(state, *f.rt);
  state.counters["kmh"] = f.tractor->speedKmh();
}
BENCHMARK(VehicleAnd2000Patches)->Unit(benchmark::kMicrosecond);

void VehicleAndPatchesOff(benchmark::State& state) {
  Field f = makeField();
  for (auto* c : f.patches) c->setEnabled(false);
  for (int i = 0; i < 10; ++i) f.rt->frame(kFrame);
  for (auto _ : state) f.rt->frame(kFrame);
  report(state, *f.rt);
}
BENCHMARK(VehicleAndPatchesOff)->Unit(benchmark::kMicrosecond);

void TrolleyLoads60s(benchmark::State& state) {
  int fallen = 0;
  float kmh = 0, distance = 0;
  for (auto _ : state) {
    auto rt = rig::makeRuntime();
    rig::ground(*rt);
    auto& tractor = rig::tractor(*rt, Vec3(0, 0.75f, -900));
    tractor.playerControlled = false;
    rig::Trolley trolley = rig::trolley(*rt, tractor, 30);
    for (int i = 0; i < 60; ++i) rt->frame(kFrame);  // settle
    float z0 = tractor.object().position().z;
    tractor.throttle = 1;
    for (int i = 0; i < 60 * 60; ++i) rt->frame(kFrame);
    kmh = tractor.speedKmh();
    distance = tractor.object().position().z - z0;
    // A load has fallen when it is no longer in the bed.
    fallen = 0;
    for (eng::Object* box : trolley.loads) {
      Vec3 local = trolley.object->inverseTransformPoint(box->position());
      if (std::abs(local.x) > 0.9f || std::abs(local.z) > 1.5f || local.y < 0.2f) ++fallen;
    }
    state.counters["step_us"] = rt->system<eng::PhysicsSystem>()->stats().averageStepUs;
  }
  state.counters["fallen"] = fallen;
  state.counters["kmh"] = kmh;
  state.counters["metres"] = distance;
}
BENCHMARK(TrolleyLoads60s)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
