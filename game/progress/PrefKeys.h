// The keys of the preference store, exactly as saved games have them.
// Composed keys append the decimal integer with no separator:
// "lvl_lockstate" + 12 is "lvl_lockstate12".
#pragma once
#include <string>

namespace furrow::keys {

inline constexpr const char* FirstTime = "FirstTime";              // int: 1 once the first-run values are written
inline constexpr const char* Volume = "Volume";                    // float 0..1: listener volume
inline constexpr const char* Music = "Music";                      // float 0..1: music source volume
inline constexpr const char* PrivacyOnce = "privace_once";         // int: 1 once the privacy notice was accepted
inline constexpr const char* TotalScore = "TotalScore";            // int: the coin balance
inline constexpr const char* SelectedVehicle = "SelectedVehicle";  // int: tractor index 0..3
inline constexpr const char* TractorPrice1 = "tractorPrice_01";    // int: coins still to pay for tractor 1
inline constexpr const char* TractorPrice2 = "tractorPrice_02";
inline constexpr const char* TractorPrice3 = "tractorPrice_03";
inline constexpr const char* Env = "Env";                        // int: 0 off-road (levels 0-14), 1 city (15-24)
inline constexpr const char* UnlockedLevels = "UnlockedLevels";  // int: progress counter of the next-level button
inline constexpr const char* GameRated = "GameRated";            // int: 1 once the player rated the game

// The player's own settings beside the two volumes (game/progress/PlayerSettings.h).
inline constexpr const char* SteeringSensitivity =
    "SteeringSensitivity";                                       // float 0.5..1.5: share of the lock and steering speed
inline constexpr const char* CameraDistance = "CameraDistance";  // float 0.75..1.5: times the cameras' distance
inline constexpr const char* RenderScale = "RenderScale";        // float 0.5..1: share of the pixels the scene is drawn at
inline constexpr const char* Shadows = "Shadows";                // int: 1 on, 0 off (absent: on)

inline std::string levelLock(int n) { return "lvl_lockstate" + std::to_string(n); }   // 1 locked, 0 open
inline std::string unlockedTractor(int n) { return "Unlocked" + std::to_string(n); }  // n once bought
inline std::string videoUnlock(int k) { return "button" + std::to_string(k); }        // 1 once opened by a video
// The game's own record beside the saved progress above: 1 once level n has
// been won (the lock keys cannot tell a won level from one a video opened).
inline std::string levelWon(int n) { return "levelWon" + std::to_string(n); }
inline const char* tractorPrice(int k) {
  return k == 1 ? TractorPrice1 : k == 2 ? TractorPrice2 : k == 3 ? TractorPrice3 : nullptr;
}

}  // namespace furrow::keys
