/*
 * Mirrors the preference store's notice text into a wrapped box, draws it above the rest of the
 * interface and lets a press close it. frameEnd wraps the text again only when it differs from the
 * last one; press and appendTo work from those lines and leave everything alone while the notice
 * is hidden. installStoreNotice ties this to a window, putting the press test ahead of the
 * overlay's event handling and the box last in the draw list.
 */
#include "app/StoreNotice.h"

#include <memory>

#include "app/ConsoleOverlay.h"
#include "app/WrapText.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

namespace app {

namespace {

constexpr float kScreenW = 1280;
constexpr float kBoxW = 860, kTop = 12, kPad = 14, kLineH = 26, kFont = 19;
constexpr size_t kLineChars = 78;  // characters a line holds at kFont across kBoxW

// The extra line is the closing hint under the text, so six lines of text give 2 * 14 + 7 * 26 =
// 210.
float boxHeight(size_t lines) { return 2 * kPad + static_cast<float>(lines + 1) * kLineH; }

}  // namespace

void StoreNotice::frameEnd(eng::Runtime& rt) {
  std::string now = rt.prefs().notice();
  if (now == text_) return;
  text_ = now;
  // wrapWords appends, so the old lines must go first. dismissed_ is kept: a closed text that
  // returns after another one stays hidden, unless that other text was closed too.
  lines_.clear();
  wrapWords(text_, kLineChars, lines_);
  if (lines_.size() > 6) lines_.resize(6);
}

bool StoreNotice::press(float x, float y) {
  if (!shown()) return false;
  const float left = (kScreenW - kBoxW) / 2;
  // Same height as the drawn box, edges included; x runs from 210 to 1070.
  if (x < left || x > left + kBoxW || y < kTop || y > kTop + boxHeight(lines_.size())) return false;
  dismiss();
  return true;
}

void StoreNotice::appendTo(eng::DrawList& out) const {
  if (!shown()) return;
  eng::DrawRect box;
  box.pos = eng::Vec2((kScreenW - kBoxW) / 2, kTop);
  box.size = eng::Vec2(kBoxW, boxHeight(lines_.size()));
  box.color = eng::Vec4(0.16f, 0.1f, 0.05f, 0.92f);
  box.radius = 10;
  out.rect(box);
  float y = kTop + kPad;
  for (size_t i = 0; i <= lines_.size(); ++i) {
    eng::DrawText t;
    t.pos = eng::Vec2(box.pos.x + kPad, y);
    t.size = eng::Vec2(kBoxW - 2 * kPad, kLineH);
    t.align = eng::DrawText::Align::Left;
    t.fontSize = kFont;
    if (i < lines_.size()) {
      t.text = (i == 0 ? "\xe2\x9a\xa0 " : "") + lines_[i];  // the warning sign before the first line
      t.color = eng::Vec4(1, 0.93f, 0.8f, 1);
    } else {
      t.text = "Click or tap this notice to close it.";
      t.fontSize = kFont - 3;
      t.color = eng::Vec4(0.85f, 0.78f, 0.66f, 1);
    }
    out.text(t);
    y += kLineH;
  }
}

StoreNotice* installStoreNotice(eng::Runtime& rt, ConsoleOverlay* overlay) {
  auto* sdl = dynamic_cast<eng::SdlPlatform*>(&rt.platform());
  if (!sdl) return nullptr;
  StoreNotice& notice = rt.addSystem(std::make_unique<StoreNotice>(rt));
  // A press on the notice closes it and goes no further; everything else
  // goes on to the console overlay and the game as before.
  sdl->setEventHook([&notice, overlay, sdl](const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN && notice.shown()) {
      eng::Vec2 p = sdl->toReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (notice.press(p.x, p.y)) return true;
    }
    return overlay ? overlay->handleEvent(e) : false;
  });
  if (auto* render = rt.system<eng::RenderSystem>()) {
    eng::UiSystem* ui = rt.system<eng::UiSystem>();
    // Shared with the lambda, so the list outlives the call that returns its raw pointer. Copying
    // the items into it leaves the UI's or overlay's own list unchanged.
    auto combined = std::make_shared<eng::DrawList>();
    render->setUiSource([&notice, overlay, ui, combined]() -> const eng::DrawList* {
      const eng::DrawList* below =
          overlay ? overlay->compose(ui ? &ui->drawList() : nullptr) : (ui ? &ui->drawList() : nullptr);
      if (!notice.shown()) return below;
      combined->clear();
      if (below) combined->items = below->items;
      notice.appendTo(*combined);
      return combined.get();
    });
  }
  return &notice;
}

}  // namespace app
