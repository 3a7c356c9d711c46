// Registration of the animation layer: the Animator type and its console
// commands:
//   anim PATH                   the state playing, its time and every parameter
//   setbool PATH NAME true|false
//   getbool PATH NAME
//   play PATH STATE             starts a state now
#pragma once

namespace eng {

class TypeRegistry;
class Console;
class Runtime;

void registerAnimationTypes(TypeRegistry& types);
void registerAnimationCommands(Console& console);
// Both of the above.
void installAnimation(Runtime& rt);

}  // namespace eng
