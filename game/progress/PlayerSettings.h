// The player's settings beside the two volumes: steering sensitivity,
// camera distance and graphics quality (render scale, shadows). Each is
// kept in the preference store under a key of its own (PrefKeys.h) and
// applied to the kits and the renderer at start-up and at every change.
// A key never written gives the setting's normal value. A stored value is
// outside input: one out of its range is held to the range, one that is no
// number or of the wrong kind is ignored; either way with a log line.
//
// The control scheme (touch buttons or steering wheel) is a setting too,
// shown beside these, but it lives in ChangeControls.controlType for the
// run of the program only, as the level's control button keeps it.
#pragma once

namespace eng {
class Runtime;
}

namespace furrow {

// A setting's steps: min..max in steps of `step`, `normal` when never set.
struct SettingSteps {
  float min, max, step, normal;
  float clamp(float v) const;               // held to min..max, on a step
  float stepped(float v, int steps) const;  // v moved by that many steps, held to the range
};
inline constexpr SettingSteps kSteeringSteps{0.5f, 1.5f, 0.25f, 1.0f};
inline constexpr SettingSteps kCameraSteps{0.75f, 1.5f, 0.25f, 1.0f};
inline constexpr SettingSteps kRenderScaleSteps{0.5f, 1.0f, 0.25f, 1.0f};

struct PlayerSettings {
  float steering = kSteeringSteps.normal;        // share of the tractor's lock and steering speed
  float cameraDistance = kCameraSteps.normal;    // times the cameras' own distance and height
  float renderScale = kRenderScaleSteps.normal;  // share of the window's pixels the 3D scene is drawn at
  bool shadows = true;                           // the sun casts shadows by day
};

// The stored settings; bad stored values are logged and held or ignored.
PlayerSettings readSettings(eng::Runtime& rt);
// Stores them (an unchanged value costs the store nothing).
void storeSettings(eng::Runtime& rt, const PlayerSettings& s);
// Puts them to work at once: the driving kit's steering, both cameras, the renderer.
void applySettings(eng::Runtime& rt, const PlayerSettings& s);
// readSettings then applySettings (start-up).
void applyStoredSettings(eng::Runtime& rt);

}  // namespace furrow
