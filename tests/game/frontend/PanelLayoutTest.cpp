// Every panel of every scene, opened on its own over its scene, at the
// reference 1280 x 720 and on a 19.5:9 phone (2340 x 1080, where the UI is
// drawn 1.5 times as large): no text is wider or taller than its box, no
// button sticks out of the panel it sits on, every button is a thumb's
// size to tap, and the panel on top has a shade (or its own opaque
// backdrop) under it.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "FrontendFixture.h"

#include "engine/render/TextCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/level/UIScript.h"
#include "game/progress/EnableRespectivePanel.h"
#include "game/progress/General.h"

namespace {

using eng::Vec2;

struct Rect {
  float x0, y0, x1, y1;
  bool inside(const Rect& o, float slack = 0.5f) const {
    return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
  }
};
Rect rectOf(const eng::UiNode& n) { return {n.pos.x, n.pos.y, n.pos.x + n.size.x, n.pos.y + n.size.y}; }

bool coversScreen(const eng::UiNode& n) {
  return n.pos.x <= 0.5f && n.pos.y <= 0.5f && n.pos.x + n.size.x >= eng::UiSystem::refWidth - 0.5f &&
         n.pos.y + n.size.y >= eng::UiSystem::refHeight - 0.5f;
}

bool spansParent(const eng::Object& o) {
  auto* r = o.getComponent<eng::RectTransform>();
  return r && r->anchorMin == eng::Vec2(0) && r->anchorMax == eng::Vec2(1) && r->size == eng::Vec2(0) &&
         r->offset == eng::Vec2(0);
}

bool under(const eng::Object* o, const eng::Object& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// The lines a box of `width` pixels breaks a text into, greedily at spaces
// and at newlines (the renderer breaks long texts the same way); a word
// wider than the box is returned in `tooWide`.
int wrappedLines(eng::TextCache& fonts, const std::string& text, int px, bool bold, float width, std::string& tooWide) {
  int lines = 0;
  std::istringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    ++lines;
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      if (fonts.measure(word, px, bold) > width) tooWide = word;
      std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && fonts.measure(longer, px, bold) > width) {
        ++lines;
        line = word;
      } else {
        line = longer;
      }
    }
  }
  return std::max(lines, 1);
}

class PanelLayout : public FrontendTest {
 protected:
  // The panels of the scene: objects that span a canvas (or a full-screen
  // screen of one) and hold labels or buttons of their own.
  std::vector<eng::Object*> panels() {
    std::vector<eng::Object*> out;
    rt->forEachObject([&](eng::Object& o) {
      if (!spansParent(o) || o.getComponent<eng::Canvas>() || !o.parent()) return;
      const eng::Object* p = o.parent();
      const bool onCanvas = p->getComponent<eng::Canvas>() != nullptr;
      const bool onScreen = p->parent() && p->parent()->getComponent<eng::Canvas>() && spansParent(*p);
      if (!onCanvas && !onScreen) return;
      bool holds = false;
      rt->forEachObject([&](eng::Object& k) {
        if (&k != &o && under(&k, o) && (k.getComponent<eng::Button>() || k.getComponent<eng::Text>())) holds = true;
      });
      if (holds) out.push_back(&o);
    });
    return out;
  }

  // Opens the panel (and what it sits in), checks it, and puts the scene back.
  void check(eng::Object& panel, eng::TextCache& fonts) {
    SCOPED_TRACE(panel.path());
    std::vector<std::pair<eng::Object*, bool>> was;
    for (eng::Object* o = &panel; o; o = o->parent()) was.push_back({o, o->activeSelf()});
    for (auto it = was.rbegin(); it != was.rend(); ++it) it->first->setActive(true);
    frame();
    auto& ui = *rt->system<eng::UiSystem>();
    const std::vector<eng::UiNode>& nodes = ui.layout(*rt);

    // The shade: a full-screen image of its own, drawn before its content.
    // Dialogs (a panel with a Card) need one; the HUD's overlays do not.
    bool dialog = false;
    for (const auto& k : panel.children()) dialog |= k->name == "Card";
    bool shaded = !dialog;
    for (const eng::UiNode& n : nodes) {
      if (!under(n.object, panel)) continue;
      if (coversScreen(n) && n.image && n.image->enabled() && n.image->color.a * n.alpha >= 0.3f) shaded = true;
      if (!coversScreen(n)) break;  // the first element that is not full-screen is content
    }
    EXPECT_TRUE(shaded) << "no shade (or opaque backdrop) under " << panel.path();

    for (const eng::UiNode& n : nodes) {
      if (!under(n.object, panel) || n.size.x <= 0 || n.size.y <= 0 || n.scale.x <= 0) continue;
      const std::string path = n.object->path();
      if (n.text && n.text->enabled() && !n.text->text.empty()) {
        for (float scale : {1.0f, 1.5f}) {  // 1280 x 720, and a 2340 x 1080 phone
          const int px = std::max(4, static_cast<int>(std::lround(n.text->fontSize * n.scale.y * scale)));
          const float w = n.size.x * scale, h = n.size.y * scale;
          std::string tooWide;
          const int lines = wrappedLines(fonts, n.text->text, px, n.text->bold, w, tooWide);
          EXPECT_TRUE(tooWide.empty()) << path << ": \"" << tooWide << "\" is wider than its box (" << n.size.x
                                       << " wide) at x" << scale;
          const float tall = static_cast<float>(lines * fonts.lineHeight(px, n.text->bold));
          EXPECT_LE(tall, h * 1.15f) << path << ": \"" << n.text->text << "\" takes " << lines
                                     << " lines, taller than its box (" << n.size.y << " high) at x" << scale;
        }
      }
      const bool label = n.text && n.text->enabled() && !n.text->text.empty();
      if ((n.button && n.button->enabled()) || label) {
        // What it sits on: the nearest element above it with an image of its own
        // (a card, a row, a button).
        const eng::UiNode* host = nullptr;
        for (const eng::Object* p = n.object->parent(); p && !host && under(p, panel); p = p->parent())
          for (const eng::UiNode& m : nodes)
            if (m.object == p && m.image && m.image->enabled() && m.image->color.a > 0.05f) host = &m;
        const Rect screen{0, 0, eng::UiSystem::refWidth, eng::UiSystem::refHeight};
        EXPECT_TRUE(rectOf(n).inside(screen)) << path << " lies off the screen";
        if (host) {
          EXPECT_TRUE(rectOf(n).inside(rectOf(*host))) << path << " sticks out of " << host->object->path();
        }
      }
    }
    // Every button a tap reaches is a thumb's size to tap, along its row and
    // its column through the middle (its drawing, or the touch area round
    // it): 80 units, 43 CSS px on a phone held sideways (rows of buttons
    // 80 apart share the space between them).
    // The game shows one screen of a canvas at a time: the others go for this.
    std::vector<eng::Object*> hidden;
    const eng::Object* screen = &panel;
    while (screen->parent() && !screen->parent()->getComponent<eng::Canvas>()) screen = screen->parent();
    if (screen->parent())
      for (const auto& k : screen->parent()->children())
        if (k.get() != screen && k->activeSelf() && spansParent(*k)) hidden.push_back(k.get());
    for (eng::Object* o : hidden) o->setActive(false);
    std::vector<std::pair<eng::Object*, Vec2>> buttons;
    for (const eng::UiNode& n : ui.layout(*rt))
      if (under(n.object, panel) && n.pressable && n.size.x > 0 && n.size.y > 0)
        buttons.push_back({n.object, n.pos + n.size * 0.5f});
    for (auto& [button, mid] : buttons) {
      if (ui.hitTest(*rt, mid).handler != button) continue;  // covered: another panel's matter
      auto reach = [&, b = button, m = mid](Vec2 dir) {
        float d = 0;
        for (float step : {4.0f, 1.0f})
          while (d + step <= 400) {
            const Vec2 p = m + dir * (d + step);
            if (p.x < 0 || p.y < 0 || p.x >= eng::UiSystem::refWidth || p.y >= eng::UiSystem::refHeight) break;
            if (ui.hitTest(*rt, p).handler != b) break;
            d += step;
          }
        return d;
      };
      // The points reached, the middle one counted.
      const float w = reach({-1, 0}) + reach({1, 0}) + 1, h = reach({0, -1}) + reach({0, 1}) + 1;
      EXPECT_GE(std::min(w, h), 80.0f) << button->path() << " can be tapped over " << w << " x " << h << " only";
    }
    for (eng::Object* o : hidden) o->setActive(true);
    for (auto& [o, active] : was) o->setActive(active);
    frame();
  }

  void checkScene(eng::TextCache& fonts, size_t atLeast) {
    std::vector<eng::Object*> list = panels();
    EXPECT_GE(list.size(), atLeast) << rt->sceneName();
    for (eng::Object* p : list) check(*p, fonts);
  }
};

TEST_F(PanelLayout, EveryPanelOfEverySceneFitsItsTextsAndButtonsAndHasAShade) {
  eng::TextCache fonts;
  ASSERT_TRUE(fonts.fontsAvailable()) << fonts.error();
  // Wide numbers where the game shows them: a seven-digit balance.
  cmd("prefs set TotalScore int 1234567");
  ASSERT_EQ(rt->loadSceneNow("Splash"), "");
  seconds(1.5);  // the privacy notice comes up on a first start
  checkScene(fonts, 1);
  loadMenu(1);
  frames(3);
  checkScene(fonts, 8);
  General::CurrentLevel = 0;
  ASSERT_EQ(rt->loadSceneNow("GamePlay"), "");
  frames(3);
  checkScene(fonts, 6);  // each with nothing over it
  // The success panel as a won level leaves it, with a level's coins paid three times.
  cmd("call Controller UIScript SuccessFunction");
  seconds(1.1);
  cmd("set GameCanvas/SuccessPanel/Card/RewardRow/RewardValue text 750000");
  cmd("timescale 1");
  checkScene(fonts, 6);
}

}  // namespace
