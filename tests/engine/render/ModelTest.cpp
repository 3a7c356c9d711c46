// Models without GL: names, loading glTF (node transforms baked, parts by
// material, what material names mean), bad files, and the game's own models.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GltfFixture.h"
#include "engine/render/Model.h"
#include "tests/support/TempDir.h"

using eng::ModelData;
using eng::Vec3;

namespace {

class ModelFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  furrow::test::TempDir tmp{"model"};
  const std::string dir = tmp.path();
};

Vec3 vertex(const ModelData& m, size_t part, uint32_t index) {
  const auto& v = m.parts[part].mesh.vertices[m.parts[part].mesh.indices[index]];
  return Vec3(v.pos[0], v.pos[1], v.pos[2]);
}

}  // namespace

TEST(ModelNames, OnlyPlainPathsInsideTheContentFolder) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"models/tractor_sprout", true},
               {"models/sub/Wheel-2", true},
               {"", false},
               {"/etc/passwd", false},
               {"models/../../x", false},
               {"models//x", false},
               {"models/", false},
               {"models/a.b", false},
               {"models\\x", false},
               {"models/x y", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(eng::isValidModelName(c.name), c.ok) << c.name;
    EXPECT_EQ(eng::modelId(c.name) >= 0, c.ok) << c.name;
  }
  // One id per name, and back.
  EXPECT_EQ(eng::modelId("models/a"), eng::modelId("models/a"));
  EXPECT_NE(eng::modelId("models/a"), eng::modelId("models/b"));
  EXPECT_EQ(eng::modelName(eng::modelId("models/b")), "models/b");
  EXPECT_EQ(eng::modelName(-1), "");
}

TEST_F(ModelFiles, NodeTransformsAreBakedAndMaterialsMakeParts) {
  using rendertest::GltfPanel;
  // Two panels share the paint material (one part); a mirrored lamp; glass.
  std::string path = write("m.gltf", rendertest::gltfWithPanels({
                                         {"paint_body", "[1, 0.5, 0.25, 1]", R"({"translation": [2, 0, 0]})"},
                                         {"lamp", "[1, 1, 0.8, 1]", R"({"scale": [-1, 2, 1]})"},
                                         {"glass", "[0.6, 0.8, 1, 0.3]", "{}"},
                                     }));
  ModelData m;
  std::string err;
  ASSERT_TRUE(eng::loadModel(path, m, err)) << err;
  ASSERT_EQ(m.parts.size(), 3u);
  EXPECT_TRUE(m.parts[0].paint);
  EXPECT_FLOAT_EQ(m.parts[0].color.g, 0.5f);
  EXPECT_FLOAT_EQ(m.parts[0].emissive, 0.0f);
  EXPECT_GT(m.parts[1].emissive, 0.5f);
  EXPECT_FALSE(m.parts[1].paint);
  EXPECT_FLOAT_EQ(m.parts[2].color.a, 0.3f);
  // The moved panel: its corners 2 m to the right.
  EXPECT_FLOAT_EQ(vertex(m, 0, 0).x, 1.5f);
  EXPECT_FLOAT_EQ(m.hi.x, 2.5f);
  // The mirrored panel keeps facing the camera: its first triangle still
  // winds counter-clockwise seen from -Z, and it is twice as tall.
  Vec3 a = vertex(m, 1, 0), b = vertex(m, 1, 1), c = vertex(m, 1, 2);
  EXPECT_LT(glm::cross(b - a, c - a).z, 0.0f);
  EXPECT_FLOAT_EQ(m.lo.y, -1.0f);
  EXPECT_EQ(m.triangles(), 6u);
}

TEST_F(ModelFiles, BadFilesAreErrorsNotCrashes) {
  std::string good = rendertest::gltfWithPanels({{"paint", "[1, 1, 1, 1]"}});
  std::string outOfRange = good;
  outOfRange.replace(outOfRange.find("\"indices\": 2"), 12, "\"indices\": 9");
  std::string shortBuffer = good;
  shortBuffer.replace(shortBuffer.find("\"count\": 6"), 10, "\"count\": 60");
  struct Case {
    const char* what;
    std::string file, text;
  } cases[] = {
      {"missing file", "none.glb", ""},
      {"not glTF", "junk.glb", "this is not a model"},
      {"truncated binary", "cut.glb", std::string("glTF\x02\0\0\0\xff\0\0\0", 12)},
      {"indices beyond the accessors", "oor.gltf", outOfRange},
      {"indices beyond the buffer", "short.gltf", shortBuffer},
      {"no triangles", "empty.gltf", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": []}]})"},
  };
  for (const Case& c : cases) {
    std::string path = c.text.empty() && c.file == "none.glb" ? dir + "/none.glb" : write(c.file, c.text);
    ModelData m;
    std::string err;
    EXPECT_FALSE(eng::loadModel(path, m, err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
    EXPECT_TRUE(m.parts.empty()) << c.what;
  }
}

// The game's models: tractors stay inside the space their prefabs give them
// (wheels at the sides, the hitch behind), with paint, glass and lamps;
// wheels fit the unit wheel (radius 0.5, width 1 along x).
TEST(GameModels, TractorsAndWheelsFitTheirPlaces) {
  const std::string root = FURROW_CONTENT_DIR "/models/";
  for (const char* t : {"sprout", "meadowline", "ironfurrow", "highland"}) {
    ModelData m;
    std::string err;
    ASSERT_TRUE(eng::loadModel(root + "tractor_" + t + ".glb", m, err)) << err;
    bool paint = false, glass = false, lamp = false;
    for (auto& p : m.parts) {
      paint = paint || p.paint;
      glass = glass || p.color.a < 1.0f;
      lamp = lamp || p.emissive > 0;
    }
    EXPECT_TRUE(paint && glass && lamp) << t;
    EXPECT_GT(m.lo.z, -2.3f) << t;  // the hitch's pin at about -2.1
    EXPECT_LT(m.hi.z, 2.4f) << t;   // the prefab's collider ends at 2.2 to 2.4
    EXPECT_LT(m.hi.x, 1.7f) << t;   // mirrors included
    EXPECT_GT(m.lo.y, 0.2f) << t;   // clear of the ground
    EXPECT_LT(m.hi.y, 3.1f) << t;
    for (const char* end : {"front", "rear"}) {
      ModelData w;
      ASSERT_TRUE(eng::loadModel(root + "wheel_" + std::string(t) + "_" + end + ".glb", w, err)) << err;
      for (int k = 0; k < 3; ++k) {
        EXPECT_LE(std::max(-w.lo[k], w.hi[k]), 0.52f) << t << " " << end << " axis " << k;
        EXPECT_GE(w.hi[k], 0.45f) << t << " " << end << " axis " << k;
      }
    }
  }
}

// A model's coarser levels stand in for it far away: each is fewer
// triangles than the level before, keeps the same materials (so the colours
// do not change as it switches) and fills the same space, so nothing jumps
// in size or colour when a level changes.
TEST(GameModels, CoarserLevelsAreCheaperAndFillTheSameSpace) {
  const std::string root = FURROW_CONTENT_DIR "/models/";
  int withLevels = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() != ".glb" || file.find("_lod") != std::string::npos) continue;
    const std::string name = file.substr(0, file.size() - 4);
    ModelData full;
    std::string err;
    ASSERT_TRUE(eng::loadModel(entry.path().string(), full, err)) << err;
    size_t finer = full.triangles();
    for (int detail = 1; detail < eng::kModelDetails; ++detail) {
      const std::string path = root + eng::modelDetailName(name, detail) + ".glb";
      if (!std::filesystem::exists(path)) break;
      if (detail == 1) ++withLevels;
      ModelData m;
      ASSERT_TRUE(eng::loadModel(path, m, err)) << err;
      EXPECT_LT(m.triangles(), finer) << path;
      finer = m.triangles();
      ASSERT_EQ(m.parts.size(), full.parts.size()) << path;
      for (size_t p = 0; p < m.parts.size(); ++p) {
        EXPECT_EQ(m.parts[p].color, full.parts[p].color) << path << " part " << p;
        EXPECT_EQ(m.parts[p].paint, full.parts[p].paint) << path << " part " << p;
      }
      const Vec3 size = full.hi - full.lo;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.lo[k], full.lo[k], 0.1f * size[k]) << path << " axis " << k;
        EXPECT_NEAR(m.hi[k], full.hi[k], 0.1f * size[k]) << path << " axis " << k;
      }
    }
  }
  EXPECT_GE(withLevels, 1);  // the wheat tuft at least
}

// The guidance arrow lies on the ground pointing along +z (the game turns
// its +z towards where it leads): its foremost point is on the centre line,
// ahead of the shaft, and the head's barbs, the widest points, sit behind
// that point on both sides. A head turned round (a corner to one side, or
// its flat back leading) fails one of these.
TEST(GameModels, TheArrowsHeadLeadsAlongItsShaft) {
  ModelData m;
  std::string err;
  ASSERT_TRUE(eng::loadModel(FURROW_CONTENT_DIR "/models/arrow.glb", m, err)) << err;
  std::vector<Vec3> points;
  for (size_t p = 0; p < m.parts.size(); ++p)
    for (uint32_t i = 0; i < m.parts[p].mesh.indices.size(); ++i) points.push_back(vertex(m, p, i));
  Vec3 tip(0, 0, -1e9f);
  float tail = 1e9f, widest = 0;
  for (const Vec3& v : points) {
    if (v.z > tip.z) tip = v;
    tail = std::min(tail, v.z);
    widest = std::max(widest, std::abs(v.x));
  }
  const float length = tip.z - tail;
  ASSERT_GT(length, 1.5f);
  EXPECT_NEAR(tip.x, 0.0f, 0.03f * length) << "the point is on the centre line";
  EXPECT_GT(widest, 0.25f * length) << "a head wider than the shaft";
  // The barbs, the points out at the head's full width left and right: the
  // foremost of each side, as a distance back from the point.
  for (float side : {-1.0f, 1.0f}) {
    float back = 1e9f;
    for (const Vec3& v : points)
      if (v.x * side > 0.9f * widest) back = std::min(back, tip.z - v.z);
    EXPECT_GT(back, 0.2f * length) << "side " << side << ": the barb sits back from the point";
    EXPECT_LT(back, 0.75f * length) << "side " << side << ": the barb is at the head, not the tail";
  }
}
