#pragma once
// A sound decoded once at load: mono 16-bit samples at the file's own rate. Sounds are content
// (Ogg Vorbis files under content/sounds/), shared by every bank entry and voice that plays them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SoundData {
    std::string name;  // the content path, "sounds/pickup.ogg"
    int rate = 0;      // samples per second
    std::vector<std::int16_t> samples;
    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
};

using SoundRef = std::shared_ptr<const SoundData>;

// Decodes an Ogg Vorbis file held in memory (channels are mixed down to one). Null, with the
// reason in error, when the bytes are not a playable sound.
SoundRef decodeVorbis(const std::string& bytes, std::string name, std::string& error);

}  // namespace engine
