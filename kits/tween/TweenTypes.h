// Registration of the tween kit: ScaleTween and PositionTween.
#pragma once

namespace eng {
class TypeRegistry;
}

namespace kit {

void registerTweenTypes(eng::TypeRegistry& types);

}  // namespace kit
