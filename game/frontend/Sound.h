// A hold-to-play button: the press plays the audio source of `obj` from its
// start, the release stops it at once.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Sound : public eng::Component {
 public:
  eng::Ref<eng::Object> obj;  // carries the audio source

  void OnPressed();
  void OnReleased();
  void break_pointer();  // bound in the scene; does nothing
};
