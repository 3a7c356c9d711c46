// Frame cost of the biggest field (level 13: 300 patches, harvested, so
// every worked patch also plays four scale tweens) in the full GamePlay
// scene, headless, while it is being worked: the tractor's harvester is
// driven along the rows, and the frames are measured with 0 %, 50 % and
// 95 % of the patches already worked. A worked patch leaves the physics
// world, so the cost should fall as the field is worked.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/Game.h"
#include "bench/support/GameBench.h"
#include "engine/core/PrefStore.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/level/UIScript.h"
#include "game/mechanics/Manager.h"
#include "game/progress/General.h"

namespace {

benchsupport::GameRig makeRt(const std::string& tag) { return benchsupport::makeRuntime("mech", tag); }

void step(eng::Runtime& rt) { benchsupport::step(rt); }

// Arg: percent of the field worked before measuring.
void BM_BiggestFieldFrame(benchmark::State& state) {
  auto rt = makeRt("field" + std::to_string(state.range(0)));
  General::CurrentLevel = 13;
  rt->prefs().setInt("Env", 0);
  rt->prefs().setInt("SelectedVehicle", 0);
  if (!rt->loadSceneNow("GamePlay").empty()) {
    state.SkipWithError("GamePlay does not load");
    return;
  }
  for (int i = 0; i < 5; ++i) step(*rt);
  Manager* field = Manager::instance.raw();
  eng::Object* tractor = UIScript::instance->tractorArr[0].raw();
  eng::Object* tool = tractor ? tractor->findChild("Harvester0") : nullptr;
  if (!field || !tool) {
    state.SkipWithError("no field or no harvester on the tractor");
    return;
  }
  tractor->getComponent<eng::Rigidbody>()->setKinematic(true);
  const size_t total = field->patches.size();
  const float target = static_cast<float>(total * static_cast<size_t>(state.range(0)) / 100);
  // Drives the harvester onto patch i (the tractor held kinematic, moved each frame).
  auto driveTo = [&](size_t i, eng::Vec3 nudge) {
    eng::Object& patch = field->patches[i % total].get();
    eng::Vec3 offset = tractor->position() - tool->position();
    tractor->setPosition(patch.position() + eng::Vec3(offset.x, 0, offset.z) + nudge);
  };
  // Along the rows until the share is worked (the harvester is wider than a
  // patch, so it works its neighbours too); parked beside the field for 0 %.
  size_t last = 0;
  if (target == 0) driveTo(0, eng::Vec3(0, 0, -8));
  for (size_t i = 0; i < total && field->patchesDone < target; ++i) {
    driveTo(i, eng::Vec3(0));
    step(*rt);
    last = i;
  }
  for (int i = 0; i < 60; ++i) step(*rt);  // the last plants finish growing
  // Measured: the tractor keeps moving where the field is already worked
  // (a few centimetres back and forth), so the count stays where it is.
  eng::Vec3 base = tractor->position();
  int k = 0;
  for (auto _ : state) {
    tractor->setPosition(base + eng::Vec3(0, 0, (k++ % 2) ? 0.05f : -0.05f));
    step(*rt);
  }
  (void)last;
  if (field->areaCompleted) state.SkipWithError("the field was completed; the measurement would run at time scale 0");
  auto stats = rt->system<eng::PhysicsSystem>()->stats();
  state.counters["patchesDone"] = field->patchesDone;
  state.counters["triggers"] = stats.triggers;
  state.counters["stepUs"] = stats.averageStepUs;
}
BENCHMARK(BM_BiggestFieldFrame)->Arg(0)->Arg(50)->Arg(95)->Unit(benchmark::kMicrosecond);

}  // namespace
