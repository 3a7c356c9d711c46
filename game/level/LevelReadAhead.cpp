/*
 * Hooks scene loading as an engine system and prefetches the environment and level prefabs for
 * GamePlay. The mode and level must already be stored when the load begins, as the selection
 * screen does.
 */
#include "game/level/LevelReadAhead.h"

#include <cstdio>
#include <memory>

#include "engine/core/Content.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/System.h"
#include "game/progress/General.h"
#include "game/progress/PrefKeys.h"

namespace furrow {

namespace {

class LevelReadAhead : public eng::System {
 public:
  void sceneLoading(eng::Runtime& rt, const std::string& name) override {
    if (name != "GamePlay") return;
    // What UIScript::awake will build: the same level and environment.
    rt.content().prefetchPrefab(environmentPrefab(rt.prefs().getInt(keys::Env)));
    const int level = General::CurrentLevel;
    // A level outside 0-99 is not prefetched; the environment still is.
    if (level >= 0 && level <= 99) rt.content().prefetchPrefab(levelPrefab(level));
  }
};

}  // namespace

std::string levelPrefab(int level) {
  char name[32];
  // Pads to two digits, so level 7 gives "levels/Level07". The longest int needs 24 bytes with the
  // terminator, which fits the buffer.
  std::snprintf(name, sizeof name, "levels/Level%02d", level);
  return name;
}

std::string environmentPrefab(int env) { return env != 0 ? "environments/City" : "environments/OffRoad"; }

void installLevelReadAhead(eng::Runtime& rt) { rt.addSystem(std::make_unique<LevelReadAhead>()); }

}  // namespace furrow
