// The renderer as a runtime system: each frame it gathers the active camera
// (highest depth), lights, mesh renderers and particle emitters from the
// scene, draws them with the sky from RenderSettings, then draws the UI's
// DrawList on top. The app adds it only with a window; headless runs leave
// it out (the components still load and keep their fields).
#pragma once
#include <functional>
#include <string>

#include "engine/core/System.h"
#include "engine/render/FrameScene.h"
#include "engine/render/ScaledTarget.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"

namespace eng {

class Runtime;
struct DrawList;

class RenderSystem : public System {
 public:
  RenderSystem() = default;
  // Builds GL resources; needs the window's GL context to be current. Also
  // run by the first render() when not called before.
  bool init();
  const std::string& error() const { return error_; }

  // Where the UI's draw list comes from, read every frame; the app wires the UI system:
  //   render.setUiSource([ui] { return &ui->drawList(); });
  void setUiSource(std::function<const DrawList*()> source) { uiSource_ = std::move(source); }
  const std::function<const DrawList*()>& uiSource() const { return uiSource_; }

  void render(Runtime& rt) override;

  // Saves the next rendered frame as a PNG (before it is presented).
  void requestScreenshot(const std::string& pngPath) { screenshotPath_ = pngPath; }
  // Result of the last screenshot: its path, or empty when it failed.
  const std::string& lastScreenshot() const { return lastScreenshot_; }

  // Collects what the scene shows; advances particles by dt game seconds.
  static void gather(Runtime& rt, FrameScene& out, float dt);

  const FrameScene& lastFrame() const { return frame_; }

  // Where the last render() spent its time, milliseconds of wall clock:
  // gathering the scene, the 3D passes and the UI. The GL driver may run
  // the passes' work later (at the swap); with finishEachPass it waits for
  // each pass to complete instead, so the figures include the drawing
  // itself (for profiling; it slows the frame).
  struct PassTimes {
    double gather = 0, scene = 0, ui = 0;
  };
  const PassTimes& passTimes() const { return passTimes_; }
  void setFinishEachPass(bool on) { finishEachPass_ = on; }
  SceneRenderer& sceneRenderer() { return scene_; }
  // The size in pixels the last frame's 3D scene was drawn at: the window's,
  // or less with a render scale below 1 (RenderSettings).
  int sceneWidth() const { return sceneWidth_; }
  int sceneHeight() const { return sceneHeight_; }
  UiRenderer& uiRenderer() { return ui_; }

 private:
  bool tried_ = false, ready_ = false, finishEachPass_ = false;
  unsigned framesRendered_ = 0;
  bool sceneErrorLogged_ = false;
  PassTimes passTimes_;
  std::string error_;
  SceneRenderer scene_;
  ScaledTarget scaled_;
  bool scaledFailed_ = false;  // said so in the log once
  int sceneWidth_ = 0, sceneHeight_ = 0;
  UiRenderer ui_;
  FrameScene frame_;
  std::function<const DrawList*()> uiSource_;
  std::string screenshotPath_, lastScreenshot_;
};

}  // namespace eng
