/*
 * Both constructors hand their argument on to AudioBackend, which holds the clips.
 */
#include "engine/audio/NullBackend.h"

namespace eng {

NullBackend::NullBackend(std::string clipCache) : AudioBackend(std::move(clipCache)) {}
NullBackend::NullBackend(std::vector<AudioClip> clips) : AudioBackend(std::move(clips)) {}

}  // namespace eng
