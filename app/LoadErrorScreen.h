// What the player sees when a scene the game asked for fails to load (a
// content file the program cannot read, say a newer one beside an older
// binary): instead of a loading screen that never ends, a screen over
// everything that says which scene failed and why, and offers to start
// again from the first scene or to quit. The failure is also in the log
// (Runtime::lastLoadFailure). Enter starts again; Escape quits.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/System.h"
#include "engine/ui/UiDrawList.h"

namespace eng {
class Runtime;
}

namespace app {

class LoadErrorScreen : public eng::System {
 public:
  explicit LoadErrorScreen(eng::Runtime& rt);

  bool shown() const { return shown_; }
  const std::string& scene() const { return scene_; }
  const std::vector<std::string>& lines() const { return lines_; }
  // A press at (x, y) in reference units while shown (always taken): the
  // start-again or the quit button, or nothing.
  bool press(float x, float y);
  void startAgain();  // hides the screen and loads the first scene
  void quit();

  // Picks up a new failure after each frame.
  void frameEnd(eng::Runtime& rt) override;
  void appendTo(eng::DrawList& out) const;
  // The window's events while shown: pointer presses and Enter / Escape;
  // true when the screen keeps the event from what lies under it.
  bool handleEvent(const SDL_Event& e, eng::Vec2 reference);

  // The buttons, in reference units (top-left and size).
  static constexpr float kButtonW = 300, kButtonH = 72, kButtonY = 560;
  static constexpr float kAgainX = 640 - 20 - kButtonW, kQuitX = 640 + 20;

 private:
  eng::Runtime& rt_;
  unsigned seen_ = 0;
  bool shown_ = false;
  std::string scene_;
  std::vector<std::string> lines_;
};

// Adds the screen to a window runtime, over everything else: it chains the
// window's event hook and the renderer's UI source that were set before it.
LoadErrorScreen* installLoadErrorScreen(eng::Runtime& rt);

}  // namespace app
