#include "engine/tween/Ease.h"

namespace engine {

float evaluate(Ease, float t) { return t; }

}  // namespace engine
