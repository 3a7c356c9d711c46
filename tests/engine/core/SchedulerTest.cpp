// Time, delayed calls and routines: game time against real time, what stops
// them and what does not.
#include "CoreFixture.h"

namespace coretest {
namespace {

eng::Routine bumpEveryFrame(std::shared_ptr<int> n) {
  for (;;) {
    ++*n;
    co_await eng::waitNextFrame();
  }
}

class SchedulerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    startWith(R"([{"name": "A", "components": [{"type": "Counter"}, {"type": "Stepper"}, {"type": "Ticker"}]},
                  {"name": "B", "components": [{"type": "Counter"}]}])");
    counter = &comp<Counter>("A");
    stepper = &comp<Stepper>("A");
    ticker = &comp<Ticker>("A");
    steps = &rt->addSystem(std::make_unique<StepCounter>());
  }
  Counter* counter = nullptr;
  Stepper* stepper = nullptr;
  Ticker* ticker = nullptr;
  StepCounter* steps = nullptr;
};

TEST_F(SchedulerTest, TimeScaleZeroStopsGameTimeOnly) {
  Counter& b = comp<Counter>("B");
  Stepper& s2 = at("B").addComponent<Stepper>();
  rt->setTimeScale(0);
  counter->invoke("Bump", 0.5);                // game time
  b.invoke("Bump", 0.5, eng::TimeKind::Real);  // real time
  stepper->startRoutine(Stepper::everySeconds(stepper, 0.25, false));
  s2.startRoutine(Stepper::everySeconds(&s2, 0.25, true));
  EXPECT_EQ(stepper->steps, 1);  // the first step runs inside startRoutine
  EXPECT_EQ(s2.steps, 1);
  frames(120);  // two real seconds
  EXPECT_DOUBLE_EQ(rt->time(), 0.0);
  EXPECT_NEAR(rt->realTime(), 2.0, 1e-9);
  EXPECT_EQ(counter->count, 0);
  EXPECT_EQ(stepper->steps, 1);
  EXPECT_EQ(steps->steps, 0);
  EXPECT_EQ(ticker->fixed, 0);
  EXPECT_EQ(ticker->updates, 120);  // every-frame calls go on
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(s2.steps, 9);  // at 0, 0.25, ..., 2.0

  rt->setTimeScale(1);
  frames(30);
  EXPECT_EQ(counter->count, 1);
  EXPECT_EQ(stepper->steps, 3);  // at 0.25 and 0.5 of game time
  EXPECT_EQ(steps->steps, 30);
  EXPECT_EQ(ticker->fixed, 30);
  EXPECT_DOUBLE_EQ(steps->lastDt, 1.0 / 60.0);

  // Half speed: half the physics steps for the same real time.
  rt->setTimeScale(0.5);
  frames(60);
  EXPECT_EQ(steps->steps, 60);
  EXPECT_NEAR(rt->time(), 1.0, 1e-9);
}

TEST_F(SchedulerTest, LongStallIsClampedToMaxStepsWithoutCatchingUp) {
  frames(1, 1.0);  // one frame of a whole second
  EXPECT_EQ(steps->steps, rt->config().maxStepsPerFrame);
  frames(1);
  EXPECT_EQ(steps->steps, rt->config().maxStepsPerFrame + 1);
}

TEST_F(SchedulerTest, DelayedCallByNameFiresWhenDueAndSurvivesDisable) {
  counter->invoke("Bump", 1.0);
  counter->setEnabled(false);
  frames(59);
  EXPECT_EQ(counter->count, 0);
  frames(1);
  EXPECT_EQ(counter->count, 1);
  frames(120);
  EXPECT_EQ(counter->count, 1);  // once

  // Only operations without an argument can be invoked by name.
  faults();
  counter->invoke("Add", 0.1);
  counter->invoke("Missing", 0.1);
  EXPECT_EQ(faults(), (Lines{"Counter.Invoke: no operation 'Add' without arguments",
                             "Counter.Invoke: no operation 'Missing' without arguments"}));
  frames(10);
  EXPECT_EQ(counter->count, 1);

  // cancelInvokes drops what is pending.
  counter->invoke("Bump", 0.1);
  counter->cancelInvokes();
  frames(10);
  EXPECT_EQ(counter->count, 1);
}

TEST_F(SchedulerTest, RoutineStopsWithItsObjectNotWithItsComponent) {
  stepper->startRoutine(Stepper::everyFrame(stepper));
  frames(3);
  EXPECT_EQ(stepper->steps, 4);
  stepper->setEnabled(false);
  frames(3);
  EXPECT_EQ(stepper->steps, 7);  // disabling the component does not stop it
  stepper->setEnabled(true);
  at("A").setActive(false);
  frames(3);
  EXPECT_EQ(stepper->steps, 7);
  at("A").setActive(true);
  frames(3);
  EXPECT_EQ(stepper->steps, 7);  // a stopped routine does not come back
}

TEST_F(SchedulerTest, RoutineOfDisabledComponentStopsWhenItsObjectGoesInactive) {
  stepper->startRoutine(Stepper::everyFrame(stepper));
  stepper->setEnabled(false);
  frames(2);
  EXPECT_EQ(stepper->steps, 3);
  at("A").setActive(false);
  frames(3);
  EXPECT_EQ(stepper->steps, 3);
}

TEST_F(SchedulerTest, RoutineOnAnInactiveObjectIsNotStarted) {
  at("A").setActive(false);
  faults();
  stepper->startRoutine(Stepper::everyFrame(stepper), "Blink");
  EXPECT_EQ(stepper->steps, 0);
  EXPECT_EQ(faults(), (Lines{"Stepper.Blink: not started, A is inactive"}));
  at("A").setActive(true);
  frames(2);
  EXPECT_EQ(stepper->steps, 0);
}

TEST_F(SchedulerTest, DelayedCallsSurviveObjectDeactivationButNotDestroy) {
  counter->invoke("Bump", 0.1);
  at("A").setActive(false);
  frames(10);
  EXPECT_EQ(counter->count, 1);
  at("A").setActive(true);

  // What the destroyed components would have done lands in n.
  auto n = std::make_shared<int>(0);
  counter->invokeAfter(0.1, [n] { *n += 100; });
  counter->invokeAfter(
      0.1, [n] { *n += 1000; }, eng::TimeKind::Real);
  stepper->startRoutine(bumpEveryFrame(n));
  EXPECT_EQ(*n, 1);
  rt->destroy(*counter);
  rt->destroy(*stepper);
  frames(20);
  EXPECT_EQ(*n, 1);

  // Destroying the object takes the calls of every component on it.
  Counter& b = comp<Counter>("B");
  Stepper& sb = at("B").addComponent<Stepper>();
  b.invokeAfter(0.1, [n] { *n += 100; });
  sb.startRoutine(bumpEveryFrame(n));
  EXPECT_EQ(*n, 2);
  rt->destroy(at("B"));
  frames(20);
  EXPECT_EQ(*n, 2);
  EXPECT_EQ(faults(), Lines{});
}

TEST_F(SchedulerTest, RoutineWaitsForGameAndRealSeconds) {
  stepper->startRoutine(Stepper::everySeconds(stepper, 0.5, false));
  frames(29);
  EXPECT_EQ(stepper->steps, 1);
  frames(1);
  EXPECT_EQ(stepper->steps, 2);
  // A real-time wait ignores the time scale.
  Stepper& real = at("B").addComponent<Stepper>();
  rt->setTimeScale(3);
  real.startRoutine(Stepper::everySeconds(&real, 0.5, true));
  frames(30);
  EXPECT_EQ(real.steps, 2);
  EXPECT_EQ(stepper->steps, 2 + 3);  // one and a half game seconds passed
}

TEST_F(SchedulerTest, FaultInARoutineStopsItWithOneLine) {
  eng::Object& gone = rt->createObject("Gone");
  eng::Ref<eng::Object> ref(&gone, "Gone");
  rt->destroy(gone);
  faults();
  stepper->startRoutine(Stepper::faulting(stepper, ref), "Faulting");
  frames(3);
  EXPECT_EQ(stepper->steps, 2);
  EXPECT_EQ(faults(), (Lines{"Stepper.Faulting: missing object 'Gone'"}));
}

}  // namespace
}  // namespace coretest
