#pragma once
// A model's cooked file: the model as the runtime holds it, written by the build beside the
// model file it was made from ("hero.glb" -> "hero.glb.cooked"): the vertex and index arrays as
// the GPU reads them, the skeleton, the palette and the clips' tracks as the animation jobs read
// them, and the images decoded. Loading one is a single read and a copy of each array; it never
// converts a vertex. The file also records the size and a hash of the model file, so a cooked
// file left behind by an edited model is known as such.
//
// The reader checks everything a damaged file could get wrong (lengths, counts and their
// products, joint and index ranges) and names the first problem; nothing is kept half-read.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/Model.h"

namespace engine {

constexpr const char* kCookedSuffix = ".cooked";
std::string cookedPathOf(const std::string& modelPath);  // modelPath + kCookedSuffix

// The cooked bytes of `model`, imported from the model file whose bytes are `source`.
std::vector<std::uint8_t> cookModel(const Model& model, std::span<const std::uint8_t> source);

// The model in `bytes`; null with `problem` set when they are not a cooked model.
std::shared_ptr<Model> parseCookedModel(std::span<const std::uint8_t> bytes, std::string& problem);

// Reads the cooked file at `path` with one read; null with `problem` when it does not read.
// `sourceSize`, when given, is the size of its model file now: a file cooked from another size
// is refused as out of date.
std::shared_ptr<Model> readCookedModel(const std::string& path, std::string& problem,
                                       const std::uint64_t* sourceSize = nullptr);

// A 64-bit FNV-1a hash of a model file's bytes.
std::uint64_t modelFileHash(std::span<const std::uint8_t> bytes);

}  // namespace engine
