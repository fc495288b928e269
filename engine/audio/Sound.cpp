#include "engine/audio/Sound.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

// The decoder is compiled here and nowhere else.
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

std::uint64_t littleEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The most a sound may last once decoded: authored sounds are seconds long, music minutes.
constexpr double kMaxSeconds = 600.0;

// Reads a Vorbis packet's bits, least significant first; past the end it reads as failed.
class Bits {
public:
    // `p` must outlive the reader.
    explicit Bits(const std::string& p)
        : p_(reinterpret_cast<const unsigned char*>(p.data())), n_(p.size() * 8) {}
    std::uint64_t get(int count) {
        std::uint64_t v = 0;
        for (int i = 0; i < count; ++i, ++at_) {
            if (at_ >= n_) {
                failed_ = true;
                return 0;
            }
            v |= static_cast<std::uint64_t>((p_[at_ / 8] >> (at_ % 8)) & 1) << i;
        }
        return v;
    }
    std::uint64_t left() const { return at_ < n_ ? n_ - at_ : 0; }
    bool failed() const { return failed_; }

private:
    const unsigned char* p_;
    std::size_t n_, at_ = 0;
    bool failed_ = false;
};

int bitsFor(std::uint64_t v) {
    int n = 0;
    for (; v; v >>= 1) ++n;
    return n;
}

// The largest r with r^dimensions <= entries (dimensions >= 1).
std::uint64_t lookupValues(std::uint64_t entries, std::uint64_t dimensions) {
    if (dimensions == 1) return entries;
    std::uint64_t r = 0;  // at most the square root of entries, below 2^24
    for (;; ++r) {
        std::uint64_t p = 1;
        for (std::uint64_t d = 0; d < dimensions && p <= entries; ++d) p *= r + 1;
        if (p > entries) return r;
    }
}

// Whether the setup header's codebooks are whole and sane: each has entries and dimensions, and
// its lengths and lookup values lie inside the packet. The decoder does float sums and int
// products on these figures that go wrong when they are not.
// Codewords of 31 or 32 bits are allowed by the format, made by no encoder, and shifted past an
// int's range by the decoder.
constexpr std::uint64_t kLongestCodeword = 30;

bool codebooksFit(const std::string& setup) {
    if (setup.size() < 8 || setup.compare(0, 7, "\x05vorbis", 7) != 0) return false;
    const std::string body = setup.substr(7);
    Bits bits(body);
    const std::uint64_t books = bits.get(8) + 1;
    for (std::uint64_t k = 0; k < books; ++k) {
        if (bits.get(24) != 0x564342) return false;
        const std::uint64_t dimensions = bits.get(16), entries = bits.get(24);
        if (dimensions == 0 || entries == 0 || bits.failed()) return false;
        if (bits.get(1)) {  // ordered: runs of entries by length
            std::uint64_t entry = 0;
            for (std::uint64_t length = bits.get(5) + 1; entry < entries && !bits.failed();
                 ++length) {
                if (length > kLongestCodeword) return false;
                entry += bits.get(bitsFor(entries - entry));
            }
            if (entry > entries) return false;
        } else {
            const bool sparse = bits.get(1) != 0;
            if (entries > bits.left()) return false;
            for (std::uint64_t e = 0; e < entries && !bits.failed(); ++e)
                if ((!sparse || bits.get(1)) && bits.get(5) + 1 > kLongestCodeword) return false;
        }
        const std::uint64_t lookup = bits.get(4);
        if (lookup > 2) return false;
        if (lookup > 0) {
            bits.get(32);
            bits.get(32);
            const std::uint64_t valueBits = bits.get(4) + 1;
            bits.get(1);
            // Entries times dimensions is an int in the decoder.
            if (lookup == 2 &&
                entries * dimensions > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return false;
            const std::uint64_t values =
                lookup == 1 ? lookupValues(entries, dimensions) : entries * dimensions;
            if (values == 0 || values > bits.left() / valueBits) return false;
            for (std::uint64_t v = 0; v < values; ++v) bits.get(static_cast<int>(valueBits));
        }
        if (bits.failed()) return false;
    }
    return true;
}

}  // namespace

std::string vorbisHeaderProblem(const std::string& bytes, VorbisHeader* out) {
    constexpr std::size_t kPageHeader = 27;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return "too large";
    // Every page's header, segment table and body lie inside the file.
    std::size_t pages = 0;
    std::string comment, setup;
    bool commentDone = false, setupDone = false;
    for (std::size_t at = 0; at < size;) {
        if (size - at < kPageHeader || bytes.compare(at, 4, "OggS") != 0 || b[at + 4] != 0)
            return pages == 0 ? "not an Ogg Vorbis sound" : "an Ogg page is damaged or cut short";
        const std::size_t segments = b[at + 26];
        if (size - at - kPageHeader < segments) return "an Ogg page runs past the end of the file";
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += b[at + kPageHeader + i];
        const std::size_t page = kPageHeader + segments + body;
        if (size - at < page) return "an Ogg page runs past the end of the file";
        if (pages == 0) {
            // The first page holds the identification header alone: 30 bytes.
            const std::size_t id = at + kPageHeader + segments;
            if (segments < 1 || b[at + kPageHeader] != 30 || body < 30 ||
                bytes.compare(id, 7, "\x01vorbis", 7) != 0)
                return "not an Ogg Vorbis sound";
            const auto version = littleEndian(b + id + 7, 4);
            const int channels = b[id + 11];
            const auto rate = littleEndian(b + id + 12, 4);
            const int block0 = b[id + 28] & 0x0f, block1 = b[id + 28] >> 4;
            if (version != 0) return "not a Vorbis I stream";
            if (channels < 1 || channels > 2)
                return fmt::format("{} channels (1 or 2 are played)", channels);
            if (rate < 8000 || rate > 48000)
                return fmt::format("a rate of {} Hz (8,000 to 48,000 are played)", rate);
            if (block0 < 6 || block1 > 13 || block0 > block1 || (b[id + 29] & 1) == 0)
                return "a damaged identification header";
            if (out) {
                out->channels = channels;
                out->rate = static_cast<int>(rate);
                out->longBlock = 1 << block1;
            }
        }
        // The comment and setup headers, the second and third packets, gathered from their
        // segments (they may span pages).
        if (pages > 0 && !setupDone) {
            std::size_t from = at + kPageHeader + segments;
            for (std::size_t i = 0; i < segments && !setupDone; ++i) {
                const std::size_t n = b[at + kPageHeader + i];
                (commentDone ? setup : comment).append(bytes, from, n);
                from += n;
                if (n < 255) (commentDone ? setupDone : commentDone) = true;
            }
        }
        ++pages;
        at += page;
    }
    if (pages < 2) return "holds only the first header";
    // Every length the comment header gives must lie inside it: the decoder trusts them.
    const auto* c = reinterpret_cast<const unsigned char*>(comment.data());
    std::size_t pos = 7;
    const auto length = [&](std::uint64_t& out) {
        if (comment.size() - pos < 4) return false;
        out = littleEndian(c + pos, 4);
        pos += 4;
        return true;
    };
    std::uint64_t vendor = 0, count = 0;
    if (!commentDone || comment.size() < 7 || comment.compare(0, 7, "\x03vorbis", 7) != 0 ||
        !length(vendor) || vendor > comment.size() - pos)
        return "a damaged comment header";
    pos += vendor;
    if (!length(count) || count > (comment.size() - pos) / 4) return "a damaged comment header";
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t n = 0;
        if (!length(n) || n > comment.size() - pos) return "a damaged comment header";
        pos += n;
    }
    if (pos >= comment.size() || (c[pos] & 1) == 0) return "a damaged comment header";
    if (!setupDone || !codebooksFit(setup)) return "a damaged setup header";
    return {};
}

SoundRef decodeVorbis(const std::string& bytes, std::string name, std::string& error) {
    VorbisHeader h;
    if (std::string problem = vorbisHeaderProblem(bytes, &h); !problem.empty()) {
        error = std::move(problem);
        return nullptr;
    }
    // The decoder works inside one buffer sized from the header: its codebooks and tables, and a
    // few windows of the long block for each channel. A header that asks for more fails to open
    // rather than reaching for memory, and nothing inside the buffer is freed on its own.
    const std::size_t budget =
        std::size_t{512} * 1024 +
        static_cast<std::size_t>(h.channels * h.longBlock) * sizeof(float) * 8;
    std::vector<char> arena(budget);
    stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
    int openError = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &openError, &alloc);
    if (!v) {
        error = openError == VORBIS_outofmem
                    ? "its headers ask for more memory than a sound may use"
                    : "not an Ogg Vorbis sound";
        return nullptr;
    }
    auto s = std::make_shared<SoundData>();
    s->name = std::move(name);
    s->rate = h.rate;
    const auto most = static_cast<std::size_t>(kMaxSeconds * h.rate);
    for (;;) {
        int channels = 0;
        float** out = nullptr;
        const int n = stb_vorbis_get_frame_float(v, &channels, &out);
        if (n <= 0) break;
        if (channels != h.channels || s->samples.size() + static_cast<std::size_t>(n) > most) {
            error = channels != h.channels ? "its channels change within the stream"
                                           : fmt::format("lasts longer than {} seconds",
                                                         static_cast<int>(kMaxSeconds));
            stb_vorbis_close(v);
            return nullptr;
        }
        for (int i = 0; i < n; ++i) {
            float sum = 0.f;
            for (int c = 0; c < channels; ++c) sum += out[c][i];
            const float mono = sum / static_cast<float>(channels);
            // NaN, from a damaged packet, plays as silence.
            s->samples.push_back(mono == mono ? static_cast<std::int16_t>(std::nearbyint(
                                                    std::clamp(mono * 32768.f, -32768.f, 32767.f)))
                                              : std::int16_t{0});
        }
    }
    stb_vorbis_close(v);
    if (s->samples.empty()) {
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

}  // namespace

bool vorbisLength(const std::string& bytes, SoundLength& out) {
    constexpr std::size_t kPageHeader = 27;
    constexpr std::string_view kVorbis("\x01vorbis", 7);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!vorbisHeaderProblem(bytes, nullptr).empty()) return false;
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
