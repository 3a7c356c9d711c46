/*
 * Looks up shared scene objects by name and acts on their components. The other three helpers go
 * through findObject, which turns a failed lookup into a thrown error. Nothing is cached here, so
 * each call does a fresh lookup.
 */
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
  o.requireComponent<eng::AudioSource>("audio source").play();
}

eng::AudioSource& musicSource(eng::Runtime& rt) {
  eng::Object& o = findObject(rt, "AudioSource");
  return o.requireComponent<eng::AudioSource>("audio source");
}

void canvasToScreenSpaceCamera(eng::Runtime& rt) {
  eng::Object& o = findObject(rt, "Canvas");
  o.requireComponent<eng::Canvas>("canvas").renderMode = eng::Canvas::ScreenSpaceCamera;
}

}  // namespace furrow
