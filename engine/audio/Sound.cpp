#include "engine/audio/Sound.h"

#include <array>
#include <cstdint>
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

namespace {

std::uint32_t oggCrc(std::uint32_t crc, const unsigned char* data, std::size_t n) {
    // The page checksum: CRC-32, polynomial 0x04c11db7, not reflected, starting from zero.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    for (std::size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

std::uint64_t littleEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

bool vorbisLength(const std::string& bytes, SoundLength& out) {
    constexpr std::size_t kPageHeader = 27;
    constexpr std::string_view kVorbis("\x01vorbis", 7);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t id = bytes.find(kVorbis);
    if (bytes.compare(0, 4, "OggS") != 0 || id == std::string::npos || id > kPageHeader + 255 ||
        id + 16 > bytes.size())
        return false;
    const auto rate = static_cast<std::uint32_t>(littleEndian(b + id + 12, 4));
    if (rate == 0 || rate > 1000000) return false;
    // The last page starts at the last "OggS" after the first page and runs to the end.
    if (bytes.size() < 2 * kPageHeader) return false;
    for (std::size_t at = bytes.size() - kPageHeader; at > 0; --at) {
        if (bytes.compare(at, 4, "OggS") != 0) continue;
        const std::size_t segments = b[at + 26];
        if (at + kPageHeader + segments > bytes.size()) return false;
        std::size_t size = kPageHeader + segments;
        for (std::size_t i = 0; i < segments; ++i) size += b[at + kPageHeader + i];
        const bool endsStream = (b[at + 5] & 0x04) != 0;
        const std::uint64_t granule = littleEndian(b + at + 6, 8);
        if (at + size != bytes.size() || !endsStream || granule == 0 ||
            granule > std::numeric_limits<std::uint32_t>::max())
            return false;
        // The checksum is taken with its own four bytes as zeros.
        const unsigned char zeros[4] = {};
        std::uint32_t crc = oggCrc(0, b + at, 22);
        crc = oggCrc(crc, zeros, 4);
        crc = oggCrc(crc, b + at + 26, size - 26);
        if (crc != static_cast<std::uint32_t>(littleEndian(b + at + 22, 4))) return false;
        out.rate = static_cast<int>(rate);
        out.samples = static_cast<std::size_t>(granule);
        return true;
    }
    return false;
}

SoundRef decodeSound(const SoundRef& sound, std::string& error) {
    if (!sound || !sound->pending()) return sound;
    return decodeVorbis(sound->encoded, sound->name, error);
}

}  // namespace engine
