// Level start: while the GamePlay scene is read and built, the chosen
// level's file and its environment's (the two deferred prefabs UIScript
// builds when the scene wakes) are read on threads of their own, so that
// building them does not wait for their files.
#pragma once
#include <string>

namespace eng {
class Runtime;
}

namespace furrow {

// The prefabs the level setup builds for `level` (0-24) and environment
// preference `env` (0 the farm, else the city): "levels/LevelNN" and
// "environments/OffRoad" or "environments/City".
std::string levelPrefab(int level);
std::string environmentPrefab(int env);

// Adds the system that reads them ahead whenever GamePlay starts loading.
void installLevelReadAhead(eng::Runtime& rt);

}  // namespace furrow
