// Sound in a level: the engine from boarding on with its pitch following the
// tractor's speed, the implement's working sound while it is down, the
// music throughout; read back through the console's `audio` command.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/audio/AudioSource.h"
#include "tests/game/support/PlayScript.h"

namespace furrow::test {
namespace {

// The `audio` line of the source on the object at path, empty when it is not playing.
std::string playing(PlayScript& p, const std::string& path) {
  std::istringstream in(p.run("audio"));
  for (std::string l; std::getline(in, l);)
    if (l.rfind("source " + path + " ", 0) == 0) return l;
  return "";
}

float pitchOf(const std::string& line) {
  auto at = line.find(" pitch ");
  return at == std::string::npos ? -1.0f : std::stof(line.substr(at + 7));
}

void board(PlayScript& p, int tractor) {
  p.run("move Farmer " + p.value("get Tractors/Tractor" + std::to_string(tractor) + "/DoorTrigger position"));
  p.frames(3);
  p.click("GameCanvas/DoorButton");
  p.seconds(2);
}

TEST(Sound, EngineFromBoardingOnWithItsPitchFollowingTheSpeed) {
  PlayScript p;
  p.loadGamePlay(0, 1);
  p.frames(2);
  EXPECT_NE(playing(p, "AudioSource"), "") << "the music";
  EXPECT_EQ(playing(p, "EngineSound"), "") << "nobody in the tractor yet";
  board(p, 1);
  std::string idle = playing(p, "EngineSound");
  ASSERT_NE(idle, "");
  EXPECT_NE(idle.find("clip engine"), std::string::npos);
  EXPECT_NEAR(pitchOf(idle), eng::AudioSource::pitchForRpm(0), 0.02f);
  p.run("drive 1 0 0");
  p.seconds(4);
  float fast = pitchOf(playing(p, "EngineSound"));
  EXPECT_GT(fast, eng::AudioSource::pitchForRpm(0.5f)) << "well above idle at speed";
  p.run("drive 0 0 1");
  p.seconds(4);
  float slow = pitchOf(playing(p, "EngineSound"));
  EXPECT_LT(slow, fast);
  EXPECT_NEAR(slow, eng::AudioSource::pitchForRpm(0), 0.05f);
}

TEST(Sound, WorkSoundWhileTheImplementIsDown) {
  PlayScript p;
  p.loadGamePlay(0, 0);
  board(p, 0);
  const std::string hud = "LevelsParent/Level00/LevelHUD/";
  EXPECT_EQ(playing(p, "WorkSound"), "");
  for (int round = 0; round < 2; ++round) {
    p.click(hud + "BtnDown");
    p.frames(2);
    EXPECT_NE(playing(p, "WorkSound").find("clip work"), std::string::npos) << "round " << round;
    p.click(hud + "BtnUp");
    p.frames(2);
    EXPECT_EQ(playing(p, "WorkSound"), "") << "round " << round;
  }
}

TEST(Sound, TransportLevelHasNoWorkSound) {
  PlayScript p;
  p.loadGamePlay(4, 2);
  board(p, 2);
  p.frames(40);
  EXPECT_EQ(playing(p, "WorkSound"), "");
  EXPECT_NE(playing(p, "EngineSound"), "");
}

}  // namespace
}  // namespace furrow::test
