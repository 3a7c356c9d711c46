// Engine systems (physics world, UI, audio, renderer) hook into the frame loop.
#pragma once

namespace eng {

class Runtime;

class System {
 public:
  virtual ~System() = default;
  virtual void frameBegin(Runtime&) {}
  // One fixed physics step of dt game seconds; dispatches its contacts.
  virtual void fixedStep(Runtime&, double dt) {}
  // After late update, before the scene change of this frame.
  virtual void frameEnd(Runtime&) {}
  virtual void render(Runtime&) {}
  // The old scene's objects are about to go.
  virtual void sceneUnloading(Runtime&) {}
};

}  // namespace eng
