// The --input script parser on any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    // Only text that parses gets polled, and one poll at time 1e9 runs the delivery of events as
    // well as the parser.
    if (auto script = engine::ScriptInput::fromText(text, &error)) {
        std::vector<engine::InputEvent> events;
        script->poll(1e9, events);
    }
    return 0;
}
