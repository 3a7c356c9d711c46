// The synthesised clips: all present, audible, within range, and the looping
// ones join seamlessly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/ClipSynth.h"
#include "engine/audio/NullBackend.h"
#include "tests/support/TempDir.h"

namespace eng {
namespace {

struct Expect {
  const char* name;
  double minSeconds, maxSeconds;
  bool loops;
};

TEST(ClipSynth, EveryClipIsAudibleInRangeAndLoopsJoin) {
  const Expect expected[] = {{"click", 0.01, 0.1, false}, {"tick", 0.01, 0.1, false}, {"engine", 0.2, 2, true},
                             {"work", 0.2, 3, true},      {"music", 16, 30.01, true}, {"coin", 0.3, 2, false},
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

// Clips kept in a cache folder come back exactly as synthesised; a file that
// is cut short, of another synthesiser or not a clip at all is made again
// and written anew, never played as it is.
TEST(ClipSynth, ClipsKeptInTheCacheFolderComeBackExactly) {
  namespace fs = std::filesystem;
  const furrow::test::TempDir tmp("clip-cache");
  const fs::path dir = tmp / "cache";  // made by the first clip kept
  const AudioClip want = ClipSynth::tick();
  auto first = ClipSynth::shared("tick", dir.string());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->samples, want.samples);
  const fs::path file = dir / "tick.clip";
  ASSERT_TRUE(fs::exists(file));
  const auto goodSize = fs::file_size(file);
  auto again = ClipSynth::shared("tick", dir.string());
  EXPECT_EQ(again->samples, want.samples);
  EXPECT_EQ(again->sampleRate, want.sampleRate);

  const std::string header = "furrow-clip " + std::string(ClipSynth::version()) + " 22050 ";
  const std::pair<const char*, std::string> bad[] = {
      {"cut short", header + std::to_string(want.samples.size()) + "\n" + std::string(12, '\0')},
      {"another synthesiser", "furrow-clip other 22050 3\n" + std::string(12, '\0')},
      {"too long", header + "1\n" + std::string(12, '\0')},
      {"not a clip", "RIFF...."},
  };
  for (auto& [what, text] : bad) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    auto c = ClipSynth::shared("tick", dir.string());
    EXPECT_EQ(c->samples, want.samples) << what;
    EXPECT_EQ(fs::file_size(file), goodSize) << what;  // written again
  }
  EXPECT_EQ(ClipSynth::shared("nope", dir.string()), nullptr);
}

// The backend's clips are known by name from the start and made when first
// played.
TEST(ClipSynth, BackendMakesItsClipsWhenFirstPlayed) {
  namespace fs = std::filesystem;
  const furrow::test::TempDir tmp("clip-lazy");
  const fs::path dir = tmp / "cache";
  NullBackend b(dir.string());
  EXPECT_EQ(b.mixer().clipNames(), ClipSynth::names());
  EXPECT_TRUE(b.mixer().hasClip("coin"));
  EXPECT_FALSE(fs::exists(dir / "coin.clip"));
  VoiceId v = b.mixer().play("coin", {});
  EXPECT_NE(v, 0u);
  EXPECT_TRUE(fs::exists(dir / "coin.clip"));
  EXPECT_DOUBLE_EQ(b.mixer().clipSeconds("coin"), ClipSynth::coin().seconds());
  EXPECT_FALSE(fs::exists(dir / "music.clip"));
}

}  // namespace
}  // namespace eng
