// The shared scene objects found by name, and the small steps every screen
// repeats. Each throws eng::MissingObject when the object is absent, so the
// calling step stops there and the fault is logged.
#pragma once
#include <string>

namespace eng {
class Runtime;
class AudioSource;
class Object;
}  // namespace eng

namespace furrow {

// The audio source of the object named "ClickSound".
void playClick(eng::Runtime& rt);
// The music source: the audio source of the object named "AudioSource".
eng::AudioSource& musicSource(eng::Runtime& rt);
// Puts the canvas of the object named "Canvas" into screen-space-camera mode.
void canvasToScreenSpaceCamera(eng::Runtime& rt);
// Finds an active object by name or throws MissingObject naming it.
eng::Object& findObject(eng::Runtime& rt, const std::string& name);

}  // namespace furrow
