// The console in the window: the backquote key (Key::Console) opens a
// one-line entry at the bottom of the screen with the last answers above
// it. Typed text comes from SDL_TEXTINPUT; Enter runs the line through the
// runtime's console (docs/console.md) between frames, Up and Down step
// through the lines run before, Backspace deletes, Escape or the backquote
// key close it. While it is open the keyboard belongs to it: key events are
// kept from the game, and keys the game held when it opened are released.
// The pointer still reaches the game.
//
// `frames N` and `seconds S` wait in the game's own loop: the game goes on
// (drawn as usual) and their "ok" shows when the wait is over; lines entered
// meanwhile run after it, in order.
//
// It draws after the UI: the renderer's UI source is the UI system's draw
// list, followed by the overlay's own rectangles and text while it is open.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/System.h"
#include "engine/ui/UiDrawList.h"

namespace eng {
class Runtime;
}

namespace app {

class ConsoleOverlay : public eng::System {
 public:
  static constexpr size_t kAnswerLines = 8;  // answer lines kept above the entry
  static constexpr size_t kHistory = 50;     // lines kept for Up and Down

  explicit ConsoleOverlay(eng::Runtime& rt) : rt_(rt) {}

  bool isOpen() const { return open_; }
  void open();
  void close();

  // Editing, as the window's events do it (tests call these directly).
  void typeText(const std::string& utf8);
  void backspace();
  void historyUp();
  void historyDown();
  // Runs the line through the console and shows its answer; empty lines do nothing.
  void submit();

  const std::string& line() const { return line_; }
  // True while a `frames` or `seconds` line waits; lines entered meanwhile queue.
  bool waiting() const { return waitFrames_ >= 0 || waitUntil_ >= 0; }
  // The lines shown above the entry, oldest first: "> command" then its answer.
  const std::deque<std::string>& answers() const { return answers_; }

  // The window's event hook: true when the overlay keeps the event from the game.
  bool handleEvent(const SDL_Event& e);

  // Opens on a Key::Console press (the window's backquote, or the console's `key console`).
  void frameBegin(eng::Runtime& rt) override;
  // Counts a waiting line's frames; when the wait is over its answer shows
  // and the lines queued behind it run.
  void frameEnd(eng::Runtime& rt) override;

  // The UI's draw list, with the overlay on top while it is open.
  const eng::DrawList* compose(const eng::DrawList* ui);
  // The overlay's own items (nothing while closed).
  void appendTo(eng::DrawList& out) const;

 private:
  void show(const std::string& text);
  // Runs one line; false when it started a wait.
  bool runLine(const std::string& line);
  void showAnswer(const std::string& answer);
  eng::Runtime& rt_;
  int waitFrames_ = -1;     // frames still to wait, or -1
  double waitUntil_ = -1;   // real time the wait ends, or -1
  std::string heldAnswer_;  // shown when the wait ends
  std::deque<std::string> queued_;
  bool open_ = false;
  std::string line_;
  std::deque<std::string> answers_;
  std::vector<std::string> history_;
  size_t historyAt_ = 0;  // == history_.size(): editing a new line
  eng::DrawList combined_;
};

// Adds the overlay to a window runtime: the system, the SDL event hook and
// the renderer's UI source. Does nothing without the SDL platform.
ConsoleOverlay* installConsoleOverlay(eng::Runtime& rt);

}  // namespace app
