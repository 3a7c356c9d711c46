/*
 * Plays whole levels with the autopilot, and handles what surrounds a run: the level and tractor
 * arguments and the line that reports a result. playLevel puts the choices into the preferences
 * and statics before GamePlay loads, then alternates one LevelPlayer tick with one frame of the
 * caller's loop. VehicleInput is reset before the load and again after a played level.
 */
#include "tools/autopilot/Autoplay.h"

#include <chrono>
#include <cstdio>

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"
#include "kits/vehicle/VehicleInput.h"
#include "tools/autopilot/LevelPlayer.h"

namespace autopilot {

LevelResult playLevel(eng::Runtime& rt, int level, const AutoplayOptions& o, const FrameFn& frame) {
  using Clock = std::chrono::steady_clock;
  LevelResult r;
  r.level = level;
  auto t0 = Clock::now();
  // As the level selection leaves it.
  rt.prefs().setInt(furrow::keys::SelectedVehicle, o.vehicle);
  rt.prefs().setInt(furrow::keys::Env, furrow::environmentOfLevel(level));
  General::CurrentLevel = level;
  General::dayNightSkyBoxIndex = o.dayNight;
  General::isLookTrolly = false;
  kit::VehicleInput::reset();
  rt.setTimeScale(1);
  std::string err = rt.loadSceneNow("GamePlay");
  if (!err.empty()) {
    r.trouble = "GamePlay did not load: " + err;
    return r;
  }
  // Taken after the load, so gameSeconds leaves loading out while realSeconds, counted from t0,
  // includes it.
  const double start = rt.time();
  {
    // Scoped so that its destructor releases the input hold before the reset below.
    LevelPlayer player(rt, level);
    bool open = true;
    while (player.outcome() == LevelPlayer::Outcome::Playing) {
      if (rt.time() - start > o.timeLimit) {
        r.trouble = std::string("time limit while ") + LevelPlayer::phaseName(player.phase());
        break;
      }
      player.tick();
      if (!(open = frame(rt))) break;
    }
    r.won = player.outcome() == LevelPlayer::Outcome::Won;
    // A time limit message set in the loop is kept; "stopped" means frame returned false.
    if (!r.won && r.trouble.empty()) r.trouble = open ? player.trouble() : "stopped";
    r.journal = player.journal;
  }
  kit::VehicleInput::reset();
  r.gameSeconds = rt.time() - start;
  r.realSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return r;
}

bool parseLevels(const std::string& arg, std::vector<int>& levels, std::string& error) {
  levels.clear();
  if (arg == "all") {
    for (int i = 0; i < furrow::kLevelCount; ++i) levels.push_back(i);
    return true;
  }
  // At most two digits, checked before stoi, so it can neither throw nor overflow; "07" passes as
  // 7.
  if (arg.empty() || arg.size() > 2 || arg.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(arg) >= furrow::kLevelCount) {
    error = "--autoplay takes a level index 0-" + std::to_string(furrow::kLevelCount - 1) + " or all, not '" + arg + "'";
    return false;
  }
  levels.push_back(std::stoi(arg));
  return true;
}

bool parseTractor(const std::string& arg, int& tractor, std::string& error) {
  // The tractor is left unchanged when the argument is refused.
  if (arg.size() != 1 || arg[0] < '0' || arg[0] >= '0' + furrow::kTractorCount) {
    error = "--tractor takes a tractor index 0-" + std::to_string(furrow::kTractorCount - 1) + ", not '" + arg + "'";
    return false;
  }
  tractor = arg[0] - '0';
  return true;
}

std::string resultLine(const LevelResult& r) {
  // snprintf cuts a long trouble text to fit the buffer.
  char line[512];
  if (r.won) std::snprintf(line, sizeof line, "level %d: won in %.1f s", r.level, r.gameSeconds);
  else std::snprintf(line, sizeof line, "level %d: lost after %.1f s (%s)", r.level, r.gameSeconds, r.trouble.c_str());
  return line;
}

}  // namespace autopilot
