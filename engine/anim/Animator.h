#pragma once
// An animation controller as the game drives it: a named controller and integer parameters by
// name (the game's one is "animInt"). The animation system reads the parameters to pick clips.
#include <map>
#include <string>

#include "engine/data/Reflect.h"

namespace engine {

class Animator : public Component {
    ENGINE_COMPONENT(Animator)
public:
    std::string controller;

    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name) const;  // 0 until set
    const std::map<std::string, int>& integers() const { return ints_; }
    // The last parameter set and its value, and how many sets there were (tests, dumps).
    const std::string& lastParameter() const { return lastName_; }
    int lastValue() const { return lastValue_; }
    int setCount() const { return sets_; }

    void setAnimInt(int value) { setInteger("animInt", value); }  // for event hooks

    template <class R>
    static void reflect(R& r) {
        r.field("controller", &Animator::controller).op("setAnimInt", &Animator::setAnimInt);
    }

private:
    std::map<std::string, int> ints_;
    std::string lastName_;
    int lastValue_ = 0;
    int sets_ = 0;
};

}  // namespace engine
