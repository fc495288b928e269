#include "engine/anim/Animator.h"

namespace engine {

void Animator::setInteger(const std::string& name, int value) {
    ints_[name] = value;
    lastName_ = name;
    lastValue_ = value;
    ++sets_;
}

int Animator::getInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

}  // namespace engine
