#pragma once
// A sound: mono 16-bit samples at the file's own rate. Sounds are content (Ogg Vorbis files under
// content/sounds/), shared by every bank entry and voice that plays them. One read from content
// holds its file's bytes until the mixer first needs the samples (decodeSound), so start-up
// decodes nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SoundData {
    std::string name;  // the content path, "sounds/pickup.ogg"
    int rate = 0;      // samples per second
    std::vector<std::int16_t> samples;
    std::string encoded;  // a sound not decoded yet: its file's bytes (rate and samples empty)
    bool pending() const { return !encoded.empty(); }
    // A sound whose file cannot be used: no samples and nothing to decode. It plays as silence.
    bool silent() const { return !pending() && samples.empty(); }
    double seconds() const { return rate > 0 ? static_cast<double>(samples.size()) / rate : 0.0; }
};

using SoundRef = std::shared_ptr<const SoundData>;

// Decodes an Ogg Vorbis file held in memory (channels are mixed down to one). Null, with the
// reason in error, when the bytes are not a playable sound.
SoundRef decodeVorbis(const std::string& bytes, std::string name, std::string& error);
// What is wrong with an Ogg Vorbis file's framing and identification header (every page inside
// the file, 1 or 2 channels, 8 to 48 kHz), looked at before anything is decoded; empty when they
// are sound. The header's figures go to `out`.
struct VorbisHeader {
    int channels = 0;
    int rate = 0;
    int longBlock = 0;  // samples of the long block
};
std::string vorbisHeaderProblem(const std::string& bytes, VorbisHeader* out);
// A sound read but not decoded: the bytes after a quick look at the stream's first header. Null,
// with the reason, when they are plainly not Ogg Vorbis (a fault deeper in the file shows when
// it is decoded).
SoundRef pendingVorbis(std::string bytes, std::string name, std::string& error);
// The samples of a sound: the sound itself when it is decoded already.
SoundRef decodeSound(const SoundRef& sound, std::string& error);

// What play uses in place of a sound file it cannot use (unreadable, not Ogg Vorbis, or broken
// deeper in), after one warning that names the file and the fault: a silent sound of that name.
SoundRef silentSound(std::string name);
void warnUnusableSound(const std::string& name, const std::string& problem);

// How long a sound is without decoding it: its rate from the stream's first header and its
// sample count from the granule position of its last page (which must end the file, end the
// stream and pass its checksum). False when the file does not say it plainly.
struct SoundLength {
    int rate = 0;
    std::size_t samples = 0;
};
bool vorbisLength(const std::string& bytes, SoundLength& out);

}  // namespace engine
