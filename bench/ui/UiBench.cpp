// Cost of the UI system's per-frame work: laying out every active canvas and
// filling the draw list, and hit testing one press, for menus of a few dozen
// to a few hundred elements in a scene that also holds 2,000 world objects
// (the UI walks the whole scene to find its canvases).
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/EngineRuntime.h"

namespace {

struct Scene {
  std::unique_ptr<eng::Runtime> made = furrow::test::makeEngineRuntime();
  eng::Runtime& rt = *made;
  eng::UiSystem* ui = nullptr;
  explicit Scene(int buttons) {
    ui = &eng::installUi(rt);
    eng::Object& world = rt.createObject("World");
    for (int i = 0; i < 500; ++i) {
      eng::Object& o = rt.createObject("Prop", &world);
      for (int k = 0; k < 3; ++k) rt.createObject("Part", &o);
    }
    eng::Object& canvas = rt.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    eng::Object& panel = rt.createObject("Panel", &canvas);
    auto& pr = panel.addComponent<eng::RectTransform>();
    pr.anchorMin = {0, 0};
    pr.anchorMax = {1, 1};
    pr.size = {0, 0};
    panel.addComponent<eng::Image>().color = {0, 0, 0, 0.6f};
    for (int i = 0; i < buttons; ++i) {
      eng::Object& b = rt.createObject("Level" + std::to_string(i), &panel);
      auto& r = b.addComponent<eng::RectTransform>();
      r.anchorMin = r.anchorMax = {0, 0};
      r.pivot = {0, 0};
      r.offset = {20.0f + (i % 10) * 120.0f, 20.0f + (i / 10) * 60.0f};
      r.size = {110, 50};
      b.addComponent<eng::Image>().radius = 8;
      b.addComponent<eng::Button>();
      eng::Object& label = rt.createObject("Label", &b);
      label.addComponent<eng::Text>().text = std::to_string(i + 1);
    }
  }
};

void BM_DrawList(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    s.ui->buildDrawList(s.rt);
    benchmark::DoNotOptimize(s.ui->drawList().items.data());
  }
  state.counters["items"] = static_cast<double>(s.ui->drawList().items.size());
}
BENCHMARK(BM_DrawList)->Arg(25)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(s.ui->hitTest(s.rt, {80, 40}).handler);
}
BENCHMARK(BM_HitTest)->Arg(25)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
