// The same scene stepped the same number of fixed steps ends in the same
// poses, to the bit: run again in the same runtime, in a fresh runtime, and
// from the scene file saved to another folder and loaded from there. A
// replay, the autopilot's runs and the tests depend on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineRuntime.h"
#include "tests/support/TempDir.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A pile that tumbles: three layers of boxes dropped a little apart and
// turned, a ball on a slope, a pendulum on a hinge and a capsule that falls
// onto the pile, all on a static ground.
const char* kScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Slope", "position": [6, 1, 0], "rotation": [0, 0, 20], "components": [{"type": "BoxCollider", "size": [6, 0.5, 3]}]},
  {"repeat": {"count": 9, "columns": 3, "step": [1.05, 0, 0.1], "rowStep": [0.1, 0, 1.05]},
   "template": {"name": "Low{i}", "position": [-1, 0.6, -1], "rotation": [0, 7, 0],
                "components": [{"type": "Rigidbody", "mass": 2}, {"type": "BoxCollider", "size": [1, 1, 1], "friction": 0.6}]}},
  {"repeat": {"count": 4, "columns": 2, "step": [1.1, 0, 0], "rowStep": [0, 0, 1.1]},
   "template": {"name": "High{i}", "position": [-0.6, 1.8, -0.6], "rotation": [5, 30, 0],
                "components": [{"type": "Rigidbody", "mass": 1}, {"type": "BoxCollider", "size": [1, 1, 1]}]}},
  {"name": "Ball", "position": [5, 3, 0],
   "components": [{"type": "Rigidbody", "mass": 3, "drag": 0.1}, {"type": "SphereCollider", "radius": 0.5, "restitution": 0.3}]},
  {"name": "Pendulum", "position": [-5, 3, 0], "rotation": [0, 0, 60],
   "components": [{"type": "Rigidbody", "mass": 1, "angularDrag": 0.05}, {"type": "BoxCollider", "size": [0.2, 2, 0.2]},
                  {"type": "HingeJoint", "anchor": [0, 1, 0], "axis": [0, 0, 1]}]},
  {"name": "Log", "position": [0, 5, 0], "rotation": [10, 0, 80],
   "components": [{"type": "Rigidbody", "mass": 4}, {"type": "CapsuleCollider", "radius": 0.3, "height": 2.5}]}
]})";

constexpr int kSteps = 240;  // four seconds of fixed steps

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::unique_ptr<Runtime> physicsRuntime(const fs::path& content) {
  auto rt = furrow::test::makeEngineRuntime(content.string());
  registerPhysicsTypes(rt->types());
  rt->addSystem(std::make_unique<PhysicsSystem>());
  return rt;
}

// FNV-1a over every body's name and the bits of its world pose, in scene order.
uint64_t poseHash(Runtime& rt) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  };
  std::function<void(const Object&)> walk = [&](const Object& o) {
    if (o.getComponent<Rigidbody>()) {
      mix(o.name.data(), o.name.size());
      const Vec3 p = o.position();
      const Quat q = o.rotation();
      const float v[7] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
      mix(v, sizeof v);
    }
    for (size_t i = 0; i < o.childCount(); ++i) walk(o.child(i));
  };
  for (auto& r : rt.roots()) walk(*r);
  return h;
}

// Loads the scene, notes the start, runs the steps; the hash at the end.
uint64_t run(Runtime& rt, uint64_t* start = nullptr) {
  EXPECT_EQ(rt.loadSceneNow("Pile"), "");
  rt.frame(0);  // the scene starts: bodies enter the world where the file put them
  if (start) *start = poseHash(rt);
  for (int i = 0; i < kSteps; ++i) rt.frame(1.0 / 60.0);
  return poseHash(rt);
}

class PhysicsDeterminism : public ::testing::Test {
 protected:
  void SetUp() override { write(dir / "first" / "scenes" / "Pile.json", kScene); }
  furrow::test::TempDir temp{"determinism"};
  fs::path dir{temp.path()};
};

TEST_F(PhysicsDeterminism, TheSameStepsGiveTheSamePoses) {
  auto rt = physicsRuntime(dir / "first");
  uint64_t start = 0;
  const uint64_t first = run(*rt, &start);
  ASSERT_NE(first, start) << "the pile did not move";
  EXPECT_LT(rt->find("High0")->position().y, 1.7f) << "the upper layer did not fall onto the lower one";

  // The scene loaded again into the same runtime and world.
  EXPECT_EQ(run(*rt), first) << "a reload in the same runtime ends elsewhere";

  // A fresh runtime in the same process.
  auto fresh = physicsRuntime(dir / "first");
  EXPECT_EQ(run(*fresh), first) << "a fresh runtime ends elsewhere";

  // The scene file saved to another folder and loaded from there.
  std::ifstream in(dir / "first" / "scenes" / "Pile.json");
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  write(dir / "saved" / "scenes" / "Pile.json", saved);
  auto reloaded = physicsRuntime(dir / "saved");
  EXPECT_EQ(run(*reloaded), first) << "the saved and reloaded scene ends elsewhere";
}

}  // namespace
}  // namespace eng
