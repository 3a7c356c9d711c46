// The notice the player sees when saved progress is at risk: saving is not
// possible right now (full disk, read-only or locked store), or a damaged
// store was moved aside at start. The text comes from the preference store
// (PrefStore::notice()); a click or tap on the notice dismisses it until the
// text changes. It draws over the UI and the console overlay, at the top of
// the screen.
#pragma once
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/System.h"
#include "engine/ui/UiDrawList.h"

namespace eng {
class Runtime;
}

namespace app {

class ConsoleOverlay;

class StoreNotice : public eng::System {
 public:
  explicit StoreNotice(eng::Runtime& rt) : rt_(rt) {}

  bool shown() const { return !text_.empty() && text_ != dismissed_; }
  const std::string& text() const { return text_; }
  void dismiss() { dismissed_ = text_; }
  // A press at (x, y) in reference units: true when it dismissed the notice.
  bool press(float x, float y);

  // Picks up the store's notice after each frame.
  void frameEnd(eng::Runtime& rt) override;
  void appendTo(eng::DrawList& out) const;

 private:
  eng::Runtime& rt_;
  std::string text_;
  std::string dismissed_;
  std::vector<std::string> lines_;  // text_ wrapped to the box
};

// Adds the notice to a window runtime, on top of the console overlay (which
// may be null): the system, the event hook and the renderer's UI source.
StoreNotice* installStoreNotice(eng::Runtime& rt, ConsoleOverlay* overlay);

}  // namespace app
