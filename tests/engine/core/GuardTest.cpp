// Guarded calls into game code and the object-alive test of references.
#include "CoreFixture.h"

namespace coretest {
namespace {

class GuardTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    startWith(R"([
      {"name": "A", "components": [{"type": "Counter", "target": "B",
        "onFire": [{"target": "B", "component": "Counter", "op": "Bump"},
                   {"target": "C", "component": "Counter", "op": "Add", "arg": 2}]}]},
      {"name": "B", "components": [{"type": "Counter"}]},
      {"name": "C", "components": [{"type": "Counter"}]}
    ])");
    a = &comp<Counter>("A");
    faults();
  }
  Counter* a = nullptr;
};

TEST_F(GuardTest, MissingObjectStopsOneCallWithOneLineAndTheGameGoesOn) {
  rt->destroy(at("B"));
  // Dead reference: what ran before the fault stays done.
  EXPECT_FALSE(rt->callOperation(*a, "Poke", eng::ArgKind::None, 0, ""));
  EXPECT_EQ(a->count, 1);
  EXPECT_EQ(faults(), (Lines{"Counter.Poke: missing object 'B'"}));
  // The next call runs normally.
  EXPECT_TRUE(rt->callOperation(*a, "Bump", eng::ArgKind::None, 0, ""));
  EXPECT_EQ(a->count, 2);
  // A child index out of range is a missing object too.
  EXPECT_FALSE(rt->callOperation(*a, "PokeChild", eng::ArgKind::None, 0, ""));
  EXPECT_EQ(a->count, 3);
  EXPECT_EQ(faults(), (Lines{"Counter.PokeChild: child 5 of 'A' (it has 0)"}));
  // An empty reference keeps the name it was given.
  a->target.reset();
  rt->callOperation(*a, "Poke", eng::ArgKind::None, 0, "");
  EXPECT_EQ(faults(), (Lines{"Counter.Poke: missing object 'B'"}));
  a->target = eng::Ref<eng::Object>();
  rt->callOperation(*a, "Poke", eng::ArgKind::None, 0, "");
  EXPECT_EQ(faults(), (Lines{"Counter.Poke: missing object"}));
  // Unknown operations and wrong arguments are reported, not run.
  EXPECT_FALSE(rt->callOperation(*a, "Nope", eng::ArgKind::None, 0, ""));
  EXPECT_FALSE(rt->callOperation(*a, "Add", eng::ArgKind::String, 0, "x"));
  EXPECT_EQ(faults(), (Lines{"Counter.Nope: no such operation", "Counter.Add: wrong argument"}));
}

TEST_F(GuardTest, EventBindingsRunEachCallGuardedOnItsOwn) {
  rt->callOperation(*a, "Fire", eng::ArgKind::None, 0, "");
  EXPECT_EQ(comp<Counter>("B").count, 1);
  EXPECT_EQ(comp<Counter>("C").count, 2);
  rt->destroy(at("B"));
  rt->callOperation(*a, "Fire", eng::ArgKind::None, 0, "");
  EXPECT_EQ(comp<Counter>("C").count, 4);  // the second call still ran
  EXPECT_EQ(faults(), (Lines{"Event Counter.Bump: missing object 'B'"}));
}

TEST_F(GuardTest, FaultingEveryFrameCallLogsOncePerFrameAndOthersRun) {
  eng::Object& t = rt->createObject("T");
  Ticker& bad = t.addComponent<Ticker>();
  Ticker& good = rt->createObject("U").addComponent<Ticker>();
  bad.faultEveryFrame = true;
  frames(3);
  EXPECT_EQ(bad.updates, 3);
  EXPECT_EQ(good.updates, 3);
  EXPECT_EQ(bad.late, 3);  // the fault stopped only that call
  EXPECT_EQ(faults(),
            (Lines{"Ticker.Update: missing object", "Ticker.Update: missing object", "Ticker.Update: missing object"}));
}

TEST_F(GuardTest, OtherExceptionsAreGuardedToo) {
  eng::Object& o = rt->createObject("O");
  Counter& c = o.addComponent<Counter>();
  c.invokeAfter(
      0, [] { throw std::out_of_range("index 9"); }, eng::TimeKind::Game, "Deal");
  frames(1);
  EXPECT_EQ(faults(), (Lines{"Counter.Deal: index 9"}));
}

TEST_F(GuardTest, RefAliveTest) {
  eng::Ref<eng::Object> none;
  EXPECT_FALSE(none.alive());
  EXPECT_FALSE(bool(none));
  EXPECT_THROW(none.get(), eng::MissingObject);

  eng::Object& o = rt->createObject("O");
  Counter& c = o.addComponent<Counter>();
  eng::Ref<eng::Object> ro(&o, "O");
  eng::Ref<Counter> rc(&c);
  eng::Ref<eng::Component> rbase = rc;
  EXPECT_TRUE(ro.alive());
  EXPECT_TRUE(rbase.alive());
  EXPECT_EQ(&ro.get(), &o);

  rt->destroy(c);
  EXPECT_FALSE(rc.alive());
  EXPECT_FALSE(rbase.alive());
  EXPECT_TRUE(ro.alive());
  rt->destroy(o);
  EXPECT_FALSE(ro.alive());
  EXPECT_EQ(ro.raw(), nullptr);
  frames(2);  // the memory is gone now; the test still answers
  EXPECT_FALSE(ro.alive());
  try {
    (void)ro->name;
    FAIL() << "no throw";
  } catch (const eng::MissingObject& e) {
    EXPECT_STREQ(e.what(), "missing object 'O'");
  }
  // Destroying a parent kills references to its children.
  eng::Object& p = rt->createObject("P");
  eng::Ref<eng::Object> kid(&rt->createObject("K", &p));
  rt->destroy(p);
  EXPECT_FALSE(kid.alive());
}

}  // namespace
}  // namespace coretest
