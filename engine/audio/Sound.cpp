#include "engine/audio/Sound.h"

#include <cstdlib>
#include <limits>
#include <string_view>

// The decoder is compiled here and nowhere else.
#include <stb/stb_vorbis.h>

namespace engine {

SoundRef decodeVorbis(const std::string& bytes, std::string name, std::string& error) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "too large";
        return nullptr;
    }
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    const int frames =
        stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm || channels < 1 || rate <= 0) {
        std::free(pcm);
        error = "not an Ogg Vorbis sound";
        return nullptr;
    }
    auto s = std::make_shared<SoundData>();
    s->name = std::move(name);
    s->rate = rate;
    s->samples.resize(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += pcm[static_cast<std::size_t>(i) * channels + c];
        s->samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(sum / channels);
    }
    std::free(pcm);
    if (frames == 0) {
        error = "holds no samples";
        return nullptr;
    }
    return s;
}

SoundRef pendingVorbis(std::string bytes, std::string name, std::string& error) {
    // An Ogg page ("OggS", 27 bytes and its segment table), then the Vorbis identification header.
    constexpr std::string_view kVorbis("\x01vorbis", 7);
    if (bytes.size() < 35 || bytes.compare(0, 4, "OggS") != 0 ||
        bytes.find(kVorbis, 27) > 27 + 255) {
        error = "not an Ogg Vorbis sound";
        return nullptr;
    }
    auto s = std::make_shared<SoundData>();
    s->name = std::move(name);
    s->encoded = std::move(bytes);
    return s;
}

SoundRef decodeSound(const SoundRef& sound, std::string& error) {
    if (!sound || !sound->pending()) return sound;
    return decodeVorbis(sound->encoded, sound->name, error);
}

}  // namespace engine
