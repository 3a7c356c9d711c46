// The shared mixer through NullBackend: what plays, for how long, how loud,
// and the global pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/NullBackend.h"

namespace eng {
namespace {

// Clips with known content: "one" is 1 s of constant 0.5 at 1000 Hz,
// "ramp" 0.1 s rising from 0 to 1.
std::vector<AudioClip> testClips() {
  AudioClip one{"one", 1000, std::vector<float>(1000, 0.5f)};
  AudioClip ramp{"ramp", 1000, {}};
  for (int i = 0; i < 100; ++i) ramp.samples.push_back(i / 100.0f);
  return {one, ramp};
}

class NullAudio : public ::testing::Test {
 protected:
  NullBackend b{testClips()};
  Mixer& m = b.mixer();
  int16_t peak(int frames = 256) {
    std::vector<int16_t> out(frames * 2);
    m.render(out.data(), frames, 2);
    int16_t p = 0;
    for (int16_t s : out) p = std::max<int16_t>(p, static_cast<int16_t>(std::abs(s)));
    return p;
  }
  double pos(VoiceId id) { return m.voice(id).value().position; }
};

TEST_F(NullAudio, OneShotEndsLoopWrapsStopEnds) {
  VoiceId once = m.play("one", {1, 1, false});
  VoiceId loop = m.play("one", {1, 1, true});
  ASSERT_NE(once, 0u);
  ASSERT_NE(loop, once);
  b.update(0.6);
  EXPECT_TRUE(m.playing(once));
  EXPECT_NEAR(pos(once), 0.6, 1e-3);
  b.update(0.6);
  EXPECT_FALSE(m.playing(once));  // 1 s clip, 1.2 s gone by
  ASSERT_TRUE(m.playing(loop));
  EXPECT_NEAR(pos(loop), 0.2, 1e-3);
  m.stop(loop);
  EXPECT_FALSE(m.playing(loop));
  EXPECT_TRUE(m.voices().empty());
  EXPECT_EQ(m.play("nosuchclip", {}), 0u);
  EXPECT_FALSE(m.playing(0));
}

TEST_F(NullAudio, FrameClockAccumulatesFractionsAndPitchScalesSpeed) {
  VoiceId a = m.play("one", {1, 1, true});
  VoiceId fast = m.play("one", {1, 2, true});
  for (int i = 0; i < 27; ++i) b.update(1.0 / 60);  // 0.45 s in 27 uneven frame counts
  EXPECT_NEAR(pos(a), 0.45, 1e-4);
  EXPECT_NEAR(pos(fast), 0.9, 1e-4);
  m.setParams(fast, {1, 0.5f, true});
  b.update(0.3);
  EXPECT_NEAR(pos(fast), 0.05, 1e-4);  // 0.9 + 0.15 wraps
  EXPECT_NEAR(pos(a), 0.75, 1e-4);
}

TEST_F(NullAudio, GlobalPauseHoldsEveryVoiceAndResumesWhereItWas) {
  VoiceId once = m.play("one", {1, 1, false});
  b.update(0.3);
  m.setPaused(true);
  b.update(5.0);
  ASSERT_TRUE(m.playing(once));  // held, not ended
  EXPECT_NEAR(pos(once), 0.3, 1e-3);
  EXPECT_EQ(peak(), 0);
  VoiceId later = m.play("one", {1, 1, false});  // started while paused: waits too
  b.update(1.0);
  EXPECT_NEAR(pos(later), 0.0, 1e-9);
  m.setPaused(false);
  EXPECT_GT(peak(), 0);
  b.update(0.5);
  EXPECT_NEAR(pos(later), 0.5 + 256.0 / 44100, 1e-3);
  EXPECT_NEAR(pos(once), 0.8 + 256.0 / 44100, 1e-3);
}

TEST_F(NullAudio, ListenerAndVoiceVolumeScaleTheMix) {
  VoiceId v = m.play("one", {1, 1, true});
  peak();  // settles the volume ramp
  EXPECT_NEAR(peak(), 0.5 * 32767, 2);
  struct Case {
    float master, voice, expected;
  } cases[] = {{0.5f, 1, 0.25f}, {1, 0.4f, 0.2f}, {0.5f, 0.5f, 0.125f}, {0, 1, 0}, {2.0f, 1, 0.5f}, {1, -3, 0}, {NAN, 1, 0}};
  for (auto c : cases) {
    m.setMasterVolume(c.master);
    m.setParams(v, {c.voice, 1, true});
    peak();
    EXPECT_NEAR(peak(), c.expected * 32767, 2) << "master " << c.master << " voice " << c.voice;
  }
  m.setMasterVolume(0);
  b.update(0.25);  // silent voices still move on
  EXPECT_TRUE(m.playing(v));
}

TEST_F(NullAudio, VolumeChangesRampInsteadOfJumping) {
  VoiceId v = m.play("one", {1, 1, true});
  peak();
  m.setParams(v, {0, 1, true});
  std::vector<int16_t> out(200);
  m.render(out.data(), 200, 1);
  for (int i = 1; i < 200; ++i) EXPECT_LE(out[i], out[i - 1]);
  EXPECT_GT(out[0], 16000);
  EXPECT_EQ(out[199], 0);
}

TEST_F(NullAudio, StartOffsetAndVoiceLimit) {
  VoiceId late = m.play("one", {1, 1, true}, 2.25);  // wraps into the looping clip
  EXPECT_NEAR(pos(late), 0.25, 1e-9);
  EXPECT_EQ(m.play("one", {1, 1, false}, 1.5), 0u);  // past the end of a one-shot
  VoiceId firstShot = m.play("ramp", {});
  for (int i = 0; i < Mixer::kMaxVoices; ++i) m.play("ramp", {});
  EXPECT_EQ(m.voices().size(), size_t(Mixer::kMaxVoices));
  EXPECT_TRUE(m.playing(late));        // loops are kept
  EXPECT_FALSE(m.playing(firstShot));  // the oldest one-shot made room
}

TEST_F(NullAudio, RenderInterpolatesAndPitchResamples) {
  m.setOutputRate(1000);  // one output frame per clip sample at pitch 1
  m.play("ramp", {1, 2, false});
  std::vector<int16_t> out(60, -1);
  m.render(out.data(), 60, 1);
  // At pitch 2 every other sample of the ramp: 0, 0.02, 0.04 ... then silence.
  EXPECT_EQ(out[0], 0);
  EXPECT_NEAR(out[10], 0.2 * 32767, 2);
  EXPECT_NEAR(out[49], 0.98 * 32767, 2);
  EXPECT_EQ(out[55], 0);
  EXPECT_TRUE(m.voices().empty());
}

}  // namespace
}  // namespace eng
