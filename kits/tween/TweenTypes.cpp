/*
 * Registers both tween components through one shared template, so they offer the same fields and
 * the same Play operation.
 */
#include "kits/tween/TweenTypes.h"

#include "engine/core/TypeRegistry.h"
#include "kits/tween/PositionTween.h"
#include "kits/tween/ScaleTween.h"

namespace kit {

namespace {

// T must have its own from and to; the timing members come from Tween.
template <class T>
void timing(eng::TypeBuilder<T>&& b) {
  b.field("from", &T::from)
      .field("to", &T::to)
      .field("duration", &T::duration)
      .field("delay", &T::delay)
      .field("style", &T::style)
      .field("smooth", &T::smooth)
      .field("ignoreTimeScale", &T::ignoreTimeScale)
      .op("Play", &T::Play);
}

}  // namespace

void registerTweenTypes(eng::TypeRegistry& types) {
  timing(types.add<ScaleTween>("ScaleTween"));
  timing(types.add<PositionTween>("PositionTween"));
}

}  // namespace kit
