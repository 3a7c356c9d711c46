// Puts the game together: the runtime with its platform, every layer's types
// and systems, and the game's own components.
#pragma once
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/core/Runtime.h"

namespace app {

// The data folder: --data-dir, else $XDG_DATA_HOME/furrow, else ~/.local/share/furrow.
std::string defaultDataDir();

// Makes the data folder ready: missing folders are created owner-only (0700);
// one that exists keeps its mode. Returns why it cannot be used (a file in
// its place), else empty.
std::string prepareDataDir(const std::string& dir);

// Registers the component types of every layer and of the game.
void registerAllTypes(eng::TypeRegistry& types);

// A runtime for the options; window platform unless headless. Without
// --content the content folder is looked up (app/ContentLocation.h). Returns
// null with a message in `error` when the window cannot be opened or no
// content folder is found.
std::unique_ptr<eng::Runtime> makeRuntime(const Options& o, std::string& error);

}  // namespace app
