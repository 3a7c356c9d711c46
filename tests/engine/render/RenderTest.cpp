#include "engine/platform/GlDriverPin.h"
// The renderer drawn into an offscreen window and read back.
#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "GltfFixture.h"
#include "RenderFixture.h"
#include "engine/core/Console.h"
#include "engine/render/GlShader.h"
#include "engine/render/Light.h"
#include "engine/render/Shaders.h"
#include "engine/ui/UiDrawList.h"

using namespace rendertest;

namespace {

const Rgb kSky{0x33, 0x66, 0xcc};
const Rgb kRed{255, 0, 0};

// The flat sky, the given cameras and a red self-lit box at the origin;
// objectKeys and rendererKeys are extra JSON members of the box and its renderer.
std::string boxScene(const std::string& cameras, const std::string& objectKeys = "", const std::string& rendererKeys = "") {
  return std::string("[") + kFlatSky + "," + cameras + R"(, {"name": "Box", )" + objectKeys +
         R"( "components": [{"type": "MeshRenderer", "mesh": "box", "material": {"color": "#ff0000", "emissive": 1})" +
         rendererKeys + "}]}]";
}

const char* kFrontCamera = R"({"name": "Cam", "position": [0, 0, -5], "components": [{"type": "Camera", "fov": 60}]})";

}  // namespace

TEST_F(RenderTest, BoxAtTheCentreSkyInTheCorners) {
  if (!start()) return;
  load(boxScene(kFrontCamera));
  frame();
  ASSERT_EQ(width, kWidth);
  EXPECT_PRED3(near, at(width / 2, height / 2), kRed, 4) << at(width / 2, height / 2);
  for (auto [x, y] : {std::pair{1, 1}, {width - 2, 1}, {1, height - 2}, {width - 2, height - 2}})
    EXPECT_PRED3(near, at(x, y), kSky, 4) << at(x, y) << " at " << x << "," << y;
}

// A render scale below 1 draws the scene at that share of the window's
// pixels and stretches it over the window: the same picture, coarser at
// the box's edges; back at 1 it is drawn at the window's size again.
TEST_F(RenderTest, RenderScaleDrawsTheSceneSmallerAndStretchesItOverTheWindow) {
  if (!start()) return;
  load(boxScene(kFrontCamera));
  frame();
  const std::vector<uint8_t> full = pixels;
  settings->setRenderScale(0.25f);
  frame();
  EXPECT_EQ(renderer->sceneWidth(), kWidth / 4);
  EXPECT_EQ(renderer->sceneHeight(), kHeight / 4);
  EXPECT_PRED3(near, at(width / 2, height / 2), kRed, 4) << at(width / 2, height / 2);
  for (auto [x, y] : {std::pair{1, 1}, {width - 2, 1}, {1, height - 2}, {width - 2, height - 2}})
    EXPECT_PRED3(near, at(x, y), kSky, 4) << at(x, y) << " at " << x << "," << y;
  EXPECT_NE(pixels, full) << "the quarter-size scene looks exactly like the full one";
  settings->setRenderScale(1.0f);
  frame();
  EXPECT_EQ(renderer->sceneWidth(), kWidth);
  EXPECT_EQ(pixels, full);
  // Out of range and NaN: held at the least scale, and left as it was.
  settings->setRenderScale(0.01f);
  EXPECT_EQ(settings->renderScale(), eng::RenderSettings::kMinRenderScale);
  settings->setRenderScale(std::nanf(""));
  EXPECT_EQ(settings->renderScale(), eng::RenderSettings::kMinRenderScale);
}

// What hides the box: a disabled renderer, an inactive object, a camera with
// a lower depth than one looking away.
TEST_F(RenderTest, HiddenBoxShowsSky) {
  struct Case {
    const char* what;
    std::string scene;
  } cases[] = {
      {"disabled renderer", boxScene(kFrontCamera, "", R"(, "enabled": false)")},
      {"inactive object", boxScene(kFrontCamera, R"("active": false,)")},
      {"deeper camera looks away", boxScene(std::string(kFrontCamera) +
                                            R"(, {"name": "Away", "position": [0, 0, -5], "rotation": [0, 180, 0],
                              "components": [{"type": "Camera", "depth": 2}]})")},
  };
  if (!start()) return;
  for (auto& c : cases) {
    load(c.scene);
    frame();
    EXPECT_PRED3(near, at(width / 2, height / 2), kSky, 4) << c.what << ": " << at(width / 2, height / 2);
  }
  // The deeper camera looking at the box wins over a shallower one looking away.
  load(boxScene(R"({"name": "Cam", "position": [0, 0, -5], "components": [{"type": "Camera", "depth": 3}]},
                   {"name": "Away", "position": [0, 0, -5], "rotation": [0, 180, 0],
                    "components": [{"type": "Camera", "depth": 2}]})"));
  frame();
  EXPECT_PRED3(near, at(width / 2, height / 2), kRed, 4) << at(width / 2, height / 2);
}

TEST_F(RenderTest, LitBoxIsShadedAndNightIsDarker) {
  if (!start()) return;
  load(R"([{"name": "Cam", "position": [0, 2, -5], "rotation": [20, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "kind": "directional"}]},
      {"name": "Box", "components": [{"type": "MeshRenderer", "material": {"color": "#cc3322", "texture": "metal"}}]}])");
  frame();
  Rgb day = at(width / 2, height / 2);
  EXPECT_GT(day.r, day.g + 30) << day;
  EXPECT_GT(day.r, day.b + 30) << day;
  Rgb daySky = at(2, 2);
  settings->setSkybox(eng::Skybox::night());
  frame();
  Rgb night = at(width / 2, height / 2);
  EXPECT_LT(night.r + night.g + night.b, (day.r + day.g + day.b) / 2) << night << " vs " << day;
  Rgb nightSky = at(2, 2);
  EXPECT_LT(nightSky.r + nightSky.g + nightSky.b, 60) << nightSky;
  EXPECT_GT(daySky.b, 150) << daySky;
}

// With a program cache folder, a second start reads its linked programs back
// (where the driver offers program binaries) and draws the same frame; a
// file that is damaged or was made from other source is compiled again and
// replaced; a textured box still gets its texture, made when first drawn.
TEST_F(RenderTest, ProgramsKeptInTheCacheFolderDrawTheSameFrame) {
  const std::string cache = dir + "/programs";
  eng::GlShader::setBinaryCacheDir(cache);
  struct Unset {
    ~Unset() { eng::GlShader::setBinaryCacheDir(""); }
  } unset;  // whichever way the test ends
  const std::string scene =
      R"([{"name": "Cam", "position": [0, 2, -5], "rotation": [20, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "kind": "directional"}]},
      {"name": "Box", "components": [{"type": "MeshRenderer", "material": {"color": "#cc3322", "texture": "metal"}}]}])";
  std::vector<uint8_t> first;
  for (int run = 0; run < 2; ++run) {
    rt.reset();
    if (!start()) break;
    load(scene);
    frame();
    if (run == 0) first = pixels;
  }
  bool offered = false;
  {
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    offered = formats > 0;
  }
  EXPECT_EQ(pixels, first);
  if (!offered) GTEST_SKIP() << "the driver offers no program binaries";
  const char* vs = "layout(location = 0) in vec3 p; void main() { gl_Position = vec4(p, 1.0); }";
  const char* fs = "out vec4 c; void main() { c = vec4(1.0); }";
  const char* fs2 = "out vec4 c; void main() { c = vec4(0.5); }";
  eng::GlShader a;
  ASSERT_TRUE(a.build("probe", vs, fs)) << a.error();
  EXPECT_FALSE(a.fromCache());
  const std::string file = cache + "/probe.program";
  ASSERT_TRUE(std::filesystem::exists(file));
  eng::GlShader b;
  ASSERT_TRUE(b.build("probe", vs, fs)) << b.error();
  EXPECT_TRUE(b.fromCache());
  eng::GlShader c;  // the same name from other source
  ASSERT_TRUE(c.build("probe", vs, fs2)) << c.error();
  EXPECT_FALSE(c.fromCache());
  const auto size = std::filesystem::file_size(file);
  std::string good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string head = good.substr(0, good.find('\n'));
  const size_t body = good.find('\n', head.size() + 1) + 1;  // where the binary starts
  ASSERT_GT(good.size(), body + 16);
  std::string otherDriver = good, flipped = good;
  otherDriver[std::string("furrow-program ").size()] ^= 1;  // the key: another driver or source
  flipped[body + (good.size() - body) / 2] ^= 0x5a;
  const struct {
    const char* what;
    std::string text;
  } damaged[] = {
      {"no binary", head + "\n"},
      {"not a program", head + "\n12\nnot a program"},
      {"junk", "junk"},
      {"another driver's", otherDriver},
      {"cut short", good.substr(0, body + (good.size() - body) / 2)},
      {"a byte changed", flipped},
      {"empty", ""},
  };
  for (const auto& d : damaged) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << d.text;
    eng::GlShader sh;
    ASSERT_TRUE(sh.build("probe", vs, fs2)) << d.what << ": " << sh.error();
    EXPECT_FALSE(sh.fromCache()) << d.what;
    EXPECT_EQ(std::filesystem::file_size(file), size) << d.what;  // written again
    eng::GlShader again;                                          // and read back next time
    ASSERT_TRUE(again.build("probe", vs, fs2)) << again.error();
    EXPECT_TRUE(again.fromCache()) << d.what;
  }
  // A cache folder that cannot be made (a file stands in its place): every
  // program is compiled, nothing is kept, nothing fails.
  std::filesystem::remove_all(cache);
  std::ofstream(cache) << "a file, not a folder";
  eng::GlShader e;
  ASSERT_TRUE(e.build("probe", vs, fs)) << e.error();
  EXPECT_FALSE(e.fromCache());
  eng::GlShader f;
  ASSERT_TRUE(f.build("probe", vs, fs)) << f.error();
  EXPECT_FALSE(f.fromCache());
}

// The menu's first frame needs only the UI's programs: the scene's are made
// a piece a frame after it, or all at once when a camera first draws; the
// frame is the same either way.
TEST_F(RenderTest, SceneProgramsAreMadeAfterTheFirstFrameOrWhenACameraFirstDraws) {
  const std::string scene = boxScene(kFrontCamera);
  if (!start()) return;
  load("[]");
  frame();
  eng::SceneRenderer& sr = renderer->sceneRenderer();
  EXPECT_FALSE(sr.prepared()) << "the first frame without a camera made the scene's programs";
  int frames = 1;
  while (!sr.prepared() && frames < 100) {
    frame();
    ++frames;
  }
  EXPECT_TRUE(sr.prepared());
  EXPECT_EQ(frames, eng::SceneRenderer::kPrepareSteps + 1);  // one piece a frame from the second on
  EXPECT_EQ(sr.error(), "");
  load(scene);
  frame();
  const std::vector<uint8_t> warmed = pixels;
  rt.reset();
  if (!start()) return;
  load(scene);
  frame();  // a camera in the first frame: everything made at once
  EXPECT_TRUE(renderer->sceneRenderer().prepared());
  EXPECT_EQ(pixels, warmed);
  EXPECT_PRED3(near, at(width / 2, height / 2), kRed, 4) << at(width / 2, height / 2);
}

// The day sky: the gradient from the horizon up, and the sun's disc where
// the sun is (its own quad over the sky's grid), white and small.
TEST_F(RenderTest, DaySkyHasItsGradientAndTheSunsDisc) {
  if (!start()) return;
  // The day sky's sun is towards (0.35, 0.8, 0.3): yaw 49.4, pitch 58 degrees up.
  load(R"([{"name": "Cam", "rotation": [-58.0, 49.4, 0], "components": [{"type": "Camera", "fov": 40}]}])");
  frame();
  Rgb sun = at(width / 2, height / 2), beside = at(width / 2 + 40, height / 2);
  EXPECT_GT(sun.r + sun.g + sun.b, 3 * 245) << sun;
  EXPECT_LT(beside.r + beside.g + beside.b, sun.r + sun.g + sun.b - 60) << beside;
  // Looking at the horizon: lighter at the horizon than higher up, and blue.
  rt->console().run("turn Cam -20 200 0");
  frame();
  Rgb high = at(width / 2, 2), low = at(width / 2, height - 3);
  EXPECT_GT(low.r, high.r + 15) << low << " vs " << high;
  EXPECT_GT(high.b, high.r + 60) << high;
}

// The night sky's stars: above the horizon all round, and in the sky's
// pixels only (not over what stands in front of it).
TEST_F(RenderTest, NightSkyHasStarsOnlyInTheSkyAboveTheHorizon) {
  if (!start(512, 288)) return;
  // Looking 40 degrees up; a dark wall over the left half of the view.
  load(R"([{"name": "Cam", "rotation": [-40, 0, 0], "components": [{"type": "Camera", "fov": 60}]},
      {"name": "Sky", "components": [{"type": "SceneSky", "skybox": {"base": "night"}}]},
      {"name": "Wall", "position": [200, 0, 30], "scale": [400, 400, 1], "components": [{"type": "MeshRenderer",
        "mesh": "box", "material": "#000000"}]}])");
  // Pixels much lighter than the darker of their neighbours two to the side: stars.
  auto stars = [&](int x0, int x1) {
    int n = 0;
    for (int y = 2; y < height - 2; ++y)
      for (int x = std::max(x0, 2); x < std::min(x1, width - 2); ++x) {
        const int v = at(x, y).r + at(x, y).g + at(x, y).b;
        const Rgb a = at(x - 2, y), b = at(x + 2, y);
        n += v > std::min(a.r + a.g + a.b, b.r + b.g + b.b) + 60;
      }
    return n;
  };
  frame();
  const int margin = 8;
  const int sky = stars(width / 2 + margin, width), wall = stars(0, width / 2 - margin);
  EXPECT_GT(sky, 10);
  EXPECT_EQ(wall, 0);
  // Turned the other way, up: stars there too.
  rt->console().run("turn Cam -40 180 0");
  frame();
  const int other = stars(0, width);
  EXPECT_GT(other, 20);
  // Looking 30 degrees down, below the horizon: none.
  rt->console().run("turn Cam 30 180 0");
  frame();
  EXPECT_EQ(stars(0, width), 0);
}

TEST_F(RenderTest, NightOnlyHeadlightLightsTheGroundAtNight) {
  if (!start()) return;
  load(R"([{"name": "Cam", "position": [0, 6, -6], "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Ground", "scale": [40, 1, 40], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "#808080"}]},
      {"name": "Lamp", "position": [0, 2, -2], "rotation": [60, 0, 0],
       "components": [{"type": "Light", "kind": "spot", "nightOnly": true, "intensity": 3, "range": 15, "spotAngle": 70}]}])");
  settings->setSkybox(eng::Skybox::night());
  frame();
  Rgb lit = at(width / 2, height / 2);
  settings->setSkybox([] {
    eng::Skybox s = eng::Skybox::night();
    s.stars = false;  // same darkness, but not a night sky: the night-only lamp is off
    return s;
  }());
  frame();
  Rgb unlit = at(width / 2, height / 2);
  EXPECT_GT(lit.r, unlit.r + 40) << lit << " vs " << unlit;
}

TEST_F(RenderTest, FieldOfPatchesIsInstanced) {
  if (!start()) return;
  std::string objs = std::string("[") + kFlatSky + "," + kFrontCamera;
  for (int i = 0; i < 300; ++i)
    objs += R"(, {"name": "P)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i % 20 - 10) + ", -2, " +
            std::to_string(i / 20) + R"(], "scale": [0.9, 0.1, 0.9], "components": [{"type": "MeshRenderer",
              "material": {"color": "#775533", "texture": "furrows"}}]})";
  load(objs + "]");
  frame();
  const auto& st = renderer->sceneRenderer().stats();
  EXPECT_EQ(st.instances + st.culled, 300);
  EXPECT_GT(st.instances, 100);
  EXPECT_LE(st.drawCalls, 3);  // the sky, its sun and one batch
}

// Instances outside the view are left out before drawing; what reaches into
// the view (a long thin bar whose centre is outside) stays, what is scaled
// to a point is left out, and what the camera turns to is drawn again.
TEST_F(RenderTest, InstancesOutsideTheViewAreCulled) {
  if (!start()) return;
  std::string objs = std::string("[") + kFlatSky + "," + kFrontCamera;
  auto box = [](const std::string& name, const std::string& pos, const std::string& scale) {
    return R"(, {"name": ")" + name + R"(", "position": )" + pos + R"(, "scale": )" + scale +
           R"(, "components": [{"type": "MeshRenderer", "material": {"color": "#ff0000", "emissive": 1}}]})";
  };
  objs += box("Front", "[0, 0, 0]", "[1, 1, 1]");
  objs += box("Behind", "[0, 0, -12]", "[1, 1, 1]");
  objs += box("FarLeft", "[-40, 0, 2]", "[1, 1, 1]");
  objs += box("Below", "[0, -30, 2]", "[1, 1, 1]");
  objs += box("Beyond", "[0, 0, 2000]", "[1, 1, 1]");
  // Centre 30 m to the right, but 64 m long: its left end crosses the view.
  objs += box("Bar", "[30, 1.5, 4]", "[64, 0.5, 0.5]");
  // In the view but scaled to nothing (a plant before it grows in): left
  // out; scaled flat it still shows its faces, and is kept.
  objs += box("Seed", "[0, -1, 0]", "[0, 0, 0]");
  objs += box("Flat", "[0, -2, 0]", "[1, 0, 1]");
  load(objs + "]");
  frame();
  const auto& st = renderer->sceneRenderer().stats();
  EXPECT_EQ(st.instances, 3);
  EXPECT_EQ(st.culled, 5);
  // The bar's pixels are there, above the centre box.
  Rgb bar = at(width / 2, height / 2 - 21);  // 1.5 m up at 9 m
  EXPECT_PRED3(near, bar, kRed, 4) << bar;
  rt->console().run("turn Cam 0 180 0");
  frame();
  EXPECT_EQ(renderer->sceneRenderer().stats().instances, 1);  // the one behind
  EXPECT_PRED3(near, at(width / 2, height / 2), kRed, 4) << at(width / 2, height / 2);
}

namespace {
struct UiCase {
  int w, h;
};
}  // namespace

// A red rectangle over the left half of the reference frame lands on the
// left half of the letterboxed area, whatever the window's shape; a band
// made to run past the frame's edges (as the menu's hills do) is cut at
// them: the bars show the scene, not the band.
TEST_F(RenderTest, RedRectLandsWhereTheLetterboxPutsIt) {
  for (UiCase c : {UiCase{256, 144}, UiCase{256, 192}, UiCase{320, 144}}) {
    TearDown();
    SetUp();
    if (!start(c.w, c.h)) return;
    load(std::string("[") + kFlatSky + "," + kFrontCamera + "]");
    eng::DrawList list;
    list.rect({{0, 0}, {640, 720}, {1, 0, 0, 1}});
    const Rgb kBand{0, 0, 255};
    list.rect({{-200, 600}, {1680, 400}, {0, 0, 1, 1}});
    renderer->setUiSource([&list] { return &list; });
    frame();
    float s = std::min(width / 1280.f, height / 720.f);
    float ox = (width - 1280 * s) / 2, oy = (height - 720 * s) / 2;
    int cy = int(oy + 300 * s), by = int(oy + 660 * s);
    EXPECT_PRED3(near, at(int(ox + 320 * s), cy), kRed, 4) << c.w << "x" << c.h;
    EXPECT_PRED3(near, at(int(ox + 960 * s), cy), kSky, 4) << c.w << "x" << c.h;
    EXPECT_PRED3(near, at(int(ox + 960 * s), by), kBand, 4) << c.w << "x" << c.h;
    EXPECT_PRED3(near, at(int(ox + 1), by), kBand, 4) << "the band at the frame's left edge, " << c.w << "x" << c.h;
    if (oy >= 2) {
      EXPECT_PRED3(near, at(int(ox + 320 * s), 0), kSky, 4) << "bar above, " << c.w << "x" << c.h;
      EXPECT_PRED3(near, at(int(ox + 960 * s), height - 1), kSky, 4) << "bar below, " << c.w << "x" << c.h;
    }
    if (ox >= 2) {
      EXPECT_PRED3(near, at(0, cy), kSky, 4) << "bar left, " << c.w << "x" << c.h;
      EXPECT_PRED3(near, at(0, by), kSky, 4) << "the band in the bar left, " << c.w << "x" << c.h;
      EXPECT_PRED3(near, at(width - 1, by), kSky, 4) << "the band in the bar right, " << c.w << "x" << c.h;
    }
  }
}

TEST_F(RenderTest, FillsRoundedCornersAndText) {
  if (!start(640, 360)) return;
  load(std::string("[") + kFlatSky + "," + kFrontCamera + "]");
  eng::DrawList list;
  eng::DrawRect radial{{100, 100}, {200, 200}, {1, 0, 0, 1}};
  radial.radius = 100;
  radial.fill = eng::FillMethod::Radial;
  radial.fillAmount = 0.25f;  // from twelve o'clock clockwise to three
  list.rect(radial);
  eng::DrawRect bar{{400, 100}, {400, 50}, {0, 1, 0, 1}};
  bar.fill = eng::FillMethod::Horizontal;
  bar.fillAmount = 0.5f;
  list.rect(bar);
  eng::DrawText label;
  label.pos = {400, 400};
  label.size = {600, 120};
  label.text = "Furrow 123";
  label.fontSize = 60;
  label.color = {1, 1, 1, 1};
  list.text(label);
  renderer->setUiSource([&list] { return &list; });
  frame();
  auto px = [&](float rx, float ry) { return at(int(rx * width / 1280), int(ry * height / 720)); };
  EXPECT_PRED3(near, px(240, 160), kRed, 4) << "top-right quarter filled";
  EXPECT_PRED3(near, px(160, 240), kSky, 4) << "bottom-left quarter empty";
  EXPECT_PRED3(near, px(105, 105), kSky, 4) << "rounded corner cut";
  EXPECT_PRED3(near, px(450, 125), (Rgb{0, 255, 0}), 4);
  EXPECT_PRED3(near, px(750, 125), kSky, 4) << "beyond the horizontal fill";
  // Text: white pixels inside its box, none outside.
  int inside = 0, outside = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Rgb c = at(x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) {
        float rx = x * 1280.f / width, ry = y * 720.f / height;
        (rx >= 400 && rx < 1000 && ry >= 400 && ry < 520 ? inside : outside)++;
      }
    }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
  // The string was rendered once and then served from the cache, and the
  // same UI again is drawn from the vertices already sent: the same picture
  // without an upload. A changed fill is sent and drawn.
  size_t renders = renderer->uiRenderer().text().renders();
  const std::vector<uint8_t> first = pixels;
  const int uploads = renderer->uiRenderer().uploads();
  frame();
  frame();
  EXPECT_EQ(renderer->uiRenderer().text().renders(), renders);
  EXPECT_EQ(renderer->uiRenderer().uploads(), uploads);
  EXPECT_EQ(pixels, first);
  list.items[1].rect.fillAmount = 1;
  frame();
  EXPECT_EQ(renderer->uiRenderer().uploads(), uploads + 1);
  EXPECT_PRED3(near, px(750, 125), (Rgb{0, 255, 0}), 4) << "the bar filled all the way";
}

TEST_F(RenderTest, EveryIconDrawsSomething) {
  if (!start(640, 360)) return;
  load(std::string("[") + kFlatSky + "," + kFrontCamera + "]");
  eng::DrawList list;
  renderer->setUiSource([&list] { return &list; });
  for (int i = 1; i <= static_cast<int>(eng::Icon::Eye); ++i) {
    list.clear();
    eng::DrawRect r{{540, 260}, {200, 200}, {1, 1, 0, 1}};
    r.icon = static_cast<eng::Icon>(i);
    list.rect(r);
    frame();
    int yellow = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        Rgb c = at(x, y);
        if (c.r > 200 && c.g > 200 && c.b < 80) ++yellow;
      }
    EXPECT_GT(yellow, 150) << "icon " << i;
  }
}

TEST_F(RenderTest, ScreenshotIsAPngOfTheFrame) {
  if (!start()) return;
  load(boxScene(kFrontCamera));
  std::string path = dir + "/shot.png";
  renderer->requestScreenshot(path);
  frame();
  ASSERT_EQ(renderer->lastScreenshot(), path);
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  auto be32 = [&](size_t o) {
    return uint32_t(png[o]) << 24 | uint32_t(png[o + 1]) << 16 | uint32_t(png[o + 2]) << 8 | png[o + 3];
  };
  EXPECT_EQ(be32(16), uint32_t(width));
  EXPECT_EQ(be32(20), uint32_t(height));
  // Inflate the image data with zlib and compare with the frame read back.
  size_t idat = 33;
  uint32_t len = be32(idat);
  ASSERT_EQ(std::memcmp(&png[idat + 4], "IDAT", 4), 0);
  std::vector<uint8_t> raw(static_cast<size_t>(height) * (width * 3 + 1));
  uLongf rawLen = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawLen, &png[idat + 8], len), Z_OK);
  ASSERT_EQ(rawLen, raw.size());
  int cx = width / 2, cy = height / 2;
  const uint8_t* p = &raw[cy * (width * 3 + 1) + 1 + cx * 3];
  EXPECT_PRED3(near, (Rgb{p[0], p[1], p[2]}), kRed, 4);
  // A folder that does not exist: reported, nothing written.
  renderer->requestScreenshot(dir + "/missing/shot.png");
  frame();
  EXPECT_EQ(renderer->lastScreenshot(), "");
}

// Every shader compiles and links as GLSL ES 3.00 in an ES context and as GLSL 3.30 core.
TEST(RenderShaders, CompileForGlesAndCore) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  for (bool es : {true, false}) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_Window* w = SDL_CreateWindow("shaders", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    ASSERT_NE(ctx, nullptr) << SDL_GetError();
    eng::pinGlDriver();
    EXPECT_EQ(epoxy_is_desktop_gl(), !es);
    for (auto& s : eng::allShaders()) {
      eng::GlShader sh;
      EXPECT_TRUE(sh.build(s.name, s.vertex, s.fragment, es)) << (es ? "ES: " : "core: ") << sh.error();
    }
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A model is drawn instead of its renderer's mesh: paint takes the
// material's colour, other parts keep theirs, see-through glass shows what
// is behind it; a model that cannot be loaded draws the mesh and says so.
TEST_F(RenderTest, ModelsDrawTheirPartsOrFallBackToTheMesh) {
  if (!start()) return;
  std::filesystem::create_directories(dir + "/models");
  // Left: paint (white, tinted by the material); right: a fixed green lamp;
  // in the middle, glass in front of the paint.
  std::ofstream(dir + "/models/panels.glb") << gltfWithPanels({
      {"paint_body", "[1, 1, 1, 1]", R"({"translation": [-0.6, 0, 0], "scale": [1.2, 1, 1]})"},
      {"lamp", "[0, 1, 0, 1]", R"({"translation": [0.6, 0, 0]})"},
      {"glass", "[0, 0, 1, 0.5]", R"({"translation": [-0.3, 0, -0.5], "scale": [0.4, 0.4, 1]})"},
  });
  load(std::string("[") + kFlatSky + "," + kFrontCamera + R"(,
      {"name": "M", "components": [{"type": "MeshRenderer", "model": "models/panels",
        "material": {"color": "#ff0000", "emissive": 1}}]},
      {"name": "Gone", "position": [0, -1.2, 0], "scale": [0.5, 0.5, 0.5], "components": [{"type": "MeshRenderer",
        "mesh": "box", "model": "models/missing", "material": {"color": "#ff0000", "emissive": 1}}]}])");
  frame();
  const int cx = width / 2, cy = height / 2;
  const float ppm = height / 2 / std::tan(glm::radians(30.0f)) / 5.0f;  // pixels per metre at 5 m
  // The camera looks along +Z: world +X is to the left on screen.
  auto px = [&](float x, float y) { return at(cx - int(x * ppm), cy - int(y * ppm)); };
  EXPECT_PRED3(near, px(-0.9f, 0.3f), kRed, 6) << px(-0.9f, 0.3f);
  Rgb lamp = px(0.8f, 0.3f);
  EXPECT_GT(lamp.g, 180) << lamp;
  EXPECT_LT(lamp.r, 60) << lamp;
  Rgb glass = px(-0.3f, 0.0f);  // half blue over the red paint
  EXPECT_GT(glass.r, 90) << glass;
  EXPECT_GT(glass.b, 90) << glass;
  // The missing model: its box, below.
  EXPECT_PRED3(near, px(0.0f, -1.2f), kRed, 6) << px(0.0f, -1.2f);
  bool said = false;
  for (auto& line : rt->log().all()) said = said || line.find("models/missing") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(RenderTest, ModelsFirstSeenInTheSameFrameAllDraw) {
  // Loading a model adds its parts to the renderer's list; a frame that
  // meets several new models must not keep parts of the ones before.
  if (!start()) return;
  std::filesystem::create_directories(dir + "/models");
  const char* kinds[][2] = {{"green", "[0, 1, 0, 1]"}, {"blue", "[0, 0, 1, 1]"}, {"white", "[1, 1, 1, 1]"}};
  std::string objects;
  for (int m = 0; m < 3; ++m) {
    std::vector<GltfPanel> panels;
    panels.reserve(4);
    for (int p = 0; p < 4; ++p) panels.push_back({"lamp", kinds[m][1], R"({"scale": [0.5, 0.5, 1]})"});
    std::ofstream(dir + "/models/" + kinds[m][0] + ".glb") << gltfWithPanels(panels);
    objects += R"(, {"name": "M)" + std::to_string(m) + R"(", "position": [)" + std::to_string(1.2 * (m - 1)) +
               R"(, 0, 0], "components": [{"type": "MeshRenderer", "model": "models/)" + kinds[m][0] + R"("}]})";
  }
  load(std::string("[") + kFlatSky + "," + kFrontCamera + objects + "]");
  frame();
  const int cx = width / 2, cy = height / 2;
  const float ppm = height / 2 / std::tan(glm::radians(30.0f)) / 5.0f;
  // The camera looks along +Z: world +X is to the left on screen. Lamps
  // glow in their own colour.
  auto lit = [](int c) { return c > 180; };
  auto dark = [](int c) { return c < 60; };
  Rgb green = at(cx + int(1.2f * ppm), cy), blue = at(cx, cy), white = at(cx - int(1.2f * ppm), cy);
  EXPECT_TRUE(dark(green.r) && lit(green.g) && dark(green.b)) << green;
  EXPECT_TRUE(dark(blue.r) && dark(blue.g) && lit(blue.b)) << blue;
  EXPECT_TRUE(lit(white.r) && lit(white.g) && lit(white.b)) << white;
}

// A model small on screen draws the coarser file beside it (name_lod1.glb,
// then name_lod2.glb where there is one); one that is large draws the full
// model, and a coarser file that cannot be read leaves the full model drawn
// at every size, with a log line naming the file.
TEST_F(RenderTest, ModelsSmallOnScreenDrawTheirCoarserFiles) {
  if (!start()) return;
  std::filesystem::create_directories(dir + "/models");
  std::ofstream(dir + "/models/sheaf.glb") << gltfWithPanels({{"lamp", "[0, 1, 0, 1]"}});
  std::ofstream(dir + "/models/sheaf_lod1.glb") << gltfWithPanels({{"lamp", "[0, 0, 1, 1]"}});
  std::ofstream(dir + "/models/cracked.glb") << gltfWithPanels({{"lamp", "[1, 1, 1, 1]"}});
  std::ofstream(dir + "/models/cracked_lod1.glb") << "not a model";
  auto object = [](const char* name, const char* model, float x, float z) {
    return std::string(R"(, {"name": ")") + name + R"(", "position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
           R"(], "scale": [2.5, 2.5, 2.5], "components": [{"type": "MeshRenderer", "model": "models/)" + model + R"("}]})";
  };
  // 5 m away a 2.5 m panel's bounding sphere is about 44 pixels across its
  // radius here; 40 m away about 5.
  load(std::string("[") + kFlatSky + "," + kFrontCamera + object("Near", "sheaf", 0, 0) + object("Far", "sheaf", 16, 35) +
       object("Cracked", "cracked", -16, 35) + "]");
  frame();
  const int cx = width / 2, cy = height / 2;
  const float ppm = height / 2 / std::tan(glm::radians(30.0f));  // pixels per metre at 1 m
  // The camera looks along +Z: world +X is to the left on screen.
  const Rgb nearPx = at(cx, cy), farPx = at(cx - int(16 * ppm / 40), cy), crackedPx = at(cx + int(16 * ppm / 40), cy);
  EXPECT_TRUE(nearPx.g > 180 && nearPx.b < 60) << "the full model near: " << nearPx;
  EXPECT_TRUE(farPx.b > 180 && farPx.g < 60) << "the coarser file far away: " << farPx;
  EXPECT_TRUE(crackedPx.r > 180 && crackedPx.g > 180 && crackedPx.b > 180) << crackedPx;
  std::vector<std::string> drawn;
  for (const auto& b : renderer->sceneRenderer().batches()) drawn.push_back(eng::SceneRenderer::describe(b));
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "models/sheaf_lod1 part 0"), drawn.end());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "models/sheaf part 0"), drawn.end());
  bool said = false;
  for (auto& line : rt->log().all()) said = said || line.find("models/cracked_lod1") != std::string::npos;
  EXPECT_TRUE(said);
}

namespace {
// Pixels that differ between two frames by more than tol in any channel,
// and whether any of them got lighter.
struct Change {
  int darker = 0, lighter = 0;
};
Change compare(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, int tol = 12) {
  Change c;
  for (size_t i = 0; i + 2 < before.size(); i += 3) {
    int d = (after[i] + after[i + 1] + after[i + 2]) - (before[i] + before[i + 1] + before[i + 2]);
    if (d < -tol) ++c.darker;
    if (d > tol) ++c.lighter;
  }
  return c;
}
}  // namespace

// By day a post casts a shadow on the ground beside it; flat ground alone
// never shadows itself (no speckles), the night sky has no sun shadows, and
// a renderer can be left out of the map.
TEST_F(RenderTest, SunShadowsFallOnTheGroundOnlyFromWhatStandsOnIt) {
  if (!start()) return;
  const std::string ground =
      R"({"name": "Cam", "position": [0, 9, -9], "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Ground", "scale": [60, 1, 60], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "#a0a0a0"}]})";
  struct Case {
    const char* what;
    bool post, night;
    const char* casts;
    int minDarker;
  } cases[] = {{"post by day", true, false, "true", 60},
               {"ground alone", false, false, "true", 0},
               {"post at night", true, true, "true", 0},
               {"post that casts none", true, false, "false", 0}};
  for (const Case& c : cases) {
    load(std::string("[") + ground +
         (c.post ? std::string(R"(, {"name": "Post", "position": [0, 1.5, 0], "scale": [0.6, 3, 0.6],
            "components": [{"type": "MeshRenderer", "material": "#a0a0a0", "castShadows": )") +
                       c.casts + "}]}]"
                 : std::string("]")));
    settings->setSkybox(c.night ? eng::Skybox::night() : eng::Skybox::day());
    settings->setShadows(false);
    frame();
    std::vector<uint8_t> plain = pixels;
    settings->setShadows(true);
    frame();
    Change d = compare(plain, pixels);
    EXPECT_EQ(d.lighter, 0) << c.what;
    if (c.minDarker > 0) EXPECT_GT(d.darker, c.minDarker) << c.what;
    else EXPECT_EQ(d.darker, 0) << c.what;
  }
}

// Ground reads the sun's map only in the part of the screen where something
// can shadow it, and looks the same as ground that reads it everywhere: seen
// from afar, from beside a post (its shadow's column reaching behind the
// camera), on a plane and on the terrain.
TEST_F(RenderTest, GroundReadsTheSunsMapOnlyWhereItCanBeShadowed) {
  if (!start(320, 180)) return;
  const char* views[] = {R"("position": [0, 9, -12], "rotation": [35, 0, 0])",
                         R"("position": [-0.6, 1.6, -0.6], "rotation": [25, 180, 0])",
                         R"("position": [-6, 3, 6], "rotation": [20, 120, 0])"};
  const char* grounds[] = {R"("scale": [60, 1, 60], "components": [{"type": "MeshRenderer", "mesh": "plane",
                            "material": {"color": "#a0a0a0", "texture": "grass", "tiling": [6, 6]}}])",
                           R"("position": [-300, -0.2, -300], "scale": [600, 1, 600], "components": [{"type":
                            "MeshRenderer", "mesh": "terrain", "material": {"color": "#a0a0a0", "texture": "grass"}}])"};
  for (const char* ground : grounds)
    for (const char* view : views) {
      load(std::string(R"([{"name": "Cam", )") + view + R"(, "components": [{"type": "Camera"}]},
          {"name": "Ground", )" +
           ground + R"(},
          {"name": "Post", "position": [0, 1.5, 0], "scale": [0.6, 3, 0.6], "components": [{"type": "MeshRenderer",
            "material": "#a0a0a0"}]},
          {"name": "Post2", "position": [4, 1, 5], "scale": [0.4, 2, 0.4], "components": [{"type": "MeshRenderer",
            "material": "#a0a0a0"}]},
          {"name": "Post3", "position": [-3, 1, -6], "scale": [0.4, 2, 0.4], "components": [{"type": "MeshRenderer",
            "material": "#a0a0a0"}]}])");
      settings->setSkybox(eng::Skybox::day());
      settings->setShadows(false);
      frame();
      const std::vector<uint8_t> sunny = pixels;
      settings->setShadows(true);
      renderer->sceneRenderer().setShadowSplit(false);
      frame();
      const std::vector<uint8_t> everywhere = pixels;
      renderer->sceneRenderer().setShadowSplit(true);
      frame();
      const Change d = compare(everywhere, pixels, 3);
      EXPECT_EQ(d.darker + d.lighter, 0) << ground << " seen from " << view;
      EXPECT_GT(compare(sunny, pixels).darker, 20) << "a shadow in view: " << ground << " seen from " << view;
    }
}

// The sun's map is drawn again only when something in it moved: a still
// scene serves the last one, and after the post moves its shadow is where a
// freshly loaded scene with the post there puts it.
TEST_F(RenderTest, SunShadowMapIsServedAgainUntilSomethingInItMoves) {
  if (!start()) return;
  auto scene = [](int x) {
    return std::string(
               R"([{"name": "Cam", "position": [0, 9, -9], "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Ground", "scale": [60, 1, 60], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "#a0a0a0"}]},
      {"name": "Post", "position": [)") +
           std::to_string(x) +
           R"(, 1.5, 0], "scale": [0.6, 3, 0.6], "components": [{"type": "MeshRenderer", "material": "#a0a0a0"}]}])";
  };
  settings->setSkybox(eng::Skybox::day());
  load(scene(0));
  frame();
  EXPECT_FALSE(renderer->sceneRenderer().stats().shadowReused) << "the first frame draws the map";
  frame();
  EXPECT_TRUE(renderer->sceneRenderer().stats().shadowReused) << "nothing moved";
  const std::vector<uint8_t> still = pixels;
  rt->console().run("move Post 3 1.5 0");
  frame();
  EXPECT_FALSE(renderer->sceneRenderer().stats().shadowReused) << "the post moved";
  const std::vector<uint8_t> moved = pixels;
  load(scene(3));
  frame();
  const Change d = compare(moved, pixels);
  EXPECT_EQ(d.darker + d.lighter, 0) << "the moved post's shadow is drawn where it now stands";
  const Change m = compare(still, moved);
  EXPECT_GT(m.darker + m.lighter, 60) << "the picture changed when the post moved";
}

// While a cart drives past a still post, the post is drawn once into the
// map of what stands still and the cart over a copy of it each frame: the
// pictures are those of a map drawn whole each frame, also after the post
// itself is moved.
TEST_F(RenderTest, SunShadowOfWhatStandsStillIsKeptWhileACartDrivesPast) {
  if (!start()) return;
  const std::string scene =
      R"([{"name": "Cam", "position": [0, 9, -9], "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Ground", "scale": [60, 1, 60], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "#a0a0a0"}]},
      {"name": "Post", "position": [-3, 1.5, 0], "scale": [0.6, 3, 0.6], "components": [{"type": "MeshRenderer", "material": "#a0a0a0"}]},
      {"name": "Cart", "position": [-6, 1, 3], "scale": [2, 2, 1.2], "components": [{"type": "MeshRenderer", "material": "#a0a0a0"}]}])";
  settings->setSkybox(eng::Skybox::day());
  struct Run {
    std::vector<uint8_t> driving, postMoved;
    int kept = 0, keptAfterMove = 0;
  };
  auto drive = [&](bool keep) {
    Run r;
    renderer->sceneRenderer().setShadowCache(keep);
    load(scene);
    for (int f = 0; f < 45; ++f) {
      rt->console().run("move Cart " + std::to_string(-6.0 + 0.2 * f) + " 1 3");
      frame();
    }
    r.driving = pixels;
    r.kept = renderer->sceneRenderer().stats().shadowCached;
    rt->console().run("move Post 2 1.5 -1");
    rt->console().run("move Cart 3.2 1 3");
    frame();
    r.postMoved = pixels;
    r.keptAfterMove = renderer->sceneRenderer().stats().shadowCached;
    return r;
  };
  const Run whole = drive(false), kept = drive(true);
  EXPECT_EQ(whole.kept, 0);
  EXPECT_GE(kept.kept, 1) << "the post stood still for 45 frames";
  EXPECT_EQ(kept.keptAfterMove, 0) << "the post moved: nothing in the map of what stands still serves";
  const Change d = compare(whole.driving, kept.driving, 0), m = compare(whole.postMoved, kept.postMoved, 0);
  EXPECT_EQ(d.darker + d.lighter, 0) << "driving past the post";
  EXPECT_EQ(m.darker + m.lighter, 0) << "after the post moved";
  const Change moved = compare(kept.driving, kept.postMoved);
  EXPECT_GT(moved.darker + moved.lighter, 60) << "the post's shadow moved with it";
}

// Only what lies where a caster's outline falls in the sun's map looks the
// map up: a plank that casts none, 22 m from a tall post, still takes the
// post's long shadow under a low sun.
TEST_F(RenderTest, LongShadowReachesAReceiverFarFromItsCaster) {
  if (!start()) return;
  load(R"([{"name": "Cam", "position": [-12, 30, -0.01], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Post", "position": [0, 5, 0], "scale": [0.8, 10, 0.8], "components": [{"type": "MeshRenderer", "material": "#a0a0a0"}]},
      {"name": "Plank", "position": [-22, 0.1, 0], "scale": [4, 0.2, 4],
       "components": [{"type": "MeshRenderer", "material": "#a0a0a0", "castShadows": false}]}])");
  eng::Skybox sky = eng::Skybox::day();
  sky.sunDirection = {1.0f, 0.35f, 0.0f};  // low in the east: the post's shadow runs 28 m west
  settings->setSkybox(sky);
  settings->setShadows(false);
  frame();
  const std::vector<uint8_t> plain = pixels;
  settings->setShadows(true);
  frame();
  const Change d = compare(plain, pixels);
  EXPECT_GT(d.darker, 60) << "the post's shadow across the plank";
  EXPECT_EQ(d.lighter, 0);
}

// A model draws into the sun's map at the level of detail its size in the
// map's texels allows, while the camera near it draws the full model: the
// shadow is still there, the camera's picture and figures are the full
// model's alone (the map's stand-in is never drawn on screen), and a model
// that is coarse on screen anyway, or casts no shadow, adds nothing.
TEST_F(RenderTest, ModelsCastTheirCoarserLevelIntoTheSunsMap) {
  if (!start(640, 360)) return;
  std::filesystem::create_directories(dir + "/models");
  // A closed 1 m cube of six panels (each faces out); the full model has
  // every face twice, the coarser file once.
  const char* faces[6] = {R"({"translation": [0, 0, -0.5]})",
                          R"({"translation": [0, 0, 0.5], "rotation": [0, 1, 0, 0]})",
                          R"({"translation": [-0.5, 0, 0], "rotation": [0, 0.7071068, 0, 0.7071068]})",
                          R"({"translation": [0.5, 0, 0], "rotation": [0, -0.7071068, 0, 0.7071068]})",
                          R"({"translation": [0, 0.5, 0], "rotation": [0.7071068, 0, 0, 0.7071068]})",
                          R"({"translation": [0, -0.5, 0], "rotation": [-0.7071068, 0, 0, 0.7071068]})"};
  std::vector<GltfPanel> full, coarse;
  for (int twice = 0; twice < 2; ++twice)
    for (const char* f : faces) full.push_back({"paint", "[1, 1, 1, 1]", f});
  for (const char* f : faces) coarse.push_back({"paint", "[1, 1, 1, 1]", f});
  std::ofstream(dir + "/models/block.glb") << gltfWithPanels(full);
  std::ofstream(dir + "/models/block_lod1.glb") << gltfWithPanels(coarse);
  // On screen every face; in the map its four walls (flat pieces cast none).
  constexpr long kFull = 24, kCoarse = 12, kCoarseWalls = 8, kGround = 2;
  struct Case {
    const char* what;
    const char* camera;  // the camera's position; it looks down at 45 degrees
    const char* casts;
    long screenTriangles, mapTriangles;
    bool shadow;
  } cases[] = {
      {"near: the full model on screen, the coarser in the map", "[0, 5, -5]", "true", kFull, kCoarseWalls, true},
      {"far: the coarser one on screen and in the map", "[0, 20, -20]", "true", kCoarse, kCoarseWalls, true},
      {"near, casting no shadow", "[0, 5, -5]", "false", kFull, 0, false},
  };
  for (const Case& c : cases) {
    // 1.3 m from its middle to a corner: 22 of the map's 6 cm texels,
    // under the coarser file's 36, and some 60 pixels on screen from 7 m.
    load(std::string(R"([{"name": "Cam", "position": )") + c.camera +
         R"(, "rotation": [45, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Ground", "scale": [60, 1, 60], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "#a0a0a0"}]},
      {"name": "Block", "position": [0, 0.75, 0], "scale": [1.5, 1.5, 1.5],
       "components": [{"type": "MeshRenderer", "model": "models/block", "material": "#a0a0a0", "castShadows": )" +
         c.casts + "}]}]");
    settings->setSkybox(eng::Skybox::day());
    settings->setShadows(false);
    frame();
    const std::vector<uint8_t> plain = pixels;
    settings->setShadows(true);
    frame();
    const auto& st = renderer->sceneRenderer().stats();
    EXPECT_EQ(st.triangles, c.screenTriangles + kGround) << c.what;
    EXPECT_EQ(st.shadowTriangles, c.mapTriangles) << c.what;
    EXPECT_EQ(st.culled, 0) << c.what;
    std::vector<std::string> drawn;
    for (const auto& b : renderer->sceneRenderer().batches()) drawn.push_back(eng::SceneRenderer::describe(b));
    const bool coarseOnScreen = c.screenTriangles == kCoarse;
    for (const std::string& d : drawn) {
      if (d.find("models/block") == 0) {
        EXPECT_EQ(d.find("_lod1") != std::string::npos, coarseOnScreen) << c.what << ": " << d;
      }
    }
    const Change d = compare(plain, pixels);
    EXPECT_EQ(d.lighter, 0) << c.what;
    if (c.shadow) {
      EXPECT_GT(d.darker, 60) << c.what << ": the block's shadow";
    } else {
      EXPECT_EQ(d.darker, 0) << c.what;
    }
  }
}

// Whatever the buffer held before (a colour the frame never draws), a
// frame is the one drawn over a cleared buffer, by day and by night, glass
// and all: what the clear is trusted to leave is really drawn over.
TEST_F(RenderTest, AFrameShowsNothingOfWhatTheBufferHeldBefore) {
  if (!start()) return;
  load(R"([{"name": "Cam", "position": [0, 2, -5], "rotation": [20, 0, 0], "components": [{"type": "Camera"}]},
      {"name": "Box", "components": [{"type": "MeshRenderer", "material": {"color": "#cc3322", "texture": "metal"}}]},
      {"name": "Pane", "position": [1.2, 0.6, -1], "scale": [1, 1, 0.05],
       "components": [{"type": "MeshRenderer", "material": "#80c0ff66"}]}])");
  for (bool night : {false, true}) {
    settings->setSkybox(night ? eng::Skybox::night() : eng::Skybox::day());
    frame();  // the programs are made while the first one draws
    frame();
    const std::vector<uint8_t> clean = pixels;
    for (const auto& before : {std::array<float, 3>{1, 0, 1}, std::array<float, 3>{0, 1, 0}}) {
      glClearColor(before[0], before[1], before[2], 1);
      glClear(GL_COLOR_BUFFER_BIT);
      frame();
      const Change d = compare(clean, pixels, 0);
      EXPECT_EQ(d.darker + d.lighter, 0) << (night ? "night" : "day") << ": pixels left from before the frame";
    }
  }
}

// Long flat ground (a 380 m road with its markings, a 600 m textured
// ground) is drawn in pieces cut where its texture repeats: the picture is
// the one drawn whole, by day with the sun's shadows and at night under a
// lamp by the road.
TEST_F(RenderTest, GroundDrawnInPiecesLooksAsDrawnWhole) {
  if (!start()) return;
  const std::string scene =
      R"([{"name": "Cam", "position": [3, 6, -20], "rotation": [12, 10, 0], "components": [{"type": "Camera"}]},
      {"name": "Ground", "position": [0, -0.02, 0], "scale": [600, 1, 600],
       "components": [{"type": "MeshRenderer", "mesh": "plane", "material": {"color": "#7d8a6a", "texture": "grass", "tiling": [120, 120]}}]},
      {"name": "Road", "rotation": [0, 20, 0], "scale": [12, 0.04, 380],
       "components": [{"type": "MeshRenderer", "material": {"color": "#c9c9cd", "texture": "roadMarkings", "tiling": [1, 31.67]}}]},
      {"name": "Post", "position": [-4, 1.5, 10], "scale": [0.5, 3, 0.5], "components": [{"type": "MeshRenderer", "material": "#a0a0a0"}]},
      {"name": "Lamp", "position": [-3, 5, 30], "components": [{"type": "Light", "kind": "point", "intensity": 3, "range": 14}]}])";
  for (const bool night : {false, true}) {
    settings->setSkybox(night ? eng::Skybox::night() : eng::Skybox::day());
    std::vector<uint8_t> pictures[2];
    for (const bool pieces : {false, true}) {
      renderer->sceneRenderer().setGroundPieces(pieces);
      load(scene);
      frame();
      pictures[pieces ? 1 : 0] = pixels;
    }
    const Change d = compare(pictures[0], pictures[1], 6);
    EXPECT_EQ(d.darker + d.lighter, 0) << (night ? "night" : "day");
  }
}

// At night each draw takes only the lights that reach what it draws: two
// lamps far apart light two pools with the dark ground between them
// untouched (the 80 m ground is drawn in pieces, each with the lamp over
// it), a box beside one lamp takes it, and a box far from both takes none
// (its draw works out no light at all) and stays as dark as by no lamp.
TEST_F(RenderTest, LocalLightsLightOnlyWhatTheyReach) {
  if (!start()) return;
  auto scene = [](bool lamps) {
    auto lamp = [](const char* name, float x) {
      return std::string(R"(, {"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
             R"(, 2, 0], "components": [{"type": "Light", "kind": "point", "intensity": 3, "range": 5}]})";
    };
    return std::string(
               R"([{"name": "Cam", "position": [0, 30, -0.01], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Ground", "scale": [80, 1, 80], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "#808080"}]},
        {"name": "Near", "position": [-10, 0.5, 2], "components": [{"type": "MeshRenderer", "material": "#808080"}]},
        {"name": "Far", "position": [0, 0.5, 12], "components": [{"type": "MeshRenderer", "material": "#808080"}]})") +
           (lamps ? lamp("A", -10) + lamp("B", 10) : std::string()) + "]";
  };
  settings->setSkybox(eng::Skybox::night());
  load(scene(false));
  frame();
  const float ppm = height / 2 / 30.0f / std::tan(glm::radians(30.0f));  // pixels per metre on the ground
  auto px = [&](float x, float z) {
    return at(width / 2 + static_cast<int>(x * ppm), height / 2 + static_cast<int>(z * ppm));
  };
  const Rgb farDark = px(0, 12);
  load(scene(true));
  frame();
  const auto& st = renderer->sceneRenderer().stats();
  EXPECT_EQ(st.lights, 2);
  EXPECT_EQ(st.lightDraws, 3) << "the ground's pieces under each lamp (one lamp each) and the near box (one); the far "
                                 "box and the ground between the lamps take none";
  const Rgb middle = px(0, 0), left = px(-10, -2), right = px(10, 0), nearBox = px(-10, 2), farBox = px(0, 12);
  EXPECT_GT(left.r, middle.r + 40) << left << " vs " << middle;
  EXPECT_GT(right.r, middle.r + 40) << right << " vs " << middle;
  EXPECT_GT(nearBox.r, middle.r + 40) << nearBox << " vs " << middle;
  EXPECT_PRED3(near, farBox, farDark, 1) << farBox << " vs " << farDark;
}

// A tractor's pair of headlights (range 40 m, aimed 3 degrees down) lights
// the road 30 m ahead, and not the ground beside the beams.
TEST_F(RenderTest, HeadlightPairLightsTheRoadFarAhead) {
  if (!start()) return;
  auto scene = [](bool on) {
    std::string s = R"([{"name": "Cam", "position": [0, 3, -4], "rotation": [8, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Ground", "scale": [200, 1, 200], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "#808080"}]})";
    for (float x : {-0.7f, 0.7f})
      if (on)
        s += R"(, {"name": "Head", "position": [)" + std::to_string(x) + R"(, 1.2, 0], "rotation": [3, 0, 0],
          "components": [{"type": "Light", "kind": "spot", "intensity": 3, "range": 40, "spotAngle": 50}]})";
    return s + "]";
  };
  // Where the ground 30 m ahead and 30 m ahead but 25 m aside are on screen
  // (loading a scene puts the day sky back: the night is set after each load).
  load(scene(false));
  settings->setSkybox(eng::Skybox::night());
  frame();
  const glm::vec3 eye(0, 3, -4), forward(0, -std::sin(glm::radians(8.0f)), std::cos(glm::radians(8.0f)));
  const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), float(width) / float(height), 0.1f, 1000.0f) *
                             glm::lookAt(eye, eye + forward, glm::vec3(0, 1, 0));
  auto screen = [&](glm::vec3 w) {
    const glm::vec4 c = viewProj * glm::vec4(w, 1.0f);
    return std::pair<int, int>{static_cast<int>((c.x / c.w * 0.5f + 0.5f) * width),
                               static_cast<int>((0.5f - c.y / c.w * 0.5f) * height)};
  };
  const auto [ax, ay] = screen(glm::vec3(0, 0, 30));
  const auto [sx, sy] = screen(glm::vec3(25, 0, 30));
  const Rgb darkAhead = at(ax, ay), darkSide = at(sx, sy);
  load(scene(true));
  settings->setSkybox(eng::Skybox::night());
  frame();
  EXPECT_GT(at(ax, ay).r, darkAhead.r + 20) << at(ax, ay) << " vs " << darkAhead;
  EXPECT_PRED3(near, at(sx, sy), darkSide, 1) << at(sx, sy) << " vs " << darkSide;
}

// At night the lamp lights the wall behind the glass, and the glass still
// draws where it stands, over the lit wall.
TEST_F(RenderTest, GlassDrawsInItsPlaceAfterTheLampsPasses) {
  if (!start()) return;
  std::filesystem::create_directories(dir + "/models");
  std::ofstream(dir + "/models/pane.glb") << gltfWithPanels({{"glass", "[0, 0, 1, 0.5]", R"({"scale": [0.6, 0.6, 1]})"}});
  load(std::string("[") + kFrontCamera + R"(,
      {"name": "Wall", "position": [0, 0, 3], "scale": [12, 12, 1], "components": [{"type": "MeshRenderer", "mesh": "box",
        "material": "#808080"}]},
      {"name": "Pillar", "position": [2, 0, 1], "scale": [0.5, 3, 0.5], "components": [{"type": "MeshRenderer", "mesh": "box",
        "material": "#808080"}]},
      {"name": "Lamp", "position": [0, 0, 1], "components": [{"type": "Light", "kind": "point", "intensity": 3, "range": 6}]},
      {"name": "Pane", "components": [{"type": "MeshRenderer", "model": "models/pane",
        "material": {"color": "#ffffff", "emissive": 1}}]}])");
  settings->setSkybox(eng::Skybox::night());
  frame();
  ASSERT_GE(renderer->sceneRenderer().stats().lightDraws, 1);
  const float ppm = height / 2 / std::tan(glm::radians(30.0f)) / 5.0f;  // pixels per metre at 5 m
  Rgb pane = at(width / 2, height / 2), wall = at(width / 2, height / 2 - static_cast<int>(1.2f * ppm));
  EXPECT_GT(pane.b, wall.b + 20) << pane << " over the wall's " << wall;
  EXPECT_LT(pane.r, wall.r - 40) << pane << " over the wall's " << wall;
}

// What is small beside the fog's scale takes its fog per vertex, and what is
// small on screen its lamps too: the fog comes out as the per-pixel fog of
// something big at the same distance, and a lamp still lights a far sphere.
TEST_F(RenderTest, WhatIsSmallIsFoggedAndLitPerVertexLikeTheRest) {
  if (!start()) return;
  // Thick blue fog: a white self-lit face 40 m away is about half way to it.
  const char* foggy = R"({"name": "Sky", "components": [{"type": "SceneSky", "skybox": {"top": "#2040a0",
      "horizon": "#2040a0", "ground": "#2040a0", "fogColor": "#2040a0", "sunIntensity": 0, "fogDensity": 0.02}}]})";
  const char* camera = R"({"name": "Cam", "components": [{"type": "Camera", "fov": 60}]})";
  // Their faces towards the camera both 39.5 m ahead, 12 m to either side:
  // a 4 m box (fog per vertex) and a 30 m board (per pixel).
  load(std::string("[") + foggy + "," + camera + R"(,
      {"name": "Small", "position": [12, 0, 41.5], "scale": [4, 4, 4], "components": [{"type": "MeshRenderer",
        "mesh": "box", "material": {"color": "#ffffff", "emissive": 1}}]},
      {"name": "Big", "position": [-12, 0, 40], "scale": [-30, 30, 1], "components": [{"type": "MeshRenderer",
        "mesh": "box", "material": {"color": "#ffffff", "emissive": 1}}]}])");
  frame();
  const float ppm = height / 2 / std::tan(glm::radians(30.0f)) / 39.5f;  // pixels per metre on the faces
  const int dx = static_cast<int>(12 * ppm);
  const Rgb small = at(width / 2 - dx, height / 2), big = at(width / 2 + dx, height / 2);
  EXPECT_GT(small.r, 80);
  EXPECT_LT(small.r, 200);
  EXPECT_PRED3(near, small, big, 3) << small << " vs " << big;

  // At night a grey sphere 30 m away (a few pixels across) with and without a lamp just in front of it.
  auto night = [&](bool lamp) {
    load(std::string("[") + camera + R"(,
        {"name": "Sky", "components": [{"type": "SceneSky", "skybox": {"base": "night"}}]},
        {"name": "Ball", "position": [0, 0, 30], "scale": [1.5, 1.5, 1.5], "components": [{"type": "MeshRenderer",
          "mesh": "sphere", "material": "#808080"}]})" +
         (lamp ? R"(, {"name": "Lamp", "position": [0, 0, 28], "components": [{"type": "Light", "kind": "point",
          "intensity": 3, "range": 5}]})"
               : "") +
         "]");
    frame();
    return at(width / 2, height / 2);
  };
  const Rgb dark = night(false), lit = night(true);
  EXPECT_EQ(renderer->sceneRenderer().stats().lightDraws, 1);
  EXPECT_GT(lit.r, dark.r + 40) << lit << " vs " << dark;
}
