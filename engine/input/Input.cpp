#include "engine/input/Input.h"

namespace engine {

std::unique_ptr<ScriptInput> ScriptInput::fromText(const std::string&, std::string*) {
    return std::make_unique<ScriptInput>();
}
std::unique_ptr<ScriptInput> ScriptInput::fromFile(const std::string&, std::string*) {
    return std::make_unique<ScriptInput>();
}
void ScriptInput::poll(double, std::vector<InputEvent>&) {}

bool Input::keyDown(const std::string&) const { return false; }
void Input::beginFrame(const Time&) {}
void Input::apply(const InputEvent&) {}

}  // namespace engine
