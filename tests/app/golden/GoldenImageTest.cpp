// Screens that must not change by accident: the real game (window platform
// on SDL's offscreen driver, every system, the committed content) plays a
// fixed script of fixed 1/60 s steps to a set of views and compares the
// frame with a committed reference image. The ads are told not to fill
// (they are the one random part of a run).
//
// The comparison is perceptual, so small differences of the software
// rasteriser (another Mesa, another LLVM) pass: both pictures are shrunk
// to a quarter across (each pixel the mean of 4 x 4, which also blurs),
// and a view fails when more than 1 % of those pixels differ by more than
// 24 (of 255) in a colour channel. A failing view leaves its frame, the
// reference and a diff image (the differing pixels red over the grey frame)
// in the output folder and names them.
//
// Updating the references after a change of the look that is meant:
//   scripts/golden --update
// (FURROW_GOLDEN_UPDATE=1 under ctest); commit tests/app/golden/references/.
// Each view needs a process of its own (ctest runs them so, or
// --gtest_filter one view): the game's statics live for the process.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/GlApi.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/RenderSystem.h"
#include "tests/app/golden/GoldenPng.h"
#include "tests/support/TempDir.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kShrink = 4;                  // reference pixels are kShrink x kShrink frame pixels
constexpr int kChannelTolerance = 24;       // of 255, per colour channel
constexpr double kAllowedDifferent = 0.01;  // share of the shrunk pixels

class Game {
 public:
  bool start(std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    temp_ = std::make_unique<furrow::test::TempDir>("golden");
    app::Options o;
    o.contentDir = FURROW_GOLDEN_CONTENT_DIR;
    o.dataDir = temp_->path() + "/data";
    rt_ = app::makeRuntime(o, error);
    if (!rt_) return false;
    render_ = rt_->system<eng::RenderSystem>();
    if (!render_ || !render_->init()) {
      error = render_ ? render_->error() : "no renderer";
      return false;
    }
    auto* win = dynamic_cast<eng::SdlPlatform*>(&rt_->platform());
    if (!win) {
      error = "no window platform";
      return false;
    }
    win->drawableSize(width_, height_);
    rt_->console().setFrameStep([this] { frame(); });
    // The house ads fill at random (a banner, an interstitial over a
    // level): never, so that the frames repeat.
    run("ads fill off");
    return true;
  }
  ~Game() { rt_.reset(); }

  void frame() {
    rt_->platform().pollEvents(*rt_);
    rt_->frame(kStep);
    rt_->platform().present();
  }
  // A console line; its answer (a fault in it fails the test).
  std::string run(const std::string& line) {
    std::string out = rt_->console().run(line);
    EXPECT_EQ(out.rfind("error", 0), std::string::npos) << line << " -> " << out;
    return out;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  eng::Vec3 position(const std::string& path) {
    std::istringstream in(run("get " + path + " position"));
    eng::Vec3 p(0);
    in >> p.x >> p.y >> p.z;
    return p;
  }
  // The next frame, read back before it is shown.
  golden::Image capture() {
    rt_->platform().pollEvents(*rt_);
    rt_->frame(kStep);
    golden::Image img;
    img.width = width_;
    img.height = height_;
    std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    img.rgb.resize(static_cast<size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        for (int k = 0; k < 3; ++k)
          img.at(x, y)[k] = rgba[(static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4 + k];  // GL rows run bottom up
    rt_->platform().present();
    return img;
  }

  // Level L with tractor V by day or night, the farmer boarded and the objective closed.
  void playLevel(int level, int vehicle, bool night) {
    run("static set General.CurrentLevel " + std::to_string(level));
    run(std::string("static set General.dayNightSkyBoxIndex ") + (night ? "1" : "0"));
    run("prefs set SelectedVehicle int " + std::to_string(vehicle));
    run(std::string("prefs set Env int ") + (level >= 15 ? "1" : "0"));
    run("load GamePlay");
    frames(2);
    run("call @TractorEntry TractorEntry EnterVehicle");
    frames(95);
    run("call Controller UIScript BtnOk");
    frames(5);
  }

 private:
  std::unique_ptr<furrow::test::TempDir> temp_;
  std::unique_ptr<eng::Runtime> rt_;
  eng::RenderSystem* render_ = nullptr;
  int width_ = 0, height_ = 0;
};

struct View {
  const char* name;
  std::function<void(Game&)> play;  // from a fresh game to the frame compared
};

const View kViews[] = {
    {"menu",
     [](Game& g) {
       g.run("load Menu");
       g.frames(40);
     }},
    {"garage",
     [](Game& g) {
       g.run("load Menu");
       g.frames(5);
       g.run("click Canvas/MainMenu/GarageButton");
       g.frames(40);
     }},
    {"field-day",
     [](Game& g) {
       // Driven onto the field with the plough up, then ploughing at working speed.
       g.playLevel(0, 1, false);
       g.run("drive 0.7 0.2 0");
       g.frames(120);
       g.run("click LevelsParent/Level00/LevelHUD/BtnDown");
       g.frames(170);
     }},
    {"city-night",
     [](Game& g) {
       // Backing up towards the standing trolley, the camera looking back.
       g.playLevel(19, 0, true);
       g.run("drive -0.6 0 0");
       g.frames(90);
     }},
    {"trolley",
     [](Game& g) {
       // Backed onto the standing trolley: the tractor moved so that its
       // hitch volume lies on the trolley's hitch point.
       g.playLevel(4, 2, false);
       const eng::Vec3 shift = g.position("StandingTrolley/AttachTrigger") - g.position("@TrailerAttachScr");
       const eng::Vec3 at = g.position("@VehicleController") + eng::Vec3(shift.x, 0, shift.z);
       g.run("move @VehicleController " + std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z));
       g.frames(60);
       g.run("drive 0.5 0.3 0");
       g.frames(90);
     }},
};

// Each pixel the mean of a kShrink x kShrink block.
golden::Image shrink(const golden::Image& img) {
  golden::Image out;
  out.width = img.width / kShrink;
  out.height = img.height / kShrink;
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int dy = 0; dy < kShrink; ++dy)
          for (int dx = 0; dx < kShrink; ++dx) sum += img.at(x * kShrink + dx, y * kShrink + dy)[k];
        out.at(x, y)[k] = static_cast<uint8_t>((sum + kShrink * kShrink / 2) / (kShrink * kShrink));
      }
  return out;
}

struct Difference {
  double share = 0;  // of the pixels that differ
  golden::Image diff;
};

Difference compare(const golden::Image& frame, const golden::Image& ref) {
  Difference d;
  d.diff = frame;
  int different = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t *a = frame.at(x, y), *b = ref.at(x, y);
      int worst = 0;
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a[k]) - int(b[k])));
      uint8_t* o = d.diff.at(x, y);
      if (worst > kChannelTolerance) {
        ++different;
        o[0] = 255, o[1] = 0, o[2] = 0;
      } else {
        const uint8_t grey = static_cast<uint8_t>((a[0] + a[1] + a[2]) / 6 + 40);
        o[0] = o[1] = o[2] = grey;
      }
    }
  d.share = static_cast<double>(different) / (static_cast<double>(frame.width) * frame.height);
  return d;
}

class GoldenImage : public ::testing::TestWithParam<size_t> {};

TEST_P(GoldenImage, MatchesItsReference) {
  const View& view = kViews[GetParam()];
  Game game;
  std::string error;
  ASSERT_TRUE(game.start(error)) << error;
  view.play(game);
  const golden::Image small = shrink(game.capture());

  const std::string refPath = std::string(FURROW_GOLDEN_REFERENCE_DIR) + "/" + view.name + ".png";
  if (const char* update = std::getenv("FURROW_GOLDEN_UPDATE"); update && std::string(update) == "1") {
    std::filesystem::create_directories(FURROW_GOLDEN_REFERENCE_DIR);
    ASSERT_EQ(golden::writePng(refPath, small), "");
    std::printf("golden: wrote %s\n", refPath.c_str());
    return;
  }
  golden::Image ref;
  const std::string why = golden::readPng(refPath, ref);
  ASSERT_EQ(why, "") << "no usable reference for the view \"" << view.name
                     << "\"; make the references with scripts/golden --update";
  ASSERT_EQ(ref.width, small.width) << refPath << " is of another size";
  ASSERT_EQ(ref.height, small.height) << refPath << " is of another size";
  const Difference d = compare(small, ref);
  if (d.share > kAllowedDifferent) {
    const char* outEnv = std::getenv("FURROW_GOLDEN_OUT");
    const std::string out = outEnv ? outEnv : FURROW_GOLDEN_OUT_DIR;
    std::filesystem::create_directories(out);
    const std::string base = out + "/" + view.name;
    EXPECT_EQ(golden::writePng(base + "-frame.png", small), "");
    EXPECT_EQ(golden::writePng(base + "-reference.png", ref), "");
    EXPECT_EQ(golden::writePng(base + "-diff.png", d.diff), "");
    ADD_FAILURE() << "the view \"" << view.name << "\" differs from " << refPath << " in " << d.share * 100
                  << " % of its pixels (allowed " << kAllowedDifferent * 100 << " %): see " << base
                  << "-frame.png, -reference.png and -diff.png; if the change is meant, scripts/golden --update";
  }
}

std::string viewName(const ::testing::TestParamInfo<size_t>& info) {
  std::string n = kViews[info.param].name;
  std::replace(n.begin(), n.end(), '-', '_');
  return n;
}

INSTANTIATE_TEST_SUITE_P(Views, GoldenImage, ::testing::Range<size_t>(0, std::size(kViews)), viewName);

}  // namespace
