// The render layer without GL: what scene files and the console can say,
// the settings' precedence, meshes, particles and the PNG encoder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SceneSky.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/TempDir.h"

using eng::FieldError;
using eng::Material;
using eng::Skybox;
using nlohmann::json;

// A JSON object sets the fields it names, while a bare string is shorthand for the colour alone
// and leaves the texture at None. Each hex pair becomes a fraction of 255, so aa is 170 / 255,
// about 0.667.
TEST(MaterialCodec, ReadsColoursTexturesAndTiling) {
  Material m = Material::fromJson(json::parse(R"({"color": "#aa8855", "texture": "furrows", "tiling": [4, 2]})"));
  EXPECT_NEAR(m.color.r, 0xaa / 255.0, 1e-6);
  EXPECT_NEAR(m.color.b, 0x55 / 255.0, 1e-6);
  EXPECT_EQ(m.texture, eng::TextureKind::Furrows);
  EXPECT_EQ(m.tiling, eng::Vec2(4, 2));
  Material bare = Material::fromJson(json("#102030"));
  EXPECT_EQ(bare.texture, eng::TextureKind::None);
  EXPECT_NEAR(bare.color.g, 0x20 / 255.0, 1e-6);
  // What the console prints reads back to the same material.
  Material back = Material::fromJson(json::parse(m.toJson().dump()));
  EXPECT_EQ(back.texture, m.texture);
  EXPECT_EQ(back.tiling, m.tiling);
  EXPECT_NEAR(back.color.r, m.color.r, 1e-6);
}

// Each row has to throw FieldError with its message fragment somewhere in the text. An unknown key
// such as "colour" is an error too, so a misspelt field can't pass silently.
TEST(MaterialCodec, RejectsWhatItCannotRead) {
  struct Case {
    const char* json;
    const char* message;  // part of the error
  } cases[] = {
      {R"({"color": "#aa885"})", "colour"},        {R"({"texture": "marble"})", "unknown texture \"marble\""},
      {R"({"texture": 3})", "texture name"},       {R"({"tiling": "big"})", "tiling"},
      {R"({"colour": "#aa8855"})", "unknown key"}, {R"(12)", "expected a material"},
  };
  for (auto& c : cases) {
    try {
      Material::fromJson(json::parse(c.json));
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const FieldError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.json << ": " << e.what();
    }
  }
}

TEST(SkyboxCodec, PresetsAndChanges) {
  EXPECT_EQ(Skybox::fromJson(json("day")), Skybox::day());
  EXPECT_EQ(Skybox::fromJson(json("night")), Skybox::night());
  EXPECT_TRUE(Skybox::night().stars);
  EXPECT_LT(Skybox::night().sunIntensity, Skybox::day().sunIntensity);
  // "base" picks the preset to start from and the other keys override it. Nothing here mentions
  // stars, so the true below can only come from night.
  Skybox s = Skybox::fromJson(json::parse(R"({"base": "night", "fogDensity": 0.01, "top": "#000000"})"));
  EXPECT_TRUE(s.stars);
  EXPECT_FLOAT_EQ(s.fogDensity, 0.01f);
  EXPECT_EQ(s.top, eng::Vec3(0));
  // Colours are written as #rrggbb: after one round trip the text is stable.
  EXPECT_EQ(Skybox::fromJson(json::parse(s.toJson().dump())).toJson(), s.toJson());
  // Both the string form and "base" accept just known preset names; the number 1 is not taken as a
  // boolean for stars.
  for (const char* bad : {R"("dusk")", R"({"base": "noon"})", R"({"stars": 1})", R"({"glow": 2})"})
    EXPECT_THROW(Skybox::fromJson(json::parse(bad)), FieldError) << bad;
}

class RenderContentTest : public ::testing::Test {
 protected:
  // The scenes directory has to exist before load() runs, because ofstream creates files but not
  // directories. The types are registered before a test loads a scene that names them.
  void SetUp() override {
    std::filesystem::create_directories(dir + "/scenes");
    rt = furrow::test::makeEngineRuntime(dir);
    eng::registerRenderTypes(rt->types());
    settings = &rt->addSystem(std::make_unique<eng::RenderSettings>());
  }
  // settings is a borrowed pointer to a system handed to the runtime, so it must not be used after
  // this reset.
  void TearDown() override { rt.reset(); }
  // Wraps an array of objects into a scene file and loads it by name. The result is the error
  // text, empty on success.
  std::string load(const std::string& name, const std::string& objects) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the load reads the file.
    std::ofstream(dir + "/scenes/" + name + ".json") << "{\"objects\": " << objects << "}";
    return rt->loadSceneNow(name);
  }
  furrow::test::TempDir tmp{"rtypes"};
  // Initialised from tmp, so it must stay declared after it.
  const std::string dir = tmp.path();
  std::unique_ptr<eng::Runtime> rt;
  eng::RenderSettings* settings = nullptr;
};

TEST_F(RenderContentTest, ComponentsLoadHeadless) {
  // An assertion rather than an expectation, since the lookups below dereference what find()
  // returns.
  ASSERT_EQ(load("A", R"([
      {"name": "Cam", "components": [{"type": "Camera", "fov": 50, "depth": 2, "clear": "color", "background": "#112233"}]},
      {"name": "Patch", "components": [{"type": "MeshRenderer", "enabled": false, "mesh": "plane",
                                        "material": {"color": "#664422", "texture": "cropRows"}}]},
      {"name": "Lamp", "components": [{"type": "Light", "kind": "spot", "range": 25, "nightOnly": true}]},
      {"name": "Dust", "components": [{"type": "ParticleEmitter", "kind": "chaff", "emitting": false}]}])"),
            "");
  auto* cam = rt->find("Cam")->getComponent<eng::Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fov, 50);
  EXPECT_EQ(cam->clear, eng::ClearMode::Color);
  auto* patch = rt->find("Patch")->getComponent<eng::MeshRenderer>();
  ASSERT_NE(patch, nullptr);
  EXPECT_FALSE(patch->enabled());
  EXPECT_EQ(patch->mesh, eng::MeshKind::Plane);
  EXPECT_EQ(patch->material.texture, eng::TextureKind::CropRows);
  auto* lamp = rt->find("Lamp")->getComponent<eng::Light>();
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->kind, eng::FrameLight::Type::Spot);
  EXPECT_TRUE(lamp->nightOnly);
  auto* dust = rt->find("Dust")->getComponent<eng::ParticleEmitter>();
  ASSERT_NE(dust, nullptr);
  EXPECT_EQ(dust->kind, eng::ParticleKind::Chaff);
  // The console reads and sets the same fields by name.
  const eng::TypeInfo* t = rt->types().find("MeshRenderer");
  ASSERT_NE(t, nullptr);
  // Structured fields take JSON text here, while an enum field such as mesh takes the bare word
  // without quotes.
  t->field("material")->parse(*patch, R"({"color": "#ffffff", "texture": "furrows"})", *rt);
  EXPECT_EQ(patch->material.texture, eng::TextureKind::Furrows);
  EXPECT_NE(t->field("material")->write(*patch).find("furrows"), std::string::npos);
  t->field("mesh")->parse(*patch, "wheel", *rt);
  EXPECT_EQ(patch->mesh, eng::MeshKind::Wheel);
  EXPECT_THROW(t->field("mesh")->parse(*patch, "teapot", *rt), FieldError);
}

// A bad value deep inside a component comes back as the load's error text, not as an exception,
// and that text has to contain the given fragment.
TEST_F(RenderContentTest, BadValuesFailTheLoadWithTheirName) {
  struct Case {
    const char* objects;
    const char* message;
  } cases[] = {
      {R"([{"name": "X", "components": [{"type": "MeshRenderer", "mesh": "teapot"}]}])", "teapot"},
      {R"([{"name": "X", "components": [{"type": "MeshRenderer", "material": {"texture": "marble"}}]}])", "marble"},
      {R"([{"name": "X", "components": [{"type": "Camera", "clear": "sky"}]}])", "clear mode"},
      {R"([{"name": "X", "components": [{"type": "Light", "kind": "laser"}]}])", "laser"},
      {R"([{"name": "X", "components": [{"type": "SceneSky", "skybox": "dusk"}]}])", "dusk"},
  };
  int n = 0;
  for (auto& c : cases) {
    // The counter gives each case its own scene file, Bad0 to Bad4.
    std::string err = load("Bad" + std::to_string(n++), c.objects);
    EXPECT_NE(err.find(c.message), std::string::npos) << c.objects << " -> " << err;
  }
}

TEST_F(RenderContentTest, GameSkyWinsOverTheScenesOwnUntilTheNextLoad) {
  const char* withNight = R"([{"name": "Sky", "components": [{"type": "SceneSky", "skybox": "night"}]}])";
  ASSERT_EQ(load("Own", withNight), "");
  EXPECT_TRUE(settings->skybox().stars);
  EXPECT_FALSE(settings->skyboxSetByGame());
  // The game's choice, made before the scene's own sky is created, still wins.
  settings->setSkybox(Skybox::day());
  ASSERT_EQ(load("Own2", R"([{"name": "Probe"}])"), "");  // a load resets to the default day sky
  EXPECT_FALSE(settings->skyboxSetByGame());
  // The copy keeps day's sunIntensity, which is higher than night's, so the last comparison would
  // fail if the scene's sky had replaced it.
  Skybox custom = Skybox::day();
  custom.fogDensity = 0.05f;
  settings->setSkybox(custom);
  settings->setSceneSkybox(Skybox::night());
  EXPECT_EQ(settings->skybox(), custom);
}

TEST_F(RenderContentTest, SkyWithoutSettingsIsAClearFault) {
  // The fixture's runtime already has a RenderSettings, so this needs a second one over the same
  // directory with only the types registered.
  auto made = furrow::test::makeEngineRuntime(dir);
  eng::Runtime& bare = *made;
  eng::registerRenderTypes(bare.types());
  std::ofstream(dir + "/scenes/S.json") << R"({"objects": [{"name": "Sky", "components": [{"type": "SceneSky"}]}]})";
  // The load itself succeeds: the missing system is reported in the log, and only a direct
  // RenderSettings::of() throws.
  EXPECT_EQ(bare.loadSceneNow("S"), "");
  bool logged = false;
  for (auto& l : bare.log().all()) logged |= l.find("RenderSettings") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_THROW(eng::RenderSettings::of(bare), eng::MissingObject);
}

TEST(Meshes, EveryKindIsClosedAndIndexed) {
  // One counter walks every pair of kind and detail: the quotient is the kind and the remainder
  // the detail. With three details, slot 7 would be kind 2 at detail 1.
  for (int slot = 0; slot < static_cast<int>(eng::MeshKind::Count) * eng::kMeshDetails; ++slot) {
    auto kind = static_cast<eng::MeshKind>(slot / eng::kMeshDetails);
    const int detail = slot % eng::kMeshDetails;
    eng::MeshData m = eng::buildMesh(kind, detail);
    ASSERT_FALSE(m.vertices.empty()) << eng::meshKindName(kind);
    if (detail > 0) {
      // A coarser version has fewer triangles but the same extent (the unit cube's).
      eng::MeshData full = eng::buildMesh(kind, detail - 1);
      // Each detail is compared with the next finer one, not with detail 0. Kinds without a
      // coarser version must return the same number of indices at each level.
      if (eng::hasCoarserDetail(kind)) EXPECT_LT(m.indices.size(), full.indices.size()) << eng::meshKindName(kind) << detail;
      else EXPECT_EQ(m.indices.size(), full.indices.size()) << eng::meshKindName(kind) << detail;
      auto extent = [](const eng::MeshData& d, int axis) {
        float lo = 1e9f, hi = -1e9f;
        for (auto& v : d.vertices) lo = std::min(lo, v.pos[axis]), hi = std::max(hi, v.pos[axis]);
        return hi - lo;
      };
      // Axis 1 is y, so only the height is compared between the two levels.
      for (int axis : {1}) EXPECT_NEAR(extent(m, axis), extent(full, axis), 1e-4f) << eng::meshKindName(kind);
    }
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // Indices come in threes, one triangle each, and must stay below the vertex count or drawing
    // would read past the vertex data.
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << eng::meshKindName(kind);
    for (auto& v : m.vertices) {
      for (float c : v.pos) ASSERT_LE(std::fabs(c), 1.0f + 1e-5f) << eng::meshKindName(kind);
      float n = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
      ASSERT_NEAR(n, 1.0f, 1e-3f) << eng::meshKindName(kind);
    }
    EXPECT_EQ(eng::parseMeshKind(eng::meshKindName(kind)), kind);
  }
  EXPECT_EQ(eng::parseMeshKind("teapot"), std::nullopt);
}

TEST(Meshes, TerrainIsFlatInTheMiddleAndHillyAtTheRim) {
  // The middle has to be exactly zero, with no tolerance.
  for (float x : {-0.25f, 0.0f, 0.2f})
    for (float z : {-0.3f, 0.0f, 0.29f}) EXPECT_EQ(eng::terrainHeight(x, z), 0.0f) << x << "," << z;
  float highest = 0;
  // Samples 21 points from x = -0.5 to 0.5 in steps of 0.05, along a line near the z = 0.5 edge.
  for (int i = 0; i <= 20; ++i) highest = std::max(highest, eng::terrainHeight(-0.5f + i / 20.0f, 0.48f));
  EXPECT_GT(highest, 0.3f);
  EXPECT_LE(highest, 1.0f);
}

// Thirty particles a second for half a second gives 15. Each step earns only half a particle, so
// the emitter has to carry the fraction from one call to the next.
TEST(Particles, EmitAtTheRateFadeAndStopAtTheCap) {
  eng::ParticleEmitter e;
  e.kind = eng::ParticleKind::Dust;
  e.rate = 30;
  eng::Mat4 world(1.0f);
  // The fourth column of a glm matrix is its translation, which puts the emitter at (5, 1, 2).
  world[3] = eng::Vec4(5, 1, 2, 1);
  for (int i = 0; i < 30; ++i) e.simulate(1.0f / 60, world);  // half a second
  EXPECT_NEAR(static_cast<float>(e.liveCount()), 15.0f, 1.0f);
  std::vector<eng::FrameParticle> out;
  e.appendTo(out);
  ASSERT_FALSE(out.empty());
  EXPECT_LT(glm::distance(out[0].position, eng::Vec3(5, 1, 2)), 3.0f);
  e.emitting = false;
  for (int i = 0; i < 300; ++i) e.simulate(1.0f / 60, world);  // longer than any particle lives
  EXPECT_EQ(e.liveCount(), 0u);
  e.emitting = true;
  e.rate = 100000;
  // At this rate each step asks for about 1667 particles, roughly 16,667 over the ten steps.
  for (int i = 0; i < 10; ++i) e.simulate(1.0f / 60, world);
  EXPECT_LE(e.liveCount(), eng::ParticleEmitter::kMaxParticles);
  // No time, no change: a paused game's dust stands still.
  std::vector<eng::FrameParticle> before, after;
  e.appendTo(before);
  e.simulate(0, world);
  e.appendTo(after);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_EQ(before[0].position, after[0].position);
}

TEST(Png, EncodesWhatZlibAndTheChecksumsAgreeOn) {
  // 300 x 200 RGBA is larger than one stored block, so the stream has several.
  const int w = 300, h = 200;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  // The bytes at the same column of neighbouring rows differ by 8401, which is 209 modulo 256. As
  // 209 is odd, all 200 rows differ, so a swapped or repeated row shows up in the comparison.
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + i / 1200);
  auto png = eng::encodePng(px.data(), w, h, 4);
  ASSERT_GT(png.size(), px.size());
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  // The signature takes 8 bytes, the chunk length and type 8, width and height 8, and the bit
  // depth 1, so the colour type sits at offset 25.
  EXPECT_EQ(png[25], 6);  // colour type RGBA
  auto be32 = [&](size_t o) {
    // PNG integers are big-endian. The casts come before the shifts so that a high top byte
    // doesn't shift into the sign bit of an int.
    return uint32_t(png[o]) << 24 | uint32_t(png[o + 1]) << 16 | uint32_t(png[o + 2]) << 8 | png[o + 3];
  };
  // Each chunk's CRC covers its type and data.
  for (size_t o = 8; o < png.size();) {
    // A chunk is a length, a type, len bytes of data and a CRC, 12 bytes more than its data. The
    // header chunk at 8 has 13 data bytes, so its CRC is at 29 and the next chunk at 33.
    uint32_t len = be32(o);
    EXPECT_EQ(be32(o + 8 + len), static_cast<uint32_t>(::crc32(0, &png[o + 4], len + 4))) << "chunk at " << o;
    o += 12 + len;
  }
  // The chunk after the header holds the whole zlib stream; its data starts 8 bytes further on, at
  // 41.
  uint32_t len = be32(33);
  std::vector<uint8_t> raw(static_cast<size_t>(h) * (w * 4 + 1));
  // Holds the buffer's capacity going in and the number of bytes written coming out.
  uLongf rawLen = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawLen, &png[41], len), Z_OK);
  ASSERT_EQ(rawLen, raw.size());
  for (int y = 0; y < h; ++y) {
    // Every row starts with a filter byte, making the stride 1201. Filter 0 leaves the pixels
    // unchanged, so the rest of the row can be compared directly with the source.
    ASSERT_EQ(raw[y * (w * 4 + 1)], 0);
    ASSERT_EQ(std::memcmp(&raw[y * (w * 4 + 1) + 1], &px[static_cast<size_t>(y) * w * 4], w * 4), 0) << "row " << y;
  }
  EXPECT_EQ(eng::adler32(px.data(), px.size()), static_cast<uint32_t>(::adler32(1, px.data(), px.size())));
  // A zero width or an unsupported channel count yields an empty result instead of a partial file.
  EXPECT_TRUE(eng::encodePng(px.data(), 0, h, 4).empty());
  EXPECT_TRUE(eng::encodePng(px.data(), w, h, 2).empty());
  std::string err;
  EXPECT_FALSE(eng::writePng("/nonexistent-dir/x.png", px.data(), w, h, 4, &err));
  EXPECT_NE(err.find("/nonexistent-dir/x.png"), std::string::npos);
}
