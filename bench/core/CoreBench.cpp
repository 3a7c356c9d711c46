// The runtime core under load.
//   BM_Frame/10000: one frame of 10,000 objects, each with one every-frame
//     component (goal: under 0.2 ms a frame).
//   BM_LoadScene: loading a 20,000-object scene file, from reading the file
//     to the last object active (goal: under 100 ms, and under 3 times
//     BM_ParseJsonOnly, nlohmann parsing the same text and nothing else).
//   BM_LoadScene/repeat_blocks: the same objects written as repeat blocks.
//   BM_ReadScene: reading, parsing and expanding only (no objects built).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

class Spin : public eng::Component {
 public:
  float angle = 0;   // degrees
  float speed = 90;  // degrees per second
  void update() override { angle += speed * static_cast<float>(rt().deltaTime()); }
};

class Crop : public eng::Component {
 public:
  int stage = 0;
  float growth = 0;
  std::string kind;
  eng::Ref<eng::Object> field;
};

void registerBenchTypes(eng::TypeRegistry& t) {
  t.add<Spin>("Spin").field("angle", &Spin::angle).field("speed", &Spin::speed);
  t.add<Crop>("Crop")
      .field("stage", &Crop::stage)
      .field("growth", &Crop::growth)
      .field("kind", &Crop::kind)
      .field("field", &Crop::field);
}

std::string tempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/furrow-bench-core-XXXXXX";
  return ::mkdtemp(templ.data()) ? templ : std::string("/tmp");
}

std::unique_ptr<eng::Runtime> makeRuntime(const std::string& contentDir) {
  eng::RuntimeConfig cfg;
  cfg.contentDir = contentDir;
  auto rt = std::make_unique<eng::Runtime>(cfg, std::make_unique<eng::HeadlessPlatform>());
  registerBenchTypes(rt->types());
  return rt;
}

void BM_Frame(benchmark::State& state) {
  auto rt = makeRuntime("");
  for (int i = 0; i < state.range(0); ++i) rt->createObject("O" + std::to_string(i)).addComponent<Spin>();
  rt->frame(1.0 / 60);  // first frames
  for (auto _ : state) rt->frame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 20,000 objects in 200 rows under 100 parents: each a crop with four fields
// (one a reference to its row), a position and a rotation.
struct SceneFiles {
  std::string dir, text;
  SceneFiles() {
    dir = tempDir();
    std::filesystem::create_directories(dir + "/scenes");
    std::ostringstream s;
    s << "{\"objects\": [\n";
    int n = 0;
    for (int f = 0; f < 100; ++f) {
      s << (f ? ",\n" : "") << "{\"name\": \"Field" << f << "\", \"position\": [" << f * 50 << ", 0, 0], \"children\": [\n";
      for (int c = 0; c < 200; ++c, ++n) {
        s << (c ? ",\n" : "") << "  {\"name\": \"Crop" << c << "\", \"position\": [" << c % 20 << ", 0, " << c / 20
          << "], \"rotation\": [0, " << (n * 7) % 360 << ", 0], \"components\": [{\"type\": \"Crop\", \"stage\": " << n % 4
          << ", \"growth\": 0.5, \"kind\": \"wheat\", \"field\": \"Field" << f << "\"}]}";
      }
      s << "]}";
    }
    s << "\n]}\n";
    text = s.str();
    std::ofstream(dir + "/scenes/Big.json") << text;
    std::ofstream(dir + "/scenes/Empty.json") << "{\"objects\": []}";
    // The same 20,000 crops written as the game writes its fields: one
    // repeat block of 200 crops in 20 columns per field.
    std::ostringstream r;
    r << "{\"objects\": [\n";
    for (int f = 0; f < 100; ++f)
      r << (f ? ",\n" : "") << "{\"name\": \"Field" << f << "\", \"position\": [" << f * 50
        << ", 0, 0], \"children\": [{\"repeat\": {\"count\": 200, \"columns\": 20, \"step\": [1, 0, 0], "
           "\"rowStep\": [0, 0, 1]}, \"template\": {\"name\": \"Crop{i}\", \"rotation\": [0, 30, 0], \"components\": "
           "[{\"type\": \"Crop\", \"stage\": 1, \"growth\": 0.5, \"kind\": \"wheat\", \"field\": \"Field"
        << f << "\"}]}}]}";
    r << "\n]}\n";
    std::ofstream(dir + "/scenes/Repeated.json") << r.str();
  }
  ~SceneFiles() { std::filesystem::remove_all(dir); }
};

SceneFiles& files() {
  static SceneFiles f;
  return f;
}

void BM_LoadScene(benchmark::State& state, const char* scene) {
  auto rt = makeRuntime(files().dir);
  for (auto _ : state) {
    std::string err = rt->loadSceneNow(scene);
    if (!err.empty()) state.SkipWithError(err.c_str());
    state.PauseTiming();
    rt->loadSceneNow("Empty");  // unloading the big scene is not what is measured
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 20100);
}
BENCHMARK_CAPTURE(BM_LoadScene, explicit, "Big")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, repeat_blocks, "Repeated")->Unit(benchmark::kMillisecond);

void BM_ReadScene(benchmark::State& state) {
  auto rt = makeRuntime(files().dir);
  for (auto _ : state) benchmark::DoNotOptimize(rt->content().readScene("Big"));
}
BENCHMARK(BM_ReadScene)->Unit(benchmark::kMillisecond);

void BM_ParseJsonOnly(benchmark::State& state) {
  const std::string& text = files().text;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);

}  // namespace
