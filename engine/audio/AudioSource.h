// AudioSource: plays one of the synthesised clips from a scene object.
// Fields (content files and the console): clip, volume, loop, playOnAwake,
// pitch. Operations: Play (from the start), Stop.
//
// A source is heard only while it is enabled and its object is active in the
// hierarchy: becoming inactive stops it. Becoming active again starts a
// playOnAwake source; a looping one picks up where it was stopped by the
// deactivation (the music carries on after the pause panel), a one-shot
// starts from its beginning. Field changes made during a frame are applied
// to the playing sound at the end of that frame. The sound itself belongs
// to the runtime's AudioSystem; without one, nothing plays and the first
// attempt says so in the log.
#pragma once
#include <string>

#include "engine/audio/ClipName.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSystem;

class AudioSource : public Component {
 public:
  ClipName clip;             // a built-in clip: click, tick, engine, work, music, coin, fail
  float volume = 1;          // 0..1, scaled by the listener volume
  bool loop = false;         // start again at the end
  bool playOnAwake = false;  // play whenever the source becomes active
  float pitch = 1;           // playback speed ratio (2 = an octave up), 0.05..4

  // Starts the clip from its beginning (restarts it when already playing).
  // A disabled or inactive source does not play; that goes to the log.
  void play();
  void stop();
  // True from play() until the clip ends or is stopped; a source held by
  // the global pause still counts as playing.
  bool isPlaying() const;
  // Seconds into the clip; 0 when not playing.
  double time() const;
  // The engine sound's pitch for an engine speed from 0 (idle) to 1 (full
  // revs); the vehicle kit sets `pitch` from it every frame.
  static float pitchForRpm(float rpm01);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // For the AudioSystem.
  VoiceId voice() const { return voice_; }
  void voiceEnded() { voice_ = 0; }
  VoiceParams params() const { return VoiceParams{volume, pitch, loop}; }

 private:
  AudioSystem* system() const;
  void startAt(double at);
  VoiceId voice_ = 0;
  double resumeAt_ = -1;  // where a looping playOnAwake source continues when active again
  bool warnedClip_ = false;
};

}  // namespace eng
