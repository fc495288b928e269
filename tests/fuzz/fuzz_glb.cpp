// The model reader on any bytes: a named problem or a model, never a crash, a throw or a read
// past the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/anim/Gltf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string problem;
    // No folder: a buffer naming a file is refused, whatever it names.
    engine::loadGltfBytes(bytes, "/nonexistent-model-folder", true, problem);
    engine::loadGltfBytes(bytes, "/nonexistent-model-folder", false, problem);
    return 0;
}
