// The listener's side of the audio, for game code: the global volume and the
// global pause of the runtime's AudioSystem. Without an AudioSystem the
// setters do nothing and the getters read volume 1, pause off.
#pragma once

namespace eng {

class Runtime;

class AudioListener {
 public:
  static float volume(const Runtime& rt);
  static void setVolume(Runtime& rt, float v);  // 0..1, clamped
  static bool pause(const Runtime& rt);
  static void setPause(Runtime& rt, bool on);
};

}  // namespace eng
