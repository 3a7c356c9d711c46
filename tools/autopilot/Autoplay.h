// Autoplay: the autopilot's runs of whole levels. Each level starts the way
// the level selection starts it (the chosen level, tractor, environment and
// sky in the cross-scene state and the preference store, then "GamePlay"),
// and is played by a LevelPlayer with physics as in normal play, one 1/60 s
// frame at a time, until its success panel (won), its failure panel or the
// time limit (lost).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Runtime;
}

namespace autopilot {

struct AutoplayOptions {
  double timeLimit = 1200;  // game seconds a level may take before it counts as lost
  int vehicle = 0;          // "SelectedVehicle"
  int dayNight = 0;         // General.dayNightSkyBoxIndex
};

struct LevelResult {
  int level = 0;
  bool won = false;
  double gameSeconds = 0;  // from the scene load to the outcome
  double realSeconds = 0;
  std::string trouble;  // why it was lost
  std::vector<std::string> journal;
};

// One frame of the caller's loop (platform, frame, present); false stops
// the run (the window was closed).
using FrameFn = std::function<bool(eng::Runtime&)>;

LevelResult playLevel(eng::Runtime& rt, int level, const AutoplayOptions& o, const FrameFn& frame);

// "N" (a level index 0-24) or "all"; false with a message for anything else.
bool parseLevels(const std::string& arg, std::vector<int>& levels, std::string& error);

// "N", a tractor index 0-3; false with a message for anything else.
bool parseTractor(const std::string& arg, int& tractor, std::string& error);

// "level 3: won in 142.5 s" / "level 3: lost after 60.2 s (parking: ...)".
std::string resultLine(const LevelResult& r);

}  // namespace autopilot
