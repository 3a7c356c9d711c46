// Component lifecycle: created / becomes active / first frame / every frame /
// becomes inactive / destroyed, at scene load and on later activation.
#include "CoreFixture.h"

namespace coretest {
namespace {

// Adds a Recorder to a new object from inside its own every-frame call.
class Spawner : public eng::Component {
 public:
  bool done = false;
  void update() override {
    if (done) return;
    done = true;
    eng::Object& o = rt().createObject("Spawned");
    o.addComponent<Recorder>();
  }
};

class LifecycleTest : public CoreTest {};

TEST_F(LifecycleTest, SceneLoadThenLaterActivationRunsEachHookInOrder) {
  startWith(R"([
    {"name": "A", "components": [{"type": "Recorder"}, {"type": "Recorder", "label": "A2", "enabled": false}],
     "children": [{"name": "A1", "components": [{"type": "Recorder"}]}]},
    {"name": "B", "active": false, "components": [{"type": "Recorder"}],
     "children": [{"name": "B1", "components": [{"type": "Recorder"}]}]},
    {"name": "C", "components": [{"type": "Recorder"}]}
  ])");
  // File order, depth first; a disabled component is created but not active;
  // an object inactive in the file is not created at all yet.
  EXPECT_EQ(journal(), (Lines{"A awake", "A enable", "A2 awake", "A1 awake", "A1 enable", "C awake", "C enable"}));

  frames(1);  // first frames come before every every-frame call
  EXPECT_EQ(journal(), (Lines{"A start", "A1 start", "C start", "A update", "A1 update", "C update"}));

  at("B").setActive(true);
  EXPECT_EQ(journal(), (Lines{"B awake", "B enable", "B1 awake", "B1 enable"}));
  frames(1);
  EXPECT_EQ(journal(), (Lines{"B start", "B1 start", "A update", "A1 update", "C update", "B update", "B1 update"}));

  // Each flip runs enable/disable again, never awake or start again.
  at("B").setActive(false);
  EXPECT_EQ(journal(), (Lines{"B disable", "B1 disable"}));
  at("B").setActive(true);
  EXPECT_EQ(journal(), (Lines{"B enable", "B1 enable"}));
  at("B").setActive(false);
  journal();

  // The disabled component's first frame waits until it is enabled.
  auto& a2 = *dynamic_cast<Recorder*>(at("A").components()[1].get());
  a2.setEnabled(true);
  EXPECT_EQ(journal(), (Lines{"A2 enable"}));
  frames(1);
  EXPECT_EQ(journal(), (Lines{"A2 start", "A update", "A1 update", "C update", "A2 update"}));

  // Destroyed last: inactive first, then destroyed; every component of the tree.
  rt->destroy(at("A"));
  Lines j = journal();
  EXPECT_EQ(j, (Lines{"A disable", "A2 disable", "A1 disable", "A1 destroy", "A destroy", "A2 destroy"}));
  // An object that is already inactive is destroyed without disable calls.
  rt->destroy(at("B"));
  EXPECT_EQ(journal(), (Lines{"B1 destroy", "B destroy"}));
}

TEST_F(LifecycleTest, ObjectInsideInactiveParentIsCreatedWhenTheParentIsActivated) {
  startWith(R"([
    {"name": "P", "active": false, "children": [
      {"name": "Q", "active": false, "components": [{"type": "Recorder"}]},
      {"name": "R", "components": [{"type": "Recorder"}]}]}
  ])");
  EXPECT_EQ(journal(), Lines{});
  at("P").setActive(true);
  EXPECT_EQ(journal(), (Lines{"R awake", "R enable"}));  // Q stays inactive itself
  at("P/Q").setActive(true);
  EXPECT_EQ(journal(), (Lines{"Q awake", "Q enable"}));
  // Disabling a component flips only that component.
  at("P/R").getComponent<Recorder>()->setEnabled(false);
  EXPECT_EQ(journal(), (Lines{"R disable"}));
  // Disabling an object that holds an already disabled component: nothing more for it.
  at("P").setActive(false);
  EXPECT_EQ(journal(), (Lines{"Q disable"}));
}

TEST_F(LifecycleTest, FirstFrameRunsOnTheNextFrame) {
  scene("Test", R"([{"name": "S"}])");
  start();
  ASSERT_EQ(rt->loadSceneNow("Test"), "");
  rt->types().add<Spawner>("Spawner");
  at("S").addComponent<Spawner>();
  // Added to a live object: created and active at once, first frame next frame.
  auto& t = at("S").addComponent<Ticker>();
  EXPECT_EQ(t.starts, 0);
  frames(1);
  EXPECT_EQ(t.starts, 1);
  EXPECT_EQ(t.updates, 1);
  EXPECT_EQ(t.late, 1);
  // The Spawner made an object during frame 1: created then, started in frame 2.
  EXPECT_EQ(journal(), (Lines{"Spawned awake", "Spawned enable"}));
  frames(1);
  EXPECT_EQ(journal(), (Lines{"Spawned start", "Spawned update"}));
  EXPECT_EQ(t.starts, 1);
  EXPECT_EQ(t.updates, 2);
}

TEST_F(LifecycleTest, ExplicitComponentDestroyAndSceneUnload) {
  scene("Two", R"([{"name": "N", "components": [{"type": "Recorder"}]}])");
  startWith(R"([{"name": "A", "components": [{"type": "Recorder"}]},
                {"name": "B", "components": [{"type": "Recorder"}]}])");
  frames(1);
  journal();
  rt->destroy(*at("A").getComponent<Recorder>());
  EXPECT_EQ(journal(), (Lines{"A disable", "A destroy"}));
  EXPECT_EQ(at("A").getComponent<Recorder>(), nullptr);
  frames(1);
  EXPECT_EQ(journal(), (Lines{"B update"}));  // the destroyed one gets no more calls
  ASSERT_EQ(rt->loadSceneNow("Two"), "");
  EXPECT_EQ(journal(), (Lines{"B disable", "B destroy", "N awake", "N enable"}));
  EXPECT_THROW(at("A"), std::runtime_error);
}

}  // namespace
}  // namespace coretest
