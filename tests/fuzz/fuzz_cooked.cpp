// The cooked model reader on any bytes: a named problem or a model, never a crash, a throw or a
// read past the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/anim/CookedModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    engine::parseCookedModel(std::span<const std::uint8_t>(data, size), problem);
    return 0;
}
