// A small offscreen window (SDL_VIDEODRIVER=offscreen: a real GL context
// on Mesa without a display) with a runtime, the render types, the render
// settings and the render system; scenes come from JSON written to a
// temporary content folder. Shared by the render tests.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screenshot.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowRuntime.h"

namespace rendertest {

struct Rgb {
  int r, g, b;
};

class RenderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 256, kHeight = 144;

  void SetUp() override {
    temp_ = std::make_unique<furrow::test::TempDir>("render");
    dir = temp_->path();
    std::filesystem::create_directories(dir + "/scenes");
  }
  void TearDown() override {
    rt.reset();
    temp_.reset();
  }

  // Starts the window and runtime; false (test skipped by the caller) without GL.
  bool start(int width = kWidth, int height = kHeight) {
    eng::SdlPlatformOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    auto made = furrow::test::makeWindowRuntime(o, dir);
    if (!made.rt) {
      ADD_FAILURE() << "no GL window: " << made.error;
      return false;
    }
    rt = std::move(made.rt);
    platform = made.platform;
    eng::registerRenderTypes(rt->types());
    settings = &rt->addSystem(std::make_unique<eng::RenderSettings>());
    renderer = &rt->addSystem(std::make_unique<eng::RenderSystem>());
    if (!renderer->init()) {
      ADD_FAILURE() << "renderer: " << renderer->error();
      return false;
    }
    return true;
  }
  // Loads a scene made of the given JSON array of object nodes.
  void load(const std::string& objects) {
    std::ofstream(dir + "/scenes/Test.json") << "{\"objects\": " << objects << "}";
    std::string err = rt->loadSceneNow("Test");
    ASSERT_EQ(err, "");
  }
  // One frame: events, update, render; the back buffer is read before the swap.
  void frame() {
    rt->platform().pollEvents(*rt);
    rt->frame(1.0 / 60.0);
    pixels = eng::readBackBuffer(width, height);
    rt->platform().present();
  }
  Rgb at(int x, int y) const {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  static bool near(Rgb a, Rgb b, int tol = 4) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  }

  std::unique_ptr<furrow::test::TempDir> temp_;  // the content folder
  std::string dir;
  std::unique_ptr<eng::Runtime> rt;
  eng::SdlPlatform* platform = nullptr;
  eng::RenderSettings* settings = nullptr;
  eng::RenderSystem* renderer = nullptr;
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

inline ::std::ostream& operator<<(::std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A flat sky of one colour and no sun glow, so a pixel of sky has a known value.
inline const char* kFlatSky =
    R"({"name": "Sky", "components": [{"type": "SceneSky", "skybox": {"top": "#3366cc", "horizon": "#3366cc",
        "ground": "#3366cc", "sunIntensity": 0, "fogDensity": 0}}]})";

}  // namespace rendertest
