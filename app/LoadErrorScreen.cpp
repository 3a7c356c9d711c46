/*
 * Watches the runtime for a failed scene load and covers the window with an explanation and two
 * buttons. frameEnd compares the failure count with the last one seen and builds the text; from
 * then on the event hook sends input to handleEvent and the UI source adds appendTo's items, until
 * startAgain hides the screen. The install function wraps the hook and the source already in
 * place, so it must run after whatever this screen is to cover.
 */
#include "app/LoadErrorScreen.h"

#include <memory>

#include "app/WrapText.h"

#include "engine/core/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/RenderSystem.h"

namespace app {

namespace {

constexpr float kScreenW = 1280, kScreenH = 720;
constexpr float kBoxW = 1000, kBoxX = (kScreenW - kBoxW) / 2, kTextTop = 250, kLineH = 30, kFont = 21;
constexpr size_t kLineChars = 80;  // characters a line holds at kFont across the box
constexpr size_t kMaxLines = 8;

// The edges count as inside.
bool inside(float x, float y, float bx, float by, float bw, float bh) {
  return x >= bx && x <= bx + bw && y >= by && y <= by + bh;
}

}  // namespace

// Starting from the current count means failures from before the screen existed are not shown.
LoadErrorScreen::LoadErrorScreen(eng::Runtime& rt) : rt_(rt), seen_(rt.lastLoadFailure().count) {}

void LoadErrorScreen::frameEnd(eng::Runtime& rt) {
  const eng::Runtime::LoadFailure& f = rt.lastLoadFailure();
  // The count is compared, not the scene's name, so the same scene failing a second time brings
  // the screen back.
  if (f.count == seen_) return;
  seen_ = f.count;
  shown_ = true;
  scene_ = f.scene;
  lines_.clear();
  wrapWords("The game could not load its scene \"" + f.scene + "\": " + f.error, kLineChars, lines_);
  // A long reason is cut to 6 lines to leave room for the blank line and the advice between the
  // text's top at 250 and the buttons at 560.
  if (lines_.size() > kMaxLines - 2) lines_.resize(kMaxLines - 2);
  lines_.push_back("");
  wrapWords(
      "Its content files may belong to another version of Furrow: install the game again, or build it from "
      "one source tree.",
      kLineChars, lines_);
}

void LoadErrorScreen::startAgain() {
  // Hidden before the load is asked for: if the first scene fails too, the count rises and
  // frameEnd shows the screen again. With no scenes at all it is only hidden.
  shown_ = false;
  if (rt_.sceneCount() > 0) rt_.loadScene(rt_.sceneNames()[0]);
}

void LoadErrorScreen::quit() { rt_.requestQuit(); }

bool LoadErrorScreen::press(float x, float y) {
  if (!shown_) return false;
  if (inside(x, y, kAgainX, kButtonY, kButtonW, kButtonH)) startAgain();
  else if (inside(x, y, kQuitX, kButtonY, kButtonW, kButtonH)) quit();
  // Presses beside the buttons are taken as well, so they do not reach the controls hidden below.
  return true;
}

bool LoadErrorScreen::handleEvent(const SDL_Event& e, eng::Vec2 reference) {
  if (!shown_) return false;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN: press(reference.x, reference.y); return true;
    case SDL_KEYDOWN:
      if (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) startAgain();
      else if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) quit();
      return true;
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERMOTION:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return true;
    // Other events, such as the window's close request, go on to the hook below.
    default: return false;
  }
}

void LoadErrorScreen::appendTo(eng::DrawList& out) const {
  if (!shown_) return;
  // Drawn first and fully opaque, so it hides the UI items that come earlier in the same list.
  eng::DrawRect back;
  back.pos = eng::Vec2(0, 0);
  back.size = eng::Vec2(kScreenW, kScreenH);
  back.color = eng::Vec4(0.12f, 0.07f, 0.05f, 1);
  out.rect(back);
  eng::DrawRect sign;
  sign.pos = eng::Vec2(kScreenW / 2 - 40, 70);
  sign.size = eng::Vec2(80, 80);
  sign.color = eng::Vec4(0.95f, 0.7f, 0.2f, 1);
  sign.icon = eng::Icon::Cross;
  out.rect(sign);
  eng::DrawText title;
  title.pos = eng::Vec2(kBoxX, 170);
  title.size = eng::Vec2(kBoxW, 56);
  title.text = "Something went wrong while loading";
  title.fontSize = 38;
  title.bold = true;
  title.color = eng::Vec4(1, 0.93f, 0.8f, 1);
  out.text(title);
  float y = kTextTop;
  for (const std::string& l : lines_) {
    eng::DrawText t;
    t.pos = eng::Vec2(kBoxX, y);
    t.size = eng::Vec2(kBoxW, kLineH);
    t.text = l;
    t.fontSize = kFont;
    t.color = eng::Vec4(0.95f, 0.88f, 0.78f, 1);
    out.text(t);
    y += kLineH;
  }
  auto button = [&out](float x, const char* label, eng::Vec4 color) {
    eng::DrawRect b;
    b.pos = eng::Vec2(x, kButtonY);
    b.size = eng::Vec2(kButtonW, kButtonH);
    b.color = color;
    b.radius = 18;
    out.rect(b);
    eng::DrawText t;
    t.pos = b.pos;
    t.size = b.size;
    t.text = label;
    t.fontSize = 26;
    t.bold = true;
    t.color = eng::Vec4(1, 1, 1, 1);
    out.text(t);
  };
  // Uses the same constants as press, so what is seen is what can be hit: START AGAIN covers x
  // from 320 to 620, QUIT from 660 to 960.
  button(kAgainX, "START AGAIN", eng::Vec4(0.3f, 0.69f, 0.31f, 1));
  button(kQuitX, "QUIT", eng::Vec4(0.75f, 0.25f, 0.22f, 1));
}

LoadErrorScreen* installLoadErrorScreen(eng::Runtime& rt) {
  auto* sdl = dynamic_cast<eng::SdlPlatform*>(&rt.platform());
  if (!sdl) return nullptr;
  LoadErrorScreen& screen = rt.addSystem(std::make_unique<LoadErrorScreen>(rt));
  // Taken before setEventHook replaces it; otherwise the handlers set earlier would get no more
  // events.
  auto below = sdl->eventHook();
  sdl->setEventHook([&screen, below, sdl](const SDL_Event& e) {
    if (screen.shown()) {
      // A touch also arrives as a mouse press: only the finger's own counts.
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.which == SDL_TOUCH_MOUSEID) return true;
      eng::Vec2 p(0, 0);
      if (e.type == SDL_MOUSEBUTTONDOWN)
        p = sdl->toReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.type == SDL_FINGERDOWN) {
        // SDL gives finger positions as fractions of the window, so they are scaled first: 0.5 in
        // a window 1600 wide is 800. Mouse positions are already in window units.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(sdl->window(), &ww, &wh);
        p = sdl->toReference(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      }
      if (screen.handleEvent(e, p)) return true;
    }
    return below ? below(e) : false;
  });
  if (auto* render = rt.system<eng::RenderSystem>()) {
    auto under = render->uiSource();
    // Shared with the lambda, so the list lives on after this function returns and the pointer
    // handed to the renderer stays valid between calls.
    auto combined = std::make_shared<eng::DrawList>();
    render->setUiSource([&screen, under, combined]() -> const eng::DrawList* {
      const eng::DrawList* list = under ? under() : nullptr;
      if (!screen.shown()) return list;
      combined->clear();
      if (list) combined->items = list->items;
      screen.appendTo(*combined);
      return combined.get();
    });
  }
  return &screen;
}

}  // namespace app
