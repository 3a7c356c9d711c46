// Sound (hold to play), auto_disable and LevelsScrollbar.
#include "FrontendFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Scrollbar.h"
#include "game/frontend/LevelsScrollbar.h"
#include "game/frontend/Sound.h"
#include "game/frontend/auto_disable.h"

namespace {

// Simulated input and frames drive three small menu behaviours: a horn heard between press and
// release, a toast that hides itself after a delay, and a scrollbar held at its start while its
// list settles. The checks depend on how much game time has run before them.
class SmallComponentsTest : public FrontendTest {};

TEST_F(SmallComponentsTest, SoundPlaysWhileHeldAndRestartsFromTheBeginning) {
  loadMenu(2);
  frames(1);
  const std::string horn = std::string(GA) + "/HornButton";
  auto& src = comp<eng::AudioSource>(horn + "/Horn");
  cmd("down " + horn);
  EXPECT_TRUE(src.isPlaying());
  // 12 frames at 60 a second are 0.2 s: past the 0.15 checked below and short of the loop's end.
  frames(12);  // the horn is a 0.5 s loop
  EXPECT_GT(src.time(), 0.15);
  cmd("up " + horn);
  EXPECT_FALSE(src.isPlaying());
  cmd("down " + horn);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_LT(src.time(), 0.02);
  comp<Sound>(horn).break_pointer();  // does nothing
  EXPECT_TRUE(src.isPlaying());
}

TEST_F(SmallComponentsTest, AutoDisableOncePerLifetime) {
  loadMenu(0);
  frames(1);
  const std::string toast = std::string(MM) + "/Welcome";
  EXPECT_EQ(comp<auto_disable>(toast).time, 4.0f);
  seconds(3.9);
  EXPECT_TRUE(active(toast));
  seconds(0.2);
  EXPECT_FALSE(active(toast));
  at(toast).setActive(true);
  // Longer than the 4 s delay, so a second countdown would have hidden the toast.
  seconds(6);
  EXPECT_TRUE(active(toast));
}

TEST_F(SmallComponentsTest, LevelsScrollbarHoldsTheStartOnTheFirstActivationOnly) {
  loadMenu(0);
  eng::Object& list = rt->createObject("List");
  // Kept off until the scrollbar is wired and moved to 0.7, so the first activation has a value to
  // reset.
  list.setActive(false);
  auto& sb = list.addComponent<eng::Scrollbar>();
  auto& holder = list.addComponent<LevelsScrollbar>();
  holder.sb = &sb;
  sb.setValue(0.7f);
  list.setActive(true);
  EXPECT_EQ(sb.value(), 0.0f);
  frame();
  sb.setValue(0.5f);  // the list settling
  frames(3);
  EXPECT_EQ(sb.value(), 0.0f);
  seconds(0.1);
  EXPECT_FALSE(holder.holding());
  sb.setValue(0.5f);
  frame();
  EXPECT_EQ(sb.value(), 0.5f);
  list.setActive(false);
  list.setActive(true);  // later activations set it once
  EXPECT_EQ(sb.value(), 0.0f);
  frame();
  sb.setValue(0.3f);
  frames(2);
  EXPECT_EQ(sb.value(), 0.3f);
}

}  // namespace
