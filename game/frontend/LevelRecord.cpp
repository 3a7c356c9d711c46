/*
 * Shows the mark only when the level's stored value is exactly 1.
 */
#include "game/frontend/LevelRecord.h"

#include "engine/core/PrefStore.h"
#include "engine/core/Runtime.h"
#include "game/progress/PrefKeys.h"

void LevelRecord::onEnable() { wonMark->setActive(rt().prefs().getInt(furrow::keys::levelWon(level)) == 1); }
