// Registration of the audio layer with the runtime: the AudioSource type
// (fields and operations for content files, button bindings and the
// console) and the console's `audio` command.
#pragma once

namespace eng {

class TypeRegistry;
class Console;

void registerAudioTypes(TypeRegistry& types);
// audio                  listener volume, pause flag and every playing source
// audio volume <0..1>    sets the listener volume
// audio pause on|off     switches the global audio pause
void addAudioConsoleCommands(Console& console);

}  // namespace eng
