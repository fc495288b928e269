// The software mix as heard: resampling without mirror images, the stereo field, the master's
// limiter, the music's duck, score sections joined on the sample, and the bounded play record.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

using namespace engine;

namespace {

SoundRef sound(const std::string& name, int rate, std::vector<std::int16_t> samples) {
    auto s = std::make_shared<SoundData>();
    s->name = name;
    s->rate = rate;
    s->samples = std::move(samples);
    return s;
}

// A sine sweep from f0 to f1 Hz over `seconds`, at `rate`, at half of full scale.
std::vector<std::int16_t> sweep(int rate, double f0, double f1, double seconds) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * rate));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double f = f0 * std::pow(f1 / f0, static_cast<double>(i) / out.size());
        phase += 2 * M_PI * f / rate;
        out[i] = static_cast<std::int16_t>(std::lround(16000.0 * std::sin(phase)));
    }
    return out;
}

// A sine that fades in and out over 10 ms, so its edges add nothing of their own.
std::vector<std::int16_t> sine(int rate, double f, double seconds, double amplitude = 16000.0) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * rate));
    const double edge = 0.01 * rate;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double d = std::min<double>(i, out.size() - 1 - i);
        const double e = d < edge ? 0.5 - 0.5 * std::cos(M_PI * d / edge) : 1.0;
        out[i] = static_cast<std::int16_t>(
            std::lround(e * amplitude * std::sin(2 * M_PI * f * i / rate)));
    }
    return out;
}

// Captures `seconds` of whatever `start` plays, in frames of 1/60 s.
template <class F>
std::vector<std::int16_t> capture(double seconds, F start) {
    Audio a;
    a.startCapture(seconds);
    start(a);
    for (int i = 1; i <= static_cast<int>(seconds * 60); ++i) a.update(i / 60.0);
    return a.captured();
}

std::vector<float> channel(const std::vector<std::int16_t>& c, int which) {
    std::vector<float> out;
    for (std::size_t i = static_cast<std::size_t>(which); i < c.size(); i += 2)
        out.push_back(c[i] / 32768.f);
    return out;
}

// Power per bin of a Hann-windowed stretch of 2^k samples from `from`.
std::vector<double> spectrum(const std::vector<float>& x, std::size_t from, std::size_t n) {
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = x[from + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / len);
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> p(n / 2);
    for (std::size_t i = 0; i < n / 2; ++i) p[i] = std::norm(a[i]);
    return p;
}

double bandPower(const std::vector<double>& p, double lo, double hi, double binHz) {
    double sum = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
        if (i * binHz >= lo && i * binHz < hi) sum += p[i];
    return sum;
}

// A sweep made below another rate's Nyquist rate, mixed at 44.1 kHz: everything above the sweep's
// top (where the mirror images of a filterless resampler land) stays 60 dB under the sweep.
struct SweepCase {
    int rate;
    double top;  // Hz, the sweep's highest
};

class ResamplerSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(ResamplerSweep, ImagesStaySixtyDecibelsDown) {
    const SweepCase c = GetParam();
    const auto mix = capture(1.2, [&](Audio& a) {
        a.add(sound("sweep", c.rate, sweep(c.rate, 100.0, c.top, 1.0)));
        a.play("sweep");
    });
    const std::vector<float> left = channel(mix, 0);
    const std::size_t n = 1 << 15;  // 0.74 s of the middle of the sweep
    const auto p = spectrum(left, 6000, n);
    const double binHz = Audio::kCaptureRate / static_cast<double>(n);
    const double wanted = bandPower(p, 50.0, c.top + 200.0, binHz);
    const double images = bandPower(p, c.rate / 2.0 + 500.0, Audio::kCaptureRate / 2.0, binHz);
    EXPECT_LT(10 * std::log10(images / wanted), -60.0) << c.rate << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerSweep,
                         ::testing::Values(SweepCase{22050, 9000.0}, SweepCase{32000, 14000.0},
                                           SweepCase{11025, 4500.0}));

// A voice pitched up filters away what would fold back over the output's Nyquist rate: an 18 kHz
// tone an octave and a half up would sound at 27 kHz, and so is not heard at all.
TEST(ResamplerPitch, APitchedVoiceFoldsNothingBack) {
    const auto heard = capture(0.6, [](Audio& a) {
        a.add(sound("high", 44100, sine(44100, 18000.0, 0.5)));
        a.play("high", 1.f, 1.5f);
    });
    const auto plain = capture(0.6, [](Audio& a) {
        a.add(sound("high", 44100, sine(44100, 18000.0, 0.5)));
        a.play("high");
    });
    auto power = [](const std::vector<std::int16_t>& c) {
        double sum = 0.0;
        for (std::int16_t v : c) sum += static_cast<double>(v) * v;
        return sum;
    };
    EXPECT_LT(10 * std::log10((power(heard) + 1.0) / power(plain)), -60.0);
}

TEST(MixStereo, AVoiceIsHeardOnItsSideAndTheMiddleOnBoth) {
    auto levels = [](float pan) {
        const auto mix = capture(0.3, [&](Audio& a) {
            a.add(sound("tone", 44100, sine(44100, 440.0, 0.25, 8000.0)));
            a.play("tone", 1.f, 1.f, AudioBus::Effects, pan);
        });
        double l = 0.0, r = 0.0;
        for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
            l += std::abs(mix[i]);
            r += std::abs(mix[i + 1]);
        }
        return std::pair{l, r};
    };
    const auto [cl, cr] = levels(0.f);
    EXPECT_NEAR(cl / cr, 1.0, 1e-6);
    const auto [ll, lr] = levels(-0.6f);
    EXPECT_GT(ll, 2.5 * lr);
    const auto [rl, rr] = levels(0.6f);
    EXPECT_GT(rr, 2.5 * rl);
    EXPECT_NEAR(ll, rr, ll * 1e-3) << "the same distance to either side";
}

// Many loud voices at once: no sample passes -1 dBFS, and a lone quiet voice is left as it is.
TEST(MixLimiter, NoSampleOfTheMasterPassesItsCeiling) {
    const auto loud = capture(0.5, [](Audio& a) {
        a.add(sound("tone", 44100, sine(44100, 220.0, 0.4, 30000.0)));
        for (int i = 0; i < 8; ++i)
            a.play("tone", 1.f, 1.f + 0.01f * i, AudioBus::Effects, 0.1f * i - 0.4f);
    });
    int peak = 0;
    for (std::int16_t v : loud) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_LT(peak, static_cast<int>(32767 * std::pow(10.0, -1.0 / 20)));
    EXPECT_GT(peak, static_cast<int>(32767 * std::pow(10.0, -2.0 / 20))) << "limited, not muted";
    const auto quiet = capture(0.3, [](Audio& a) {
        a.add(sound("tone", 44100, sine(44100, 220.0, 0.25, 8000.0)));
        a.play("tone");
    });
    int quietPeak = 0;
    for (std::int16_t v : quiet) quietPeak = std::max(quietPeak, std::abs(static_cast<int>(v)));
    EXPECT_NEAR(quietPeak, 8000, 2);
}

// The music bus under a ducking effect: about 6 dB down while it holds, back after it.
TEST(MixDuck, TheMusicGivesWayForAMomentAndComesBack) {
    const auto mix = capture(1.5, [](Audio& a) {
        a.add(sound("bed", 44100, sine(44100, 330.0, 1.4, 8000.0)));
        a.play("bed", 1.f, 1.f, AudioBus::Music);
        a.update(0.2);
        a.duckMusic(0.5f, 0.3);
    });
    auto rms = [&](double from, double to) {
        double sum = 0.0;
        const auto a = static_cast<std::size_t>(from * Audio::kCaptureRate),
                   b = static_cast<std::size_t>(to * Audio::kCaptureRate);
        for (std::size_t i = a; i < b; ++i) sum += static_cast<double>(mix[2 * i]) * mix[2 * i];
        return std::sqrt(sum / static_cast<double>(b - a));
    };
    EXPECT_NEAR(20 * std::log10(rms(0.25, 0.45) / rms(0.05, 0.2)), -6.0, 0.3);
    EXPECT_NEAR(20 * std::log10(rms(1.0, 1.3) / rms(0.05, 0.2)), 0.0, 0.1);
}

// A score: each section starts on the sample its predecessor's length ends at, whatever the
// frame rate, with the predecessor's tail still ringing under it; layers play together; the
// finale fades the loops and plays once.
TEST(MixScore, SectionsStartOnTheSampleAndTheFinaleEndsThem) {
    auto click = [](int length, std::int16_t value) {
        std::vector<std::int16_t> s(static_cast<std::size_t>(length), 0);
        s[0] = value;
        s[static_cast<std::size_t>(length) - 1] = value;  // the tail's last sample
        return s;
    };
    MusicScore score;
    score.name = "test";
    score.intro = {"intro", 1.f, 0.f, 0.1};
    MusicLayer beds;
    beds.sections = {{"a", 1.f, 0.f, 0.05}, {"b", 1.f, 0.f, 0.05}};
    beds.order = {0, 1, 1};
    score.layers = {beds};
    score.finale = {"fin", 1.f, 0.f, 0.1};
    Audio a;
    a.add(sound("intro", 44100, click(4410 + 200, 1000)));
    a.add(sound("a", 44100, click(2205 + 441, 2000)));
    a.add(sound("b", 44100, click(2205 + 441, 3000)));
    a.add(sound("fin", 44100, click(4410, 4000)));
    a.startCapture(2.0);
    a.update(1 / 144.0);
    a.playMusic(score);
    const auto start = static_cast<std::size_t>(std::llround(Audio::kCaptureRate / 144.0));
    for (int i = 2; i <= 72; ++i) a.update(i / 144.0);  // to 0.5 s at 144 frames a second
    a.musicFinale();
    EXPECT_EQ(a.music(), "test");
    for (int i = 73; i <= 144; ++i) a.update(i / 144.0);
    const auto left = channel(a.captured(), 0);
    std::vector<std::pair<std::size_t, int>> heard;  // frame from the start, value
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > 0.01f)
            heard.emplace_back(i - Limiter::kLookahead + 1 - start,
                               static_cast<int>(std::lround(left[i] * 32768.f)));
    ASSERT_GE(heard.size(), 8u) << ::testing::PrintToString(heard);
    // Intro at 0 (its tail at 4609), then a, b, b, a, b, b, ... every 2205 frames from 4410.
    const std::vector<std::pair<std::size_t, int>> first{{0, 1000},    {4410, 2000}, {4609, 1000},
                                                         {6615, 3000}, {7055, 2000}, {8820, 3000},
                                                         {9260, 3000}, {11025, 2000}};
    EXPECT_EQ(std::vector(heard.begin(), heard.begin() + 8), first);
    // Nothing of the loops after the finale's fade; the finale's own start and end are heard.
    const std::size_t finale =
        static_cast<std::size_t>(std::llround(0.5 * Audio::kCaptureRate)) - start;
    int finaleClicks = 0;
    for (const auto& [at, v] : heard) {
        if (at > finale + Audio::kCaptureRate / 10 + 1) {
            EXPECT_EQ(v, 4000) << at;
        }
        if (v == 4000) ++finaleClicks;
    }
    EXPECT_EQ(finaleClicks, 2);
}

// A fresh mixer counts plays and records none; asked, it keeps the latest plays within its bound
// and makes no room beyond it.
TEST(MixRecord, PlaysAreRecordedOnlyWhenAskedAndWithinTheBound) {
    Audio a;
    a.add(sound("tick", 44100, std::vector<std::int16_t>(100, 100)));
    for (int i = 0; i < 3000; ++i) a.play("tick");
    EXPECT_TRUE(a.played().empty());
    EXPECT_EQ(a.played().capacity(), 0u);
    EXPECT_EQ(a.playCount("tick"), 3000);
    a.recordPlays(100);
    const std::size_t room = a.played().capacity();
    for (int i = 0; i < 3000; ++i) {
        a.update(i / 60.0);
        a.play("tick", 0.5f + static_cast<float>(i % 7) * 0.01f);
    }
    EXPECT_LE(a.played().size(), 100u);
    EXPECT_GE(a.played().size(), 50u);
    EXPECT_EQ(a.played().capacity(), room);
    EXPECT_DOUBLE_EQ(a.played().back().time, 2999 / 60.0);
    EXPECT_EQ(a.playCount("tick"), 6000);
}

}  // namespace
