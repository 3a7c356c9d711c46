// The console: one text command a line, answered by its output lines and one
// final line "ok" or "error: <why>". Read from stdin in headless mode and
// typed into an overlay in the window. Layers add their own commands with
// add(); a handler reports a bad argument by throwing ConsoleError (any
// other std::exception is reported the same way, never a crash).
// docs/console.md lists every command.
#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

class Runtime;
class Object;
class Component;

class ConsoleError : public std::runtime_error {
 public:
  explicit ConsoleError(const std::string& w) : std::runtime_error(w) {}
};

class Console {
 public:
  using Args = std::vector<std::string>;
  using Handler = std::function<void(Runtime&, const Args& args, std::ostream& out)>;
  explicit Console(Runtime& rt);
  void add(const std::string& name, const std::string& usage, Handler h);
  // Extra words for `get PATH WORD` and `set PATH WORD VALUE` (e.g. "text", "value").
  using Getter = std::function<void(Runtime&, Object&, std::ostream&)>;
  using Setter = std::function<void(Runtime&, Object&, const std::string& value, std::ostream&)>;
  void addGetter(const std::string& word, Getter g) { getters_[word] = std::move(g); }
  void addSetter(const std::string& word, Setter s) { setters_[word] = std::move(s); }
  // How `frames` advances one frame (the app installs its main-loop step).
  void setFrameStep(std::function<void()> step) { frameStep_ = std::move(step); }
  void stepFrame();
  // In a window the game's own loop runs the frames: there `frames N` and
  // `seconds S`, given a wait handler, check their argument as always and
  // then hand the wait to it (frames -1 for a wait in seconds) instead of
  // running frames inside the command. Without one (headless, scripts) they
  // run the frames themselves.
  using WaitHandler = std::function<void(int frames, double seconds)>;
  void setWaitHandler(WaitHandler h) { waitHandler_ = std::move(h); }
  // Runs one line; returns the whole answer, each line ending in '\n'.
  std::string run(const std::string& line);
  // Splits a command line into words; "double quotes" group words.
  static Args split(const std::string& line);
  bool quitRequested() const { return quit_; }
  void requestQuit() { quit_ = true; }

  // Helpers for handlers.
  Object& object(const std::string& path) const;  // ConsoleError when missing
  Component& component(Object& o, const std::string& type) const;
  static int toInt(const std::string& s);
  static double toNumber(const std::string& s);

 private:
  struct Command {
    std::string usage;
    Handler fn;
  };
  void addBuiltins();
  Runtime& rt_;
  std::map<std::string, Command> commands_;
  std::map<std::string, Getter> getters_;
  std::map<std::string, Setter> setters_;
  std::function<void()> frameStep_;
  WaitHandler waitHandler_;
  bool quit_ = false;
};

}  // namespace eng
