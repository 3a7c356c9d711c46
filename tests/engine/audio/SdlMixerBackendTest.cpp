// The SDL2_mixer backend on SDL's dummy and disk drivers, and without any
// usable driver (the silent fallback).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SdlMixerBackend.h"
#include "tests/support/TempDir.h"

namespace eng {
namespace {

using namespace std::chrono_literals;

class SdlBackend : public ::testing::Test {
 protected:
  void driver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  std::vector<std::string> log;
  AudioBackend::LogFn logger() {
    return [this](const std::string& s) { log.push_back(s); };
  }
  template <class F>
  static bool waitFor(F cond, std::chrono::milliseconds limit = 3000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
};

TEST_F(SdlBackend, DummyDriverOpensAndTheDevicePullsTheMix) {
  driver("dummy");
  SdlMixerBackend b(logger());
  ASSERT_TRUE(b.audible()) << (log.empty() ? "" : log[0]);
  EXPECT_TRUE(log.empty());
  EXPECT_GT(b.deviceRate(), 0);
  Mixer& m = b.mixer();
  VoiceId click = m.play("click", {});
  VoiceId hum = m.play("engine", {0.5f, 1.3f, true});
  ASSERT_NE(click, 0u);
  // No update() calls: the device's own callbacks move the voices.
  EXPECT_TRUE(waitFor([&] { return !m.playing(click); }));
  EXPECT_TRUE(waitFor([&] { return m.voice(hum) && m.voice(hum)->position > 0.05; }));
  m.setPaused(true);
  std::this_thread::sleep_for(60ms);  // let a callback already under way finish
  double held = m.voice(hum)->position;
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(m.voice(hum)->position, held);
}

TEST_F(SdlBackend, DiskDriverWritesTheClickToTheFile) {
  const furrow::test::TempDir tmp("audio-disk");
  std::string file = (tmp / "out.raw").string();
  driver("disk");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    SdlMixerBackend b(logger());
    ASSERT_TRUE(b.audible()) << (log.empty() ? "" : log[0]);
    ASSERT_EQ(b.deviceChannels(), 2);
    VoiceId v = b.mixer().play("click", {});
    ASSERT_TRUE(waitFor([&] { return !b.mixer().playing(v); }));
    std::this_thread::sleep_for(100ms);  // the block holding the click reaches the file
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(bytes.size(), 4u);
  size_t loud = 0;
  int peak = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t s;
    std::memcpy(&s, &bytes[i], 2);
    peak = std::max(peak, std::abs(int(s)));
    if (std::abs(int(s)) > 1000) ++loud;
  }
  EXPECT_GT(peak, 15000);  // the click peaks at 0.8 of full scale
  EXPECT_GT(loud, 40u);
}

// Opened after the first frame: silent through the first update (its
// voices moved by the clock), the device from the second on, and a click
// started before that still reaches the output.
TEST_F(SdlBackend, OpenedAfterTheFirstFrameTheEarlierClickIsStillHeard) {
  const furrow::test::TempDir tmp("audio-later");
  std::string file = (tmp / "out.raw").string();
  driver("disk");
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    SdlMixerBackend b(logger(), {}, SdlMixerBackend::Open::AfterFirstFrame);
    EXPECT_FALSE(b.audible());
    VoiceId v = b.mixer().play("click", {});
    b.update(0.01);  // the first frame
    EXPECT_FALSE(b.audible());
    EXPECT_NEAR(b.mixer().voice(v)->position, 0.01, 1e-3);
    b.update(0.001);  // the second: the device opens
    ASSERT_TRUE(b.audible()) << (log.empty() ? "" : log[0]);
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(waitFor([&] { return !b.mixer().playing(v); }));
    std::this_thread::sleep_for(100ms);
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  int peak = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t s;
    std::memcpy(&s, &bytes[i], 2);
    peak = std::max(peak, std::abs(int(s)));
  }
  EXPECT_GT(peak, 1000);  // the rest of the click
}

TEST_F(SdlBackend, WithoutADeviceItLogsOnceAndBehavesLikeTheNullBackend) {
  driver("no_such_driver");
  SdlMixerBackend b(logger());
  EXPECT_FALSE(b.audible());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("without sound"), std::string::npos) << log[0];
  Mixer& m = b.mixer();
  VoiceId v = m.play("music", {0.7f, 1, true});
  ASSERT_NE(v, 0u);
  b.update(0.5);
  EXPECT_NEAR(m.voice(v)->position, 0.5, 1e-3);
  m.setPaused(true);
  b.update(0.5);
  EXPECT_NEAR(m.voice(v)->position, 0.5, 1e-3);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(SdlBackend, ASecondBackendRunsSilentWhileTheFirstHoldsTheDevice) {
  driver("dummy");
  SdlMixerBackend first(logger());
  ASSERT_TRUE(first.audible());
  SdlMixerBackend second(logger());
  EXPECT_FALSE(second.audible());
  EXPECT_EQ(log.size(), 1u);
  EXPECT_TRUE(first.audible());
}

}  // namespace
}  // namespace eng
