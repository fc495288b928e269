// The sound decoder and the length reader on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/Sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::decodeVorbis(bytes, "fuzz.ogg", error);
    engine::SoundLength length;
    engine::vorbisLength(bytes, length);
    return 0;
}
