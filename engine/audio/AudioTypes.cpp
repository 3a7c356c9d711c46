/*
 * Registers AudioSource under the names that content uses and adds the "audio" console command.
 * The command changes at most one setting and checks its value first. It then prints the report in
 * every successful case, so a bare "audio" only shows the state and a change is answered with the
 * values now in force.
 */
#include "engine/audio/AudioTypes.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace eng {

// These strings are the names used in content files and on the console, so renaming one breaks
// what already refers to it.
void registerAudioTypes(TypeRegistry& types) {
  types.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("pitch", &AudioSource::pitch)
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop);
}

void addAudioConsoleCommands(Console& console) {
  console.add("audio", "audio [volume <0..1> | pause on|off]",
              [](Runtime& rt, const Console::Args& args, std::ostream& out) {
                AudioSystem* sys = rt.system<AudioSystem>();
                if (!sys) throw ConsoleError("this runtime has no audio system");
                const size_t i = 0, n = args.size();
                if (n == 2 && args[i] == "volume") {
                  double v = Console::toNumber(args[i + 1]);
                  // Values outside the range are refused rather than clamped. NaN needs the
                  // isfinite test, since it would pass both comparisons.
                  if (!std::isfinite(v) || v < 0 || v > 1)
                    throw ConsoleError("volume must be between 0 and 1: " + args[i + 1]);
                  sys->setListenerVolume(static_cast<float>(v));
                } else if (n == 2 && args[i] == "pause") {
                  if (args[i + 1] != "on" && args[i + 1] != "off") throw ConsoleError("expected pause on or pause off");
                  sys->setPaused(args[i + 1] == "on");
                } else if (n != 0) {
                  // Catches unknown words and wrong argument counts; no arguments at all falls
                  // through to the report.
                  throw ConsoleError("usage: audio [volume <0..1> | pause on|off]");
                }
                out << "backend " << sys->backend().name() << '\n';
                out << "listener volume " << formatFloat(sys->listenerVolume()) << '\n';
                out << "pause " << (sys->paused() ? "on" : "off") << '\n';
                // The volume shown is the source's own field, before the listener volume is
                // applied: a source at 0.5 prints 0.5 even when the listener volume is 0.2.
                for (AudioSource* s : sys->playingSources())
                  out << "source " << s->object().path() << " clip " << s->clip << " volume " << formatFloat(s->volume)
                      << " pitch " << formatFloat(s->pitch) << (s->loop ? " loop" : "") << '\n';
              });
}

}  // namespace eng
