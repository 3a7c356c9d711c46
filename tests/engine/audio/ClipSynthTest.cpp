// The synthesised clips: all present, audible, within range, and the looping
// ones join seamlessly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/ClipSynth.h"

namespace eng {
namespace {

struct Expect {
  const char* name;
  double minSeconds, maxSeconds;
  bool loops;
};

TEST(ClipSynth, EveryClipIsAudibleInRangeAndLoopsJoin) {
  const Expect expected[] = {{"click", 0.01, 0.1, false}, {"tick", 0.01, 0.1, false}, {"engine", 0.2, 2, true},
                             {"work", 0.2, 3, true},      {"music", 16, 30.01, true},  {"coin", 0.3, 2, false},
                             {"fail", 0.3, 2, false}};
  auto clips = ClipSynth::all();
  ASSERT_EQ(clips.size(), std::size(expected));
  ASSERT_EQ(ClipSynth::names().size(), clips.size());
  for (size_t i = 0; i < clips.size(); ++i) {
    const AudioClip& c = clips[i];
    const Expect& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(c.name, e.name);
    EXPECT_EQ(c.name, ClipSynth::names()[i]);
    EXPECT_EQ(c.sampleRate, ClipSynth::kRate);
    EXPECT_GE(c.seconds(), e.minSeconds);
    EXPECT_LE(c.seconds(), e.maxSeconds);
    float peak = 0, maxStep = 0;
    double energy = 0;
    for (size_t k = 0; k < c.samples.size(); ++k) {
      ASSERT_TRUE(std::isfinite(c.samples[k]));
      peak = std::max(peak, std::abs(c.samples[k]));
      energy += c.samples[k] * c.samples[k];
      if (k) maxStep = std::max(maxStep, std::abs(c.samples[k] - c.samples[k - 1]));
    }
    EXPECT_LE(peak, 0.81f);
    EXPECT_GE(peak, 0.5f);
    EXPECT_GT(std::sqrt(energy / c.samples.size()), 0.03);  // not a lone spike
    if (e.loops) {
      // The jump from the last sample back to the first is no bigger than
      // the clip's own steps: no click at the loop point.
      float seam = std::abs(c.samples.front() - c.samples.back());
      EXPECT_LE(seam, maxStep);
    } else {
      EXPECT_LT(std::abs(c.samples.back()), 0.02f);  // one-shots fade out
    }
  }
}

TEST(ClipSynth, IsDeterministic) {
  EXPECT_EQ(ClipSynth::work().samples, ClipSynth::work().samples);
  EXPECT_EQ(ClipSynth::engine().samples, ClipSynth::engine().samples);
}

}  // namespace
}  // namespace eng
