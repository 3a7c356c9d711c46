// The preference store under the game's own key set (about 80 keys, many
// sharing the "lvl_lockstate" and "button" prefixes), on a real file.
// BM_SetUnchanged is what every screen does each frame; goal: under 50 ns.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "tests/support/TempDir.h"

namespace {

// Times reads and writes of a preference store that is already full, so each benchmark starts from
// the same known contents. The constructor gives every integer key the value 1 and both floats
// 1.0, then checkpoints before timing begins. The unchanged-set benchmarks rely on those exact
// values: writing anything else would time a real write. Members are destroyed in reverse order,
// so the store closes before its log and folder go.
struct Fixture {
  furrow::test::TempDir temp{"bench-prefs", furrow::test::TempDir::Medium::Disk};  // outlives the store
  std::string dir = temp.path();
  eng::Log log;
  std::unique_ptr<eng::PrefStore> store;
  std::vector<std::string> keys;

  Fixture() {
    store = std::make_unique<eng::PrefStore>(dir + "/prefs.db", &log);
    for (const char* k : {"FirstTime", "privace_once", "TotalScore", "SelectedVehicle", "tractorPrice_01", "tractorPrice_02",
                          "tractorPrice_03", "Env", "UnlockedLevels", "GameRated"}) {
      keys.emplace_back(k);
    }
    for (int n = 0; n <= 25; ++n) keys.push_back("lvl_lockstate" + std::to_string(n));
    for (int n = 1; n <= 23; ++n) keys.push_back("button" + std::to_string(n));
    for (int n = 0; n < 4; ++n) keys.push_back("Unlocked" + std::to_string(n));
    for (const auto& k : keys) store->setInt(k, 1);
    store->setFloat("Volume", 1.0f);
    store->setFloat("Music", 1.0f);
    store->checkpoint();
  }
};

void BM_SetUnchanged(benchmark::State& state) {
  Fixture fx;
  // Taken after the fixture's own writes, so the check below sees only what the loop caused.
  const uint64_t before = fx.store->writes();
  size_t n = 0;
  for (auto _ : state) {
    fx.store->setInt(fx.keys[n], 1);
    // Wraps to 0 after the last key by comparison, which keeps a division out of the timed loop.
    n = n + 1 == fx.keys.size() ? 0 : n + 1;
  }
  if (fx.store->writes() != before) state.SkipWithError("an unchanged set wrote");
}
BENCHMARK(BM_SetUnchanged);

void BM_SetFloatUnchanged(benchmark::State& state) {
  Fixture fx;
  // Must equal the fixture's value for this key, or the first pass would store a change.
  for (auto _ : state) fx.store->setFloat("Volume", 1.0f);
}
BENCHMARK(BM_SetFloatUnchanged);

// A changed value: one durable SQLite commit (WAL, synchronous=FULL).
void BM_SetChanged(benchmark::State& state) {
  Fixture fx;
  int32_t v = 0;
  for (auto _ : state) fx.store->setInt("TotalScore", ++v);
  state.counters["writes"] = static_cast<double>(fx.store->writes());
}
BENCHMARK(BM_SetChanged)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  Fixture fx;
  size_t n = 0;
  for (auto _ : state) {
    // Keeps the compiler from dropping a read whose result is unused.
    benchmark::DoNotOptimize(fx.store->getInt(fx.keys[n]));
    n = n + 1 == fx.keys.size() ? 0 : n + 1;
  }
}
BENCHMARK(BM_GetInt);

void BM_GetIntMissing(benchmark::State& state) {
  Fixture fx;
  // The fixture stops at 25, so this key is absent though it shares a long prefix with stored
  // ones. Built outside the loop to leave string construction untimed.
  const std::string key = "lvl_lockstate99";
  for (auto _ : state) benchmark::DoNotOptimize(fx.store->getInt(key));
}
BENCHMARK(BM_GetIntMissing);

}  // namespace
