// build/furrow in a window (Xvfb, or SDL's offscreen driver): the menu and a
// level rendered with --screenshot show their panels in the right places,
// and a tap at a button's screen position reaches its operation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/app/window/PngRead.h"
#include "tests/support/TempDir.h"

#ifndef FURROW_BIN
#error "FURROW_BIN: the game binary"
#endif

namespace app::test {
namespace {

namespace fs = std::filesystem;

class RenderEndToEnd : public ::testing::Test {
 protected:
  // Runs the game for a screenshot of `scene` after `after` seconds with the
  // console commands; returns its standard output, fills img.
  std::string shoot(const std::string& scene, double after, const std::vector<std::string>& commands, Image& img) {
    std::string png = dir + "/shot.png";
    std::string cmd = std::string(FURROW_BIN) + " --data-dir " + dir + "/data --scene " + scene + " --screenshot " + png +
                      " --after " + std::to_string(after);
    if (!commands.empty()) {
      cmd += " --commands";
      for (auto& c : commands) cmd += " '" + c + "'";
    }
    cmd += " 2>" + dir + "/stderr.txt";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      std::array<char, 4096> buf;
      size_t n;
      while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
      int rc = pclose(p);
      EXPECT_EQ(rc, 0) << cmd << "\n" << out;
    }
    std::string err = readPng(png, img);
    EXPECT_EQ(err, "") << cmd << "\n" << out;
    return out;
  }
  furrow::test::TempDir tmp{"render"};
  const std::string dir = tmp.path();
};

bool orange(Image::Rgb c) { return c.r > 200 && c.g > 110 && c.g < 180 && c.b < 90; }
bool green(Image::Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; }
bool sky(Image::Rgb c) { return c.b > c.r + 30 && c.b > 150; }
bool cream(Image::Rgb c) { return c.r > 225 && c.g > 215 && c.b > 195 && c.r - c.b < 40; }
int brightness(Image::Rgb c) { return c.r + c.g + c.b; }
::testing::AssertionResult is(bool (*test)(Image::Rgb), const char* what, const Image& img, int x, int y) {
  Image::Rgb c = img.at(x, y);
  if (test(c)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << c.r << " " << c.g << " " << c.b << ", not "
                                       << what;
}

// Distinct colours on a coarse grid: a blank or one-colour frame has one or two.
size_t colours(const Image& img) {
  std::set<int> seen;
  for (int y = 0; y < img.height; y += 16)
    for (int x = 0; x < img.width; x += 16) {
      Image::Rgb c = img.at(x, y);
      seen.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    }
  return seen.size();
}

TEST_F(RenderEndToEnd, MainMenuShowsThePlayAndGarageButtonsUnderTheSky) {
  Image img;
  shoot("Menu", 1, {}, img);
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  EXPECT_GT(colours(img), 20u);
  // The orange PLAY button in the middle (beside its label and arrow).
  EXPECT_TRUE(is(orange, "orange", img, 570, 440));
  EXPECT_TRUE(is(orange, "orange", img, 800, 380));
  EXPECT_TRUE(is(orange, "orange", img, 780, 440));
  // The green garage button below it, the sky above.
  EXPECT_TRUE(is(green, "green", img, 760, 500));
  EXPECT_TRUE(is(sky, "sky blue", img, 640, 320));
  EXPECT_FALSE(is(cream, "cream", img, 400, 460)) << "no settings panel yet";
}

TEST_F(RenderEndToEnd, TapOnTheSettingsButtonOpensTheSettingsPanel) {
  Image img;
  // The gear button at the bottom left, through the UI's hit testing.
  std::string out = shoot(
      "Menu", 0.5,
      {"frames 5", "hit 60 672", "tap 60 672", "frames 30", "get Canvas/MainMenu/SettingsPanel activeInHierarchy"}, img);
  EXPECT_NE(out.find("handler Canvas/MainMenu/BottomBar/SettingsButton"), std::string::npos) << out;
  EXPECT_NE(out.find("true\nok\n"), std::string::npos) << out;
  // The panel's cream card covers the middle of the screen; the PLAY button is dimmed behind it.
  EXPECT_TRUE(is(cream, "cream", img, 400, 460));
  EXPECT_TRUE(is(cream, "cream", img, 900, 180));
  EXPECT_FALSE(is(orange, "orange", img, 570, 440));
}

TEST_F(RenderEndToEnd, FarmingLevelShowsTheWorldTheHudAndTheMinimap) {
  Image img;
  std::string out = shoot(
      "GamePlay", 0.5,
      {"static set General.CurrentLevel 0", "static set General.dayNightSkyBoxIndex 0", "prefs set SelectedVehicle int 0",
       "prefs set Env int 0", "load GamePlay", "frames 1", "call @TractorEntry TractorEntry EnterVehicle", "seconds 1.5",
       "call Controller UIScript BtnOk", "get DrivingCamera activeInHierarchy"},
      img);
  EXPECT_NE(out.find("true\nok\n"), std::string::npos) << "driving: " << out;
  EXPECT_GT(colours(img), 40u);
  // (The task panel covers the top middle, above this.)
  EXPECT_TRUE(is(sky, "sky blue", img, 640, 110));
  EXPECT_TRUE(is(green, "grass green", img, 300, 420));
  // The minimap's dark panel at the top left, over the sky, with the
  // tractor's yellow arrow in its middle.
  Image::Rgb map = img.at(40, 130), beside = img.at(260, 130);
  EXPECT_LT(brightness(map) + 120, brightness(beside)) << "minimap panel darker than the sky beside it";
  bool arrow = false;
  for (int y = 190; y <= 210 && !arrow; ++y)
    for (int x = 100; x <= 116 && !arrow; ++x) {
      Image::Rgb c = img.at(x, y);
      arrow = c.r > 200 && c.g > 160 && c.b < 90;
    }
  EXPECT_TRUE(arrow) << "the player's arrow at the map's centre";
}

}  // namespace
}  // namespace app::test
