#include "engine/audio/NullBackend.h"

namespace eng {

NullBackend::NullBackend(std::vector<AudioClip> clips) : AudioBackend(std::move(clips)) {}

}  // namespace eng
