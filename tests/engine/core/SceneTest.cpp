// Scene loading: at once, at the end of the frame, asynchronously with held
// activation, by build index; objects that survive loads.
#include "CoreFixture.h"

namespace coretest {
namespace {

// Asks for a scene change from inside a frame.
class Loader : public eng::Component {
 public:
  // Build index to ask for on the next update; any negative value means idle.
  int index = -1;
  void update() override {
    if (index < 0) return;
    rt().loadScene(index);
    // Back to idle, so each index set asks for one load and not one per frame.
    index = -1;
  }
};

// Each test begins with One loaded and no frame run yet, so Old is awake and enabled but has not
// started.
class SceneTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    write("scenes/index.json", R"({"scenes": ["One", "Two", "Broken"]})");
    scene("One", R"([{"name": "Old", "components": [{"type": "Recorder"}]}])");
    // No scene file holds Keeper, so a test that loads Two must first create it and mark it to
    // survive loads, or the target cannot be resolved.
    scene("Two", R"([{"name": "New", "components": [{"type": "Recorder"}, {"type": "Counter", "target": "Keeper"}]}])");
    scene("Broken", R"([{"name": "X", "components": [{"type": "Counter", "target": "Nowhere"}]}])");
    start();
    rt->types().add<Loader>("Loader");
    // An empty string means success. The load leaves Old's awake and enable lines in the journal,
    // which is why tests drain it before they compare.
    ASSERT_EQ(rt->loadSceneNow("One"), "");
  }
};

TEST_F(SceneTest, BuildOrderComesFromTheIndex) {
  EXPECT_EQ(rt->sceneCount(), 3);
  EXPECT_EQ(rt->buildIndex("Two"), 1);
  EXPECT_EQ(rt->buildIndex("Nope"), -1);
  EXPECT_EQ(rt->sceneName(), "One");
  EXPECT_EQ(rt->sceneBuildIndex(), 0);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
  rt->createObject("Keeper");
  rt->dontDestroyOnLoad(at("Keeper"));
  // Uses up Old's first frame, so the later journal holds no start line.
  frames(1);
  journal();
  auto load = rt->loadSceneAsync("Two");
  load->allowSceneActivation = false;
  EXPECT_FLOAT_EQ(load->progress(), 0.0f);
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    frames(1);
    seen.push_back(load->progress());
    EXPECT_FALSE(load->isDone());
  }
  // Each frame adds 0.3 until the hold at 0.9, reached on the third frame; the last three frames
  // change nothing.
  EXPECT_EQ(seen, (std::vector<float>{0.3f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f}));
  EXPECT_EQ(rt->sceneName(), "One");
  EXPECT_NO_THROW(at("Old"));
  journal();

  load->allowSceneActivation = true;
  frames(1);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(load->error(), "");
  EXPECT_EQ(rt->sceneName(), "Two");
  // The old scene ran its whole last frame, then was replaced at its end.
  EXPECT_EQ(journal(), (Lines{"Old update", "Old disable", "Old destroy", "New awake", "New enable"}));
  EXPECT_THROW(at("Old"), std::runtime_error);
  EXPECT_EQ(comp<Counter>("New").target.raw(), &at("Keeper"));  // survivors can be referenced by name
}

TEST_F(SceneTest, AsyncLoadOfABrokenSceneReportsAndKeepsTheOldOne) {
  auto load = rt->loadSceneAsync("Broken");
  frames(4);
  EXPECT_TRUE(load->isDone());
  EXPECT_NE(load->error().find("no object at 'Nowhere'"), std::string::npos) << load->error();
  EXPECT_EQ(rt->sceneName(), "One");
  EXPECT_NO_THROW(at("Old"));

  // The build indices here are 0 to 2, so the returned load is already done and carries its error
  // without a frame being run.
  auto missing = rt->loadSceneAsync(7);
  EXPECT_TRUE(missing->isDone());
  EXPECT_NE(missing->error().find("build index 7"), std::string::npos);
}

TEST_F(SceneTest, BrokenSceneLoadedAtOnceKeepsTheOldScene) {
  std::string err = rt->loadSceneNow("Broken");
  EXPECT_NE(err.find("scenes/Broken.json"), std::string::npos) << err;
  EXPECT_EQ(rt->sceneName(), "One");
  EXPECT_NO_THROW(at("Old"));
  EXPECT_NE(rt->loadSceneNow("Absent").find("no scene named 'Absent'"), std::string::npos);
  // A name with path parts gets its own error, distinct from that of a plain name with no scene.
  EXPECT_NE(rt->loadSceneNow("../One").find("not a scene name"), std::string::npos);
  EXPECT_NO_THROW(at("Old"));
}

TEST_F(SceneTest, LoadByBuildIndexFromAFrameAppliesAtTheEndOfThatFrame) {
  rt->createObject("Keeper");
  rt->dontDestroyOnLoad(at("Keeper"));
  // The loader runs first; the old scene's update in the same frame still runs.
  eng::Object& l = rt->createObject("L");
  l.addComponent<Loader>().index = 1;
  journal();
  frames(1);
  // Old start appears because this is the first frame since the fixture's load. New has no start
  // or update yet: it came in at the end of the frame.
  EXPECT_EQ(journal(), (Lines{"Old start", "Old update", "Old disable", "Old destroy", "New awake", "New enable"}));
  EXPECT_EQ(rt->sceneName(), "Two");
  EXPECT_EQ(rt->sceneBuildIndex(), 1);
  // An index that does not exist leaves the scene alone, with one log line.
  faults();
  rt->loadScene(9);
  EXPECT_EQ(faults(), (Lines{"Scene with build index 9 does not exist"}));
  EXPECT_EQ(rt->sceneName(), "Two");
}

TEST_F(SceneTest, SurvivorsKeepTheirStateAcrossLoads) {
  eng::Object& keep = rt->createObject("Keeper");
  eng::Object& kid = rt->createObject("Kid", &keep);
  Counter& c = keep.addComponent<Counter>();
  // Would write to the journal if a load disabled, destroyed or woke Keeper again; the list below
  // has no Keeper line.
  keep.addComponent<Recorder>();
  c.count = 5;
  c.invoke("Bump", 0.5);
  rt->dontDestroyOnLoad(keep);
  EXPECT_TRUE(keep.surviveLoads());
  frames(1);
  journal();
  ASSERT_EQ(rt->loadSceneNow("Two"), "");
  ASSERT_EQ(rt->loadSceneNow("One"), "");
  // Both loads happen between frames, so neither scene gets a start or update, and each old scene
  // is gone before the next one wakes.
  EXPECT_EQ(journal(), (Lines{"Old disable", "Old destroy", "New awake", "New enable", "New disable", "New destroy",
                              "Old awake", "Old enable"}));
  ASSERT_TRUE(keep.isAlive());
  EXPECT_EQ(&at("Keeper"), &keep);
  EXPECT_EQ(&at("Keeper/Kid"), &kid);
  // With the frame before the loads this makes 31 frames of 1/60 s, about 0.517 s, just past the
  // 0.5 s delay: count goes from 5 to 6.
  frames(30);
  EXPECT_EQ(c.count, 6);  // its pending call went on too
}

TEST_F(SceneTest, DontDestroyOnLoadOfAChildMovesItToTheTop) {
  eng::Object& p = rt->createObject("P");
  eng::Object& k = rt->createObject("K", &p);
  p.setLocalPosition({1, 2, 3});
  k.setLocalPosition({1, 0, 0});
  rt->dontDestroyOnLoad(k);
  EXPECT_EQ(k.parent(), nullptr);
  // The world position is kept on leaving the parent: (1, 2, 3) + (1, 0, 0) = (2, 2, 3).
  EXPECT_EQ(k.position(), eng::Vec3(2, 2, 3));
  ASSERT_EQ(rt->loadSceneNow("One"), "");
  EXPECT_TRUE(k.isAlive());
}

}  // namespace
}  // namespace coretest
