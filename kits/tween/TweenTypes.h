// Registration of the tween kit: ScaleTween and PositionTween.
#pragma once

namespace eng {

class TypeRegistry;

void registerTweenTypes(TypeRegistry& types);

}  // namespace eng
