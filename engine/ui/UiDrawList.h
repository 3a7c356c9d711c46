// What the UI system hands to the renderer each frame: rectangles, images
// with fill, icons and text, in reference units (1280x720, origin top-left,
// y down), back to front. The renderer scales them to the window.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class FillMethod { None, Horizontal, Vertical, Radial };

// Icons drawn as shapes or glyphs by the renderer.
enum class Icon {
  None,
  Lock,
  Star,
  StarEmpty,
  Coin,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  SteeringWheel,
  Pause,
  Play,
  Sound,
  Music,
  FaceSad,
  FaceMeh,
  FaceOk,
  FaceHappy,
  FaceLove,
  Settings,
  Home,
  Restart,
  Check,
  Cross,
  Gear,
  Hand,
  Tractor,
  Plough,
  Eye,
  Heading  // a pointer whose tip reads at any angle (a map's marker)
};

struct DrawRect {
  Vec2 pos;  // top-left
  Vec2 size;
  Vec4 color{1, 1, 1, 1};
  float radius = 0;  // rounded corners, reference units
  FillMethod fill = FillMethod::None;
  float fillAmount = 1;  // 0..1
  Icon icon = Icon::None;
  float rotation = 0;  // degrees, about the centre (arrows, steering wheel)
};

struct DrawText {
  Vec2 pos;  // top-left of the box
  Vec2 size;
  std::string text;  // UTF-8
  float fontSize = 24;
  Vec4 color{1, 1, 1, 1};
  enum class Align { Left, Center, Right } align = Align::Center;
  bool bold = false;
};

struct DrawItem {
  enum class Kind { Rect, Text } kind;
  DrawRect rect;
  DrawText text;
};

struct DrawList {
  std::vector<DrawItem> items;
  void clear() { items.clear(); }
  void rect(const DrawRect& r) { items.push_back({DrawItem::Kind::Rect, r, {}}); }
  void text(const DrawText& t) { items.push_back({DrawItem::Kind::Text, {}, t}); }
};

}  // namespace eng
