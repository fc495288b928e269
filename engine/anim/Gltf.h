#pragma once
// Reads a glTF 2.0 model (binary .glb, or .gltf with its files beside it) into the runtime's
// arrays. Any problem (not glTF, no mesh, too many joints, a damaged accessor) fails the whole
// load with one line saying what is wrong; nothing is kept half-read.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/anim/Model.h"

namespace engine {

std::shared_ptr<const Model> loadGltf(const std::string& fullPath, std::string& problem);
// The same from bytes in memory: `baseDir` is the folder a .gltf's own files are read from
// (none may leave it), `binary` for a .glb.
std::shared_ptr<const Model> loadGltfBytes(const std::string& bytes, const std::string& baseDir,
                                           bool binary, std::string& problem);

// What a model file may be: its size, and the size of data embedded in its JSON (a data: URI,
// which the reader decodes whole in memory).
struct GltfLimits {
    std::size_t fileBytes = std::size_t{16} << 20;
    std::size_t dataUriBytes = std::size_t{64} << 10;
};
GltfLimits& gltfLimits();

// The width and height a PNG or JPEG's header gives; false when it is neither.
bool imageSize(const unsigned char* bytes, std::size_t size, int& width, int& height);

}  // namespace engine
