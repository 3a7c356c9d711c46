/*
 * Sets up the UI layer in a runtime: component members are bound to the field names that content
 * uses, then the console commands and the UiSystem are added. The name tables hold the spellings
 * of the enum fields. The codecs in UiValues.h turn a spelling into a value through enumIndexOf,
 * whose result is a position in the table, and call enumChoices to list the accepted names when
 * that lookup fails.
 */
#include "engine/ui/UiTypes.h"

#include <cctype>

#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiConsole.h"
#include "engine/ui/UiSystem.h"

namespace eng {

// ---- enum names (value order)

const std::vector<std::string_view>& EnumNames<Icon>::list() {
  // EnumCodec casts a name's position here straight to the enum, so "Lock" reads as value 1 and
  // value 1 is written as "Lock". The table and the Icon enum must change together, or names read
  // as the wrong icon without an error.
  static const std::vector<std::string_view> v{"None",       "Lock",     "Star",      "StarEmpty",     "Coin",   "ArrowLeft",
                                               "ArrowRight", "ArrowUp",  "ArrowDown", "SteeringWheel", "Pause",  "Play",
                                               "Sound",      "Music",    "FaceSad",   "FaceMeh",       "FaceOk", "FaceHappy",
                                               "FaceLove",   "Settings", "Home",      "Restart",       "Check",  "Cross",
                                               "Gear",       "Hand",     "Tractor",   "Plough",        "Eye",    "Heading"};
  return v;
}
const std::vector<std::string_view>& EnumNames<FillMethod>::list() {
  static const std::vector<std::string_view> v{"None", "Horizontal", "Vertical", "Radial"};
  return v;
}
const std::vector<std::string_view>& EnumNames<DrawText::Align>::list() {
  static const std::vector<std::string_view> v{"Left", "Center", "Right"};
  return v;
}

int enumIndexOf(const std::vector<std::string_view>& names, std::string_view s) {
  for (size_t i = 0; i < names.size(); ++i) {
    const auto& n = names[i];
    // Equal length keeps s[k] in range below and stops "Arrow" from matching "ArrowLeft".
    if (n.size() != s.size()) continue;
    bool same = true;
    // tolower is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    for (size_t k = 0; k < n.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(n[k])) == std::tolower(static_cast<unsigned char>(s[k]));
    if (same) return static_cast<int>(i);
  }
  return -1;
}

// Joins the names for the codec's error message, with the separator before all but the first:
// "Left, Center, Right".
std::string enumChoices(const std::vector<std::string_view>& names) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + std::string(names[i]);
  return s;
}

// ---- types

void registerUiTypes(TypeRegistry& types) {
  types.add<Canvas>("Canvas").field("renderMode", &Canvas::renderMode).field("sortOrder", &Canvas::sortOrder);
  types.add<CanvasGroup>("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  types.add<RectTransform>("RectTransform")
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("size", &RectTransform::size)
      .field("offset", &RectTransform::offset);
  types.add<Text>("Text")
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("color", &Text::color)
      .field("align", &Text::align)
      .field("bold", &Text::bold)
      .field("raycastTarget", &Text::raycastTarget);
  types.add<Image>("Image")
      .field("color", &Image::color)
      .field("icon", &Image::icon)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmount)
      .field("radius", &Image::radius)
      .field("sprite", &Image::sprite)
      .field("raycastTarget", &Image::raycastTarget);
  types.add<Button>("Button")
      .field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick)
      .field("pressedTint", &Button::pressedTint)
      .field("disabledTint", &Button::disabledTint);
  // The field is called "value" though the member is value_; content depends on the string, so
  // renaming the member must leave it alone.
  types.add<Scrollbar>("Scrollbar")
      .field("value", &Scrollbar::value_)
      .field("size", &Scrollbar::size)
      .field("direction", &Scrollbar::direction)
      .field("interactable", &Scrollbar::interactable)
      .field("handle", &Scrollbar::handle)
      .field("onValueChanged", &Scrollbar::onValueChanged);
  types.add<PointerEvents>("PointerEvents")
      .field("onPointerDown", &PointerEvents::onPointerDown)
      .field("onPointerUp", &PointerEvents::onPointerUp);
}

// The runtime takes ownership of the system through the unique_ptr, so callers must not delete the
// returned reference's object.
UiSystem& installUi(Runtime& rt) {
  registerUiTypes(rt.types());
  registerUiCommands(rt.console());
  return rt.addSystem(std::make_unique<UiSystem>());
}

}  // namespace eng
