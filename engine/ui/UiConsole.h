// Console commands of the UI layer:
//   click PATH            press and release the Button at PATH
//   down PATH / up PATH   pointer down / up on the PointerEvents or Button at PATH
//   text PATH             the text shown at PATH (its Text, or the first in its children)
//   fill PATH             the Image's fill amount
//   interactable PATH     the Button's interactable flag
//   value PATH [V]        the Scrollbar's value; with V sets it (notifying its handlers)
//   tap X Y               a press and release at X Y (reference units), routed next frame
//   pointer down|move|up X Y [ID]   one pointer event, routed next frame
//   hit X Y               what a press at X Y reaches (element and handler paths)
// and the words text, fill, interactable, value, icon and sprite for the
// core's `get PATH WORD` and `set PATH WORD VALUE`.
#pragma once
#include <ostream>
#include <string>

namespace eng {

class Console;
class Runtime;
class Object;

void registerUiCommands(Console& console);

// `get PATH what` for the UI words; false when `what` is not one of them.
// Throws ConsoleError when the object lacks the component the word needs.
bool uiGet(Runtime& rt, Object& o, const std::string& what, std::ostream& out);
// `set PATH what value`; false when `what` is not one of the UI words.
bool uiSet(Runtime& rt, Object& o, const std::string& what, const std::string& value, std::ostream& out);

}  // namespace eng
