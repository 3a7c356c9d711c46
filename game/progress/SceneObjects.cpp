#include "game/progress/SceneObjects.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"

namespace furrow {

eng::Object& findObject(eng::Runtime& rt, const std::string& name) {
  return eng::require(rt.find(name), "object named '" + name + "'");
}

void playClick(eng::Runtime& rt) {
  eng::Object& o = findObject(rt, "ClickSound");
  eng::require(o.getComponent<eng::AudioSource>(), "audio source on ClickSound").play();
}

eng::AudioSource& musicSource(eng::Runtime& rt) {
  eng::Object& o = findObject(rt, "AudioSource");
  return eng::require(o.getComponent<eng::AudioSource>(), "audio source on AudioSource");
}

void canvasToScreenSpaceCamera(eng::Runtime& rt) {
  eng::Object& o = findObject(rt, "Canvas");
  eng::require(o.getComponent<eng::Canvas>(), "canvas on Canvas").renderMode = eng::Canvas::ScreenSpaceCamera;
}

}  // namespace furrow
