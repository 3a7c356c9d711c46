/*
 * Turns keyboard events into an edited line, runs it through the runtime's console and draws the
 * result over the UI. Events enter at handleEvent, which edits line_ or calls submit; submit runs
 * the line at once, or queues it while an earlier one waits. frameEnd ends a wait, shows the
 * answer held back for it and then works through the queue. The waiting state lives in waitFrames_
 * and waitUntil_, so the game loop is never blocked. compose is asked for the draw list and adds
 * the overlay's items only while it is open.
 */
#include "app/ConsoleOverlay.h"

#include <sstream>
#include <utility>

#include "engine/core/Console.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

namespace app {

namespace {

constexpr float kScreenW = 1280, kScreenH = 720;
constexpr float kMargin = 12, kEntryH = 40, kLineH = 24, kFont = 18;
constexpr size_t kShownChars = 110;  // the entry shows the end of a longer line

// Drops the last UTF-8 character of s.
void popCharacter(std::string& s) {
  // Bytes go from the end until one that is not a continuation byte has gone too. For "é" (C3 A9),
  // A9 masks to 80 and the loop goes on, then C3 masks to C0 and ends it. An empty string stays
  // empty.
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;  // not a continuation byte: the character's start
  }
}

}  // namespace

void ConsoleOverlay::open() {
  if (open_) return;
  open_ = true;
  // Keys the game held go up now: their releases will come to the overlay.
  eng::Input& in = rt_.input();
  for (int k = 0; k < static_cast<int>(eng::Key::Count); ++k)
    if (in.keyHeld(static_cast<eng::Key>(k))) in.setKey(static_cast<eng::Key>(k), false);
  if (!rt_.platform().headless()) SDL_StartTextInput();
}

// Only the flag changes: the half-typed line, the answers and a running wait all stay, and
// frameEnd finishes that wait even while the overlay is closed.
void ConsoleOverlay::close() { open_ = false; }

void ConsoleOverlay::typeText(const std::string& utf8) {
  for (char c : utf8)
    if (c != '`' && c != '\n' && c != '\r') line_ += c;  // the backquote opens and closes the overlay
  // Typing leaves the history walk, so the next Up starts again from the newest line.
  historyAt_ = history_.size();
}

void ConsoleOverlay::backspace() { popCharacter(line_); }

void ConsoleOverlay::historyUp() {
  if (history_.empty() || historyAt_ == 0) return;
  // The typed line is replaced and not kept. With three lines in the history the position starts
  // at 3, Up goes to 2 (the newest), and it stops at 0.
  line_ = history_[--historyAt_];
}

void ConsoleOverlay::historyDown() {
  // At the end there is nothing newer, so a line being typed is left alone. The step past the
  // newest stored line gives an empty entry.
  if (historyAt_ >= history_.size()) return;
  ++historyAt_;
  line_ = historyAt_ < history_.size() ? history_[historyAt_] : std::string();
}

void ConsoleOverlay::show(const std::string& text) {
  answers_.push_back(text);
  while (answers_.size() > kAnswerLines) answers_.pop_front();
}

void ConsoleOverlay::submit() {
  std::string line = line_;
  line_.clear();
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  // Only a repeat of the line just before is dropped: a, a, b, a is stored as a, b, a.
  if (history_.empty() || history_.back() != line) history_.push_back(line);
  // One line at most was added, so one erase is enough to get back to the limit. The position is
  // set after it, since the erase changes the size.
  if (history_.size() > kHistory) history_.erase(history_.begin());
  historyAt_ = history_.size();
  // The echo comes before the line runs, so it stands above its answer. A queued line is echoed at
  // once too, which tells the player it was taken.
  show("> " + line);
  if (waiting()) queued_.push_back(line);
  else runLine(line);
}

void ConsoleOverlay::showAnswer(const std::string& answer) {
  std::istringstream in(answer);
  // Each row goes in by itself because show counts entries against kAnswerLines. An empty answer
  // adds no row.
  for (std::string l; std::getline(in, l);) show(l);
}

bool ConsoleOverlay::runLine(const std::string& line) {
  eng::Console& console = rt_.console();
  bool started = false;
  // The handler is called when the line asks for a wait: frames of 0 or more is a frame count, a
  // negative one means the seconds apply. It holds a reference to the local started, so it must be
  // taken off again before this method returns.
  console.setWaitHandler([this, &started](int frames, double seconds) {
    started = true;
    if (frames >= 0) waitFrames_ = frames;
    else waitUntil_ = rt_.realTime() + seconds;
  });
  std::string answer = console.run(line);
  console.setWaitHandler({});
  if (console.quitRequested()) rt_.requestQuit();
  // The answer belongs to the end of the wait, so it is held for frameEnd to show.
  if (started && waiting()) {
    heldAnswer_ = answer;
    return false;
  }
  showAnswer(answer);
  return true;
}

bool ConsoleOverlay::handleEvent(const SDL_Event& e) {
  if (!open_) return false;
  switch (e.type) {
    case SDL_TEXTINPUT: typeText(e.text.text); return true;
    case SDL_KEYDOWN:
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_GRAVE:
        case SDL_SCANCODE_ESCAPE: close(); break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: submit(); break;
        case SDL_SCANCODE_BACKSPACE: backspace(); break;
        case SDL_SCANCODE_UP: historyUp(); break;
        case SDL_SCANCODE_DOWN: historyDown(); break;
        default: break;
      }
      // Keys without a use here are taken as well, so the game does not react to typing.
      return true;
    case SDL_KEYUP: return true;
    default: return false;
  }
}

void ConsoleOverlay::frameBegin(eng::Runtime& rt) {
  if (rt.input().keyDown(eng::Key::Console)) open();
}

void ConsoleOverlay::frameEnd(eng::Runtime& rt) {
  if (!waiting()) return;
  // One frame more of the wait has run (or the time it waits for has come).
  if (waitFrames_ > 0) --waitFrames_;
  // With waitFrames_ at 3, the count goes 2, 1, 0 and the third call ends the wait. In a wait for
  // seconds waitFrames_ stays at -1, so the first test cannot end it. The 1e-9 lets a clock that
  // is a rounding error short of the end count as there.
  const bool over = waitFrames_ == 0 || (waitUntil_ >= 0 && rt.realTime() + 1e-9 >= waitUntil_);
  if (!over) return;
  // Both go back to -1 before the queue runs: waiting() must be false for the loop below to start,
  // and a queued line may set a new wait that must not be wiped.
  waitFrames_ = -1;
  waitUntil_ = -1;
  showAnswer(std::exchange(heldAnswer_, {}));
  // A queued line that starts its own wait stops the loop, and the rest stay in order until that
  // wait ends.
  while (!queued_.empty() && !waiting()) {
    std::string next = queued_.front();
    queued_.pop_front();
    runLine(next);
  }
}

void ConsoleOverlay::appendTo(eng::DrawList& out) const {
  if (!open_) return;
  const float width = kScreenW - 2 * kMargin;
  const float entryY = kScreenH - kMargin - kEntryH;
  if (!answers_.empty()) {
    // The box grows upwards from the entry. The entry's top is 720 - 12 - 40 = 668; three answers
    // give h = 3 * 24 + 12 = 84 and a top of 668 - 6 - 84 = 578.
    float h = static_cast<float>(answers_.size()) * kLineH + 12;
    eng::DrawRect back;
    back.pos = eng::Vec2(kMargin, entryY - 6 - h);
    back.size = eng::Vec2(width, h);
    back.color = eng::Vec4(0.05f, 0.06f, 0.08f, 0.78f);
    back.radius = 8;
    out.rect(back);
    float y = back.pos.y + 6;
    for (const std::string& a : answers_) {
      eng::DrawText t;
      t.pos = eng::Vec2(kMargin + 14, y);
      t.size = eng::Vec2(width - 28, kLineH);
      // Long answers keep their start, where the "error:" or "> " mark is, while the entry below
      // keeps its end, where typing goes on.
      t.text = a.size() > kShownChars ? a.substr(0, kShownChars) + "..." : a;
      t.fontSize = kFont;
      t.align = eng::DrawText::Align::Left;
      bool err = a.rfind("error:", 0) == 0, echo = a.rfind("> ", 0) == 0;
      t.color = err ? eng::Vec4(1, 0.55f, 0.5f, 1) : echo ? eng::Vec4(0.75f, 0.85f, 1, 1) : eng::Vec4(0.92f, 0.92f, 0.9f, 1);
      out.text(t);
      y += kLineH;
    }
  }
  eng::DrawRect entry;
  entry.pos = eng::Vec2(kMargin, entryY);
  entry.size = eng::Vec2(width, kEntryH);
  entry.color = eng::Vec4(0.02f, 0.03f, 0.04f, 0.9f);
  entry.radius = 8;
  out.rect(entry);
  eng::DrawText t;
  t.pos = eng::Vec2(kMargin + 14, entryY);
  t.size = eng::Vec2(width - 28, kEntryH);
  std::string shown = line_.size() > kShownChars ? "..." + line_.substr(line_.size() - kShownChars) : line_;
  t.text = "> " + shown + "_";
  t.fontSize = kFont + 2;
  t.align = eng::DrawText::Align::Left;
  t.color = eng::Vec4(1, 1, 1, 1);
  out.text(t);
}

const eng::DrawList* ConsoleOverlay::compose(const eng::DrawList* ui) {
  if (!open_) return ui;
  // The UI's list is copied rather than added to, so the overlay's items do not pile up in it. The
  // pointer returned is to a member that the next call rebuilds.
  combined_.clear();
  if (ui) combined_.items = ui->items;
  appendTo(combined_);
  return &combined_;
}

ConsoleOverlay* installConsoleOverlay(eng::Runtime& rt) {
  auto* sdl = dynamic_cast<eng::SdlPlatform*>(&rt.platform());
  if (!sdl) return nullptr;
  ConsoleOverlay& overlay = rt.addSystem(std::make_unique<ConsoleOverlay>(rt));
  // The hook and the UI source below keep references to the overlay, so it has to live as long as
  // they can be called.
  sdl->setEventHook([&overlay](const SDL_Event& e) { return overlay.handleEvent(e); });
  if (auto* render = rt.system<eng::RenderSystem>()) {
    // Looked up once, here: the UI system must be added before this call, or its list is left out
    // of the picture.
    eng::UiSystem* ui = rt.system<eng::UiSystem>();
    render->setUiSource([&overlay, ui]() { return overlay.compose(ui ? &ui->drawList() : nullptr); });
  }
  return &overlay;
}

}  // namespace app
