#include "app/Game.h"

#include "app/ConsoleOverlay.h"
#include "app/StoreNotice.h"
#include "app/LoadErrorScreen.h"
#include "app/ContentLocation.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/PrefStore.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "engine/physics/PhysicsSystem.h"
#include "kits/character/CharacterTypes.h"
#include "kits/minimap/MinimapTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/GlShader.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "game/GameTypes.h"
#include "game/progress/PlayerSettings.h"
#include "kits/path/PathTypes.h"
#include "kits/tween/TweenTypes.h"
#include "kits/vehicle/VehicleTypes.h"

namespace fs = std::filesystem;

namespace app {

std::string defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "furrow").string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local" / "share" / "furrow").string();
  return "furrow-data";
}

std::string prepareDataDir(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    // A folder that exists keeps its mode (it may be shared, or a symlink's target).
    if (!S_ISDIR(st.st_mode)) return "the data folder " + dir + " is not a folder";
    return {};
  }
  // Each missing folder is created owner-only. One that cannot be made is not
  // fatal: the stores then keep progress in memory and say so.
  std::string::size_type pos = 0;
  do {
    pos = dir.find('/', pos + 1);
    std::string part = dir.substr(0, pos);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) break;
  } while (pos != std::string::npos);
  return {};
}

void registerAllTypes(eng::TypeRegistry& types) {
  eng::registerAudioTypes(types);
  eng::registerRenderTypes(types);
  eng::registerAnimationTypes(types);
  eng::registerPhysicsTypes(types);
  kit::registerCharacterTypes(types);
  kit::registerTweenTypes(types);
  kit::registerVehicleTypes(types);
  kit::registerPathTypes(types);
  kit::registerMinimapTypes(types);
  furrow::registerGameTypes(types);
}

std::unique_ptr<eng::Runtime> makeRuntime(const Options& o, std::string& error) {
  eng::RuntimeConfig cfg;
  cfg.contentDir = o.contentDir;
  if (cfg.contentDir.empty()) {
    ContentFound found = findContentDir(processContentSearch(""));
    if (found.dir.empty()) {
      error = found.error;
      return nullptr;
    }
    cfg.contentDir = found.dir;
  }
  cfg.dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
  if (std::string why = prepareDataDir(cfg.dataDir); !why.empty()) {
    error = why;
    return nullptr;
  }
  std::unique_ptr<eng::Platform> platform;
  if (o.headless) {
    platform = std::make_unique<eng::HeadlessPlatform>();
  } else {
    eng::SdlPlatformOptions wo;
    wo.hidden = !o.screenshot.empty();
    wo.vsync = o.screenshot.empty();
    auto sdl = std::make_unique<eng::SdlPlatform>(wo);
    if (!sdl->ok()) {
      error = "cannot open the game window (" + sdl->error() + "). Run it headless instead: furrow --headless --console";
      return nullptr;
    }
    platform = std::move(sdl);
  }
  auto rt = std::make_unique<eng::Runtime>(cfg, std::move(platform));
  registerAllTypes(rt->types());
  // Systems, in frame order: UI takes the pointer first, audio follows the frame.
  eng::UiSystem& ui = eng::installUi(*rt);
  eng::addAudioConsoleCommands(rt->console());
  rt->addSystem(eng::AudioSystem::create(*rt));
  eng::registerAnimationCommands(rt->console());
  rt->addSystem(std::make_unique<eng::RenderSettings>());
  eng::addPhysicsConsoleCommands(rt->console());
  rt->addSystem(std::make_unique<eng::PhysicsSystem>());
  kit::addVehicleConsoleCommands(rt->console());
  if (!o.headless) {
    // Linked shader programs are kept in the data folder where the driver allows.
    eng::GlShader::setBinaryCacheDir((fs::path(cfg.dataDir) / "cache" / "programs").string());
    auto& render = rt->addSystem(std::make_unique<eng::RenderSystem>());
    render.setUiSource([&ui]() -> const eng::DrawList* { return &ui.drawList(); });
    if (!render.init()) rt->log().write("Renderer: " + render.error());
  }
  if (!o.headless) {
    ConsoleOverlay* overlay = installConsoleOverlay(*rt);  // the console in the window, over the UI
    installStoreNotice(*rt, overlay);                      // and the saving notice over both
    installLoadErrorScreen(*rt);                           // a scene that fails to load, over everything
  }
  furrow::installGameServices(*rt);
  furrow::applyStoredSettings(*rt);  // the player's steering, camera and graphics settings
  return rt;
}

}  // namespace app
