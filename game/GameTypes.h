// Registration of the game's component types, one function per subsystem.
#pragma once

namespace eng {
class TypeRegistry;
class Runtime;
}  // namespace eng

namespace furrow {

void registerProgressTypes(eng::TypeRegistry& t);   // game/progress
void registerLevelTypes(eng::TypeRegistry& t);      // game/level
void registerMechanicsTypes(eng::TypeRegistry& t);  // game/mechanics
void registerFrontendTypes(eng::TypeRegistry& t);   // game/frontend
void registerServicesTypes(eng::TypeRegistry& t);   // game/services
void registerSoundTypes(eng::TypeRegistry& t);      // game/sound

inline void registerGameTypes(eng::TypeRegistry& t) {
  registerProgressTypes(t);
  registerLevelTypes(t);
  registerMechanicsTypes(t);
  registerFrontendTypes(t);
  registerServicesTypes(t);
  registerSoundTypes(t);
}

// Console commands and services of the game (analytics, ads), once the runtime exists.
void installGameServices(eng::Runtime& rt);

}  // namespace furrow
