// Registration of the UI layer: its component types, its system and its
// console commands.
#pragma once

namespace eng {

class TypeRegistry;
class Runtime;
class UiSystem;

// Canvas, CanvasGroup, RectTransform, Text, Image, Button, Scrollbar, PointerEvents.
void registerUiTypes(TypeRegistry& types);
// Registers the types and the console commands and adds the UI system; returns it.
UiSystem& installUi(Runtime& rt);

}  // namespace eng
