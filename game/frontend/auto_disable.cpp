/*
 * Schedules the hiding once, from start(), as a delayed call by name.
 */
#include "game/frontend/auto_disable.h"

#include "engine/core/Object.h"

void auto_disable::start() { invoke("disable_panel", time); }

void auto_disable::disable_panel() { object().setActive(false); }
