#pragma once
// Reads a glTF 2.0 model (binary .glb, or .gltf with its files beside it) into the runtime's
// arrays. Any problem (not glTF, no mesh, too many joints, a damaged accessor) fails the whole
// load with one line saying what is wrong; nothing is kept half-read.
#include <memory>
#include <string>

#include "engine/anim/Model.h"

namespace engine {

std::shared_ptr<const Model> loadGltf(const std::string& fullPath, std::string& problem);

}  // namespace engine
