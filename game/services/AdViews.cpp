// The house ads' creatives, drawn by the game's UI: the full-screen ad
// (interstitial, rewarded video, app-open) and the banners, built under the
// host object on canvases above everything else.
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/services/HouseAds.h"

namespace furrow::house {

namespace {

// What the house ads promote: the game's own tractors (by the names the
// garage shows), levels and modes.
struct Creative {
  const char* title;
  const char* body;
  eng::Icon icon;
  eng::Vec4 color;
};
const Creative kCreatives[] = {
    {"The Highland 220 HD is in the garage",
     "Fifty thousand coins of pulling power. Take it for a test drive.",
     eng::Icon::Tractor,
     {0.70f, 0.16f, 0.12f, 1}},
    {"City deliveries",
     "Two city levels need a steady driver. Hitch the trolley and haul it through town.",
     eng::Icon::ArrowRight,
     {0.16f, 0.36f, 0.62f, 1}},
    {"Night shift",
     "Plough under the stars: choose night in the level selection.",
     eng::Icon::Star,
     {0.10f, 0.12f, 0.30f, 1}},
    {"Harvest time",
     "Bring the whole crop in on the off-road farm before the rain.",
     eng::Icon::Plough,
     {0.55f, 0.45f, 0.10f, 1}},
    {"Ironfurrow 140 for one video",
     "Watch a short video in the garage and drive the Ironfurrow 140 today.",
     eng::Icon::Tractor,
     {0.15f, 0.50f, 0.22f, 1}},
    {"Precision parking",
     "Back the trolley into the marked zone and hold it there. Can you?",
     eng::Icon::Check,
     {0.40f, 0.22f, 0.50f, 1}},
};
// Taken from the table itself, so a creative can be added or removed above without touching the
// rotation in creative().
constexpr int kCreativeCount = static_cast<int>(sizeof(kCreatives) / sizeof(kCreatives[0]));

// Higher than kBannerSort, so a full-screen ad covers a banner that is still up.
constexpr int kFullScreenSort = 1000;
constexpr int kBannerSort = 900;

// Creates a child with its rectangle filled in. Equal anchors pin it to one point of the parent,
// and size is its extent. Anchors that differ stretch it with the parent, and size is then added
// to the stretched extent, which is why some callers pass negative sizes as margins. Y runs
// downwards: anchor y 0 is the top edge.
eng::Object& uiObject(eng::Runtime& rt, eng::Object& parent, const std::string& name, eng::Vec2 anchorMin,
                      eng::Vec2 anchorMax, eng::Vec2 pivot, eng::Vec2 size, eng::Vec2 offset) {
  eng::Object& o = rt.createObject(name, &parent);
  auto& r = o.addComponent<eng::RectTransform>();
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.pivot = pivot;
  r.size = size;
  r.offset = offset;
  return o;
}

eng::Text& label(eng::Object& o, const std::string& text, float fontSize, bool bold = false) {
  auto& t = o.addComponent<eng::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.bold = bold;
  return t;
}

// One point serves as both anchors, so the button does not stretch with its parent. The caption
// sits on a child object spread over the whole button. The button is returned so that the caller
// can hide it or keep a handle.
eng::Button& button(eng::Runtime& rt, eng::Object& parent, const std::string& name, const std::string& caption,
                    eng::Vec2 anchor, eng::Vec2 pivot, eng::Vec2 size, eng::Vec2 offset, eng::Vec4 color,
                    std::function<void()> fn) {
  eng::Object& o = uiObject(rt, parent, name, anchor, anchor, pivot, size, offset);
  auto& img = o.addComponent<eng::Image>();
  img.color = color;
  img.radius = 10;
  auto& b = o.addComponent<eng::Button>();
  b.addListener(std::move(fn));
  eng::Object& cap = uiObject(rt, o, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  label(cap, caption, 26, true);
  return b;
}

}  // namespace

// Hands out the creatives in turn, with one rotation shared by full-screen ads and banners: with
// six entries, index 5 is followed by 0.
int HouseAds::creative() {
  int c = nextCreative_;
  nextCreative_ = (nextCreative_ + 1) % kCreativeCount;
  return c;
}

// Builds the ad described by s.ad and stores handles to the parts that change later in the passed
// screen. The button callbacks read screen_ when pressed instead of capturing the parameter, so
// they hold no stale reference once the ad is gone.
void HouseAds::buildScreen(Screen& s) {
  eng::Runtime& rt = *rt_;
  const Creative& c = kCreatives[creative()];
  const char* kind = s.ad.kind == FullScreenKind::Rewarded  ? "RewardedVideo"
                     : s.ad.kind == FullScreenKind::AppOpen ? "AppOpenAd"
                                                            : "Interstitial";
  eng::Object& root = rt.createObject(std::string("HouseAd") + kind, &host());
  root.addComponent<eng::Canvas>().sortOrder = kFullScreenSort;
  // The backdrop stops every press: nothing below the ad can be used.
  auto& back = root.addComponent<eng::Image>();
  back.color = {0.05f, 0.06f, 0.05f, 0.96f};
  s.root = eng::Ref<eng::Object>(&root, "house ad");

  eng::Object& card = uiObject(rt, root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 480}, {0, 0});
  auto& cardImg = card.addComponent<eng::Image>();
  cardImg.color = c.color;
  cardImg.radius = 24;
  eng::Object& icon = uiObject(rt, card, "Icon", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {120, 120}, {0, 40});
  auto& iconImg = icon.addComponent<eng::Image>();
  iconImg.icon = c.icon;
  iconImg.color = {1, 1, 1, 1};
  iconImg.raycastTarget = false;
  label(uiObject(rt, card, "Title", {0, 0}, {1, 0}, {0.5f, 0}, {-60, 60}, {0, 180}), c.title, 44, true);
  label(uiObject(rt, card, "Body", {0, 0}, {1, 0}, {0.5f, 0}, {-80, 90}, {0, 250}), c.body, 28);
  label(uiObject(rt, root, "Tag", {0, 0}, {0, 0}, {0, 0}, {220, 40}, {20, 16}), "House ad", 22).align =
      eng::DrawText::Align::Left;
  // The call to action: it only tells the service that the player looked.
  button(rt, card, "TakeALook", "Take a look", {0.5f, 1}, {0.5f, 1}, {300, 64}, {0, -30}, {1, 1, 1, 0.25f}, [this] {
    // A press neither closes the ad nor counts as watching it. The callback is passed to later()
    // with no delay instead of being run inside the press.
    if (screen_ && screen_->ad.onClick) later(0, always(), "house ads: click", screen_->ad.onClick);
  });
  eng::Object& count = uiObject(rt, root, "Countdown", {1, 0}, {1, 0}, {1, 0}, {360, 40}, {-20, 16});
  s.countdown = eng::Ref<eng::Text>(&label(count, "", 24), "house ad countdown");
  s.countdown->align = eng::DrawText::Align::Right;
  eng::Button& close = button(rt, root, "Close", "×", {1, 0}, {1, 0}, {64, 64}, {-20, 64}, {0, 0, 0, 0.6f}, [this] {
    // A video closed after its end is complete; an interstitial always is.
    bool video = screen_ && screen_->ad.kind == FullScreenKind::Rewarded;
    // With no screen_, video is false and the test stops before screen_->watched is read. A
    // rewarded video closed with watched still false ends as SKIPPED.
    endScreen(!video || screen_->watched ? ShowCompletionState::COMPLETED : ShowCompletionState::SKIPPED);
  });
  s.closeButton = eng::Ref<eng::Object>(&close.object(), "house ad close");
  close.object().setActive(false);
  if (s.ad.kind == FullScreenKind::Rewarded) {
    eng::Button& skip = button(rt, root, "Skip", "Skip", {1, 1}, {1, 1}, {200, 64}, {-30, -30}, {0, 0, 0, 0.6f},
                               [this] { endScreen(ShowCompletionState::SKIPPED); });
    s.skipButton = eng::Ref<eng::Object>(&skip.object(), "house ad skip");
  }
}

// Builds a banner on a canvas of its own and returns the canvas object, not the bar, so one handle
// for removeView covers the bar, icon and text beneath it.
eng::Ref<eng::Object> HouseAds::buildBanner(const std::string& name, float width, float height, AdPosition pos,
                                            std::function<void()> onClick) {
  eng::Runtime& rt = *rt_;
  const Creative& c = kCreatives[creative()];
  eng::Object& root = rt.createObject(name, &host());
  root.addComponent<eng::Canvas>().sortOrder = kBannerSort;
  eng::Vec2 anchor{0.5f, 0};
  switch (pos) {
    case AdPosition::Top: anchor = {0.5f, 0}; break;
    case AdPosition::Bottom: anchor = {0.5f, 1}; break;
    case AdPosition::TopLeft: anchor = {0, 0}; break;
    case AdPosition::TopRight: anchor = {1, 0}; break;
    case AdPosition::BottomLeft: anchor = {0, 1}; break;
    case AdPosition::BottomRight: anchor = {1, 1}; break;
    case AdPosition::Center: anchor = {0.5f, 0.5f}; break;
  }
  // The anchor doubles as the pivot, which keeps the bar inside the screen: for BottomRight, {1,
  // 1} puts the bar's own lower right corner on the screen's.
  eng::Object& bar = uiObject(rt, root, "Banner", anchor, anchor, anchor, {width, height}, {0, 0});
  auto& img = bar.addComponent<eng::Image>();
  img.color = c.color;
  auto& b = bar.addComponent<eng::Button>();
  b.addListener(std::move(onClick));
  // A 320 x 50 banner is a strip with a 35-unit icon at the left (0.7 of the height). A 300 x 250
  // one is tall, with a 75-unit icon at the top (0.3 of the height).
  bool tall = height >= 120;
  eng::Object& icon =
      uiObject(rt, bar, "Icon", tall ? eng::Vec2{0.5f, 0} : eng::Vec2{0, 0.5f},
               tall ? eng::Vec2{0.5f, 0} : eng::Vec2{0, 0.5f}, tall ? eng::Vec2{0.5f, 0} : eng::Vec2{0, 0.5f},
               {height * (tall ? 0.3f : 0.7f), height * (tall ? 0.3f : 0.7f)}, tall ? eng::Vec2{0, 12} : eng::Vec2{10, 0});
  auto& ii = icon.addComponent<eng::Image>();
  ii.icon = c.icon;
  ii.raycastTarget = false;
  // Height 50 gives 16; height 250 would give 80 and is held at 30.
  float font = std::clamp(height * 0.32f, 14.0f, 30.0f);
  std::string text = tall ? std::string(c.title) + "\n" + c.body : std::string(c.title) + " - " + c.body;
  // In a strip the text is 1.6 heights narrower than the bar and moved right by 0.4 heights to
  // clear the icon: at height 50 it starts 60 units in, and the icon ends at 45. Below width 400
  // only the title is shown, at size 20 or less.
  label(uiObject(rt, bar, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {tall ? -20.0f : -height * 1.6f, 0},
                 {tall ? 0.0f : height * 0.4f, tall ? height * 0.12f : 0.0f}),
        width < 400 ? c.title : text, width < 400 ? std::min(font, 20.0f) : font);
  return eng::Ref<eng::Object>(&root, name);
}

// Takes the caller's handle by reference and empties it, so a second call does nothing. The
// alive() test covers a view whose object has already gone.
void HouseAds::removeView(eng::Ref<eng::Object>& view) {
  if (view.alive()) rt_->destroy(*view);
  view.reset();
}

}  // namespace furrow::house
