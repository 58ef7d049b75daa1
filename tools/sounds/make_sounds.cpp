// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesises the game's sound effects and writes them as WAV files.
//
// Usage: make_sounds OUTPUT_DIR
//
// Everything is generated from code at build time so the repository holds no
// binary audio. Noise comes from a fixed-seed xorshift, so every build writes
// byte-identical files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kDt = 1.0 / kRate;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The audio backend drops roughly the last 110 ms of every clip, so each
// file carries a silent tail long enough that only silence gets cut.
constexpr double kSilentTail = 0.30;

// -1 dBFS: loud, but leaves headroom for resampling in the mixer.
const double kPeak = std::pow(10.0, -1.0 / 20.0);

using Signal = std::vector<double>;

std::size_t samplesFor(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

// Small, fast and, above all, identical on every platform.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}

    // Uniform in [-1, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

    // Uniform in [0, 1).
    double unit() { return 0.5 * (next() + 1.0); }

private:
    std::uint32_t state_;
};

class OnePoleLowpass {
public:
    double process(double x, double cutoffHz) {
        const double a = 1.0 - std::exp(-kTwoPi * cutoffHz * kDt);
        y_ += a * (x - y_);
        return y_;
    }

private:
    double y_ = 0.0;
};

// Two cascaded one-poles: a gentler, always-stable 12 dB/octave slope even
// while the cutoff is being swept.
class Lowpass2 {
public:
    double process(double x, double cutoffHz) { return b_.process(a_.process(x, cutoffHz), cutoffHz); }

private:
    OnePoleLowpass a_;
    OnePoleLowpass b_;
};

// Two-pole resonator normalised to unity gain at DC, so several can be
// cascaded into a vocal tract without the levels running away. Coefficients
// are recomputed per sample, which lets formants glide between vowels.
class Resonator {
public:
    double process(double x, double freqHz, double bandwidthHz) {
        const double r = std::exp(-std::numbers::pi * bandwidthHz * kDt);
        const double b = 2.0 * r * std::cos(kTwoPi * freqHz * kDt);
        const double c = -r * r;
        const double a = 1.0 - b - c;
        const double y = a * x + b * y1_ + c * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double y1_ = 0.0;
    double y2_ = 0.0;
};

// Band-limited sawtooth (polyBLEP), so voices stay buzzy without the harsh
// aliasing a naive ramp produces at this sample rate.
class Sawtooth {
public:
    double next(double freqHz) {
        const double dt = freqHz * kDt;
        double v = 2.0 * phase_ - 1.0 - blep(phase_, dt);
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= 1.0;
        return v;
    }

private:
    static double blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double phase_ = 0.0;
};

// Sine whose frequency may change every sample without phase jumps.
class SweptSine {
public:
    double next(double freqHz) {
        const double v = std::sin(phase_);
        phase_ += kTwoPi * freqHz * kDt;
        if (phase_ > kTwoPi) phase_ -= kTwoPi;
        return v;
    }

private:
    double phase_ = 0.0;
};

double smoothStep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

double lerp(double a, double b, double u) { return a + (b - a) * u; }

// Builds a signal of the given length by calling gen(t) per sample.
Signal render(double seconds, const std::function<double(double)>& gen) {
    Signal s(samplesFor(seconds));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = gen(static_cast<double>(i) * kDt);
    return s;
}

// ---------------------------------------------------------------------------
// Cannon shots. Both sides share the recipe (crack of noise plus a pitched-
// down thump and a short rumbling tail) but differ in thump pitch and noise
// colour so a player can tell who fired without looking.

struct ShotVoice {
    std::uint32_t seed;
    double seconds;
    double crackCutoffHz;    // brightness of the muzzle blast
    double crackHighpassHz;  // removes body from the blast for a sharper crack
    double crackDecay;       // seconds
    double thumpStartHz;
    double thumpEndHz;
    double thumpSweep;  // time constant of the pitch drop
    double thumpDecay;
    double tailDecay;
};

Signal cannonShot(const ShotVoice& v) {
    Noise noise(v.seed);
    OnePoleLowpass crackLp;
    OnePoleLowpass crackBody;
    Lowpass2 tailLp;
    SweptSine thump;
    return render(v.seconds, [&](double t) {
        const double n = noise.next();
        const double lp = crackLp.process(n, v.crackCutoffHz);
        const double crack = (lp - crackBody.process(lp, v.crackHighpassHz)) * std::exp(-t / v.crackDecay);
        const double f = v.thumpEndHz + (v.thumpStartHz - v.thumpEndHz) * std::exp(-t / v.thumpSweep);
        const double body = thump.next(f) * std::exp(-t / v.thumpDecay);
        const double tail = tailLp.process(n, 600.0) * std::exp(-t / v.tailDecay);
        // 1.5 ms ramp: instant to the ear, but no click from a hard step.
        const double attack = std::min(1.0, t / 0.0015);
        return attack * (1.5 * crack + 1.0 * body + 0.6 * tail);
    });
}

// ---------------------------------------------------------------------------
// Shell impact: heavy, muffled and short of highs; the ground swallows the
// blast, so it is mostly low-passed noise over a sub-bass thud.

Signal earthImpact() {
    Noise noise(0x51DE0A7u);
    Lowpass2 rumbleLp;
    Lowpass2 dirtLp;
    SweptSine thud;
    return render(0.80, [&](double t) {
        const double n = noise.next();
        const double cutoff = 120.0 + 380.0 * std::exp(-t / 0.12);
        const double wobble = 1.0 + 0.35 * std::sin(kTwoPi * 9.0 * t);
        const double rumble = rumbleLp.process(n, cutoff) * std::exp(-t / 0.28) * wobble;
        const double dirt = dirtLp.process(n, 1400.0) * std::exp(-t / 0.02);
        const double f = 36.0 + 30.0 * std::exp(-t / 0.10);
        const double body = thud.next(f) * std::exp(-t / 0.22);
        const double attack = smoothStep(t / 0.008);
        return attack * (4.0 * rumble + 0.25 * dirt + 0.9 * body);
    });
}

// ---------------------------------------------------------------------------
// Tank explosion: a long noise roar whose filter closes as the fireball dies,
// a deep boom underneath and random crackles from burning debris.

struct CrashVoice {
    std::uint32_t seed;
    double cutoffStartHz;
    double cutoffEndHz;
    double boomStartHz;
    double boomEndHz;
    double crackleRate;    // pops per second at the start
    double crackleToneHz;  // colour of each pop
};

Signal explosion(const CrashVoice& v) {
    Noise noise(v.seed);
    Noise popNoise(v.seed * 2654435761u);
    Lowpass2 roarLp;
    OnePoleLowpass popLp;
    OnePoleLowpass popBody;
    SweptSine boom;
    double popEnv = 0.0;
    const double popDecay = std::exp(-kDt / 0.003);
    return render(1.50, [&](double t) {
        const double cutoff = v.cutoffEndHz + (v.cutoffStartHz - v.cutoffEndHz) * std::exp(-t / 0.30);
        // Fast initial blast then a slower smouldering tail.
        const double env = 0.75 * std::exp(-t / 0.18) + 0.25 * std::exp(-t / 0.65);
        const double roar = roarLp.process(noise.next(), cutoff) * env;

        const double f = v.boomEndHz + (v.boomStartHz - v.boomEndHz) * std::exp(-t / 0.15);
        const double low = boom.next(f) * std::exp(-t / 0.35);

        if (popNoise.unit() < v.crackleRate * kDt * std::exp(-t / 0.7))
            popEnv = std::max(popEnv, 0.4 + 0.6 * popNoise.unit());
        popEnv *= popDecay;
        const double pn = popLp.process(popNoise.next(), v.crackleToneHz);
        // Late pops stay quieter so they read as embers, not as glitches.
        const double pop = (pn - popBody.process(pn, 300.0)) * popEnv * (0.3 + 0.7 * std::exp(-t / 0.4));

        const double attack = smoothStep(t / 0.004);
        const double release = smoothStep((1.50 - t) / 0.30);
        return attack * release * (2.2 * roar + 0.7 * low + 1.6 * pop);
    });
}

// ---------------------------------------------------------------------------
// Voices. A buzzy glottal source (sawtooth plus breath) through cascaded
// formant resonators is crude, but enough to read as "ha" and "bye".

Signal laugh() {
    constexpr int kPulses = 5;
    constexpr double kStride = 0.19;   // seconds between "ha" onsets
    constexpr double kBreath = 0.035;  // the "h" before each vowel
    constexpr double kVowel = 0.12;
    Noise noise(0x4A4A4A4Au);
    Sawtooth saw;
    Resonator f1;
    Resonator f2;
    const double total = (kPulses - 1) * kStride + kBreath + kVowel + 0.02;
    return render(total, [&](double t) {
        const int k = std::min(kPulses - 1, static_cast<int>(t / kStride));
        const double local = t - k * kStride;

        double breath = 0.0;
        if (local < kBreath) breath = std::sin(std::numbers::pi * local / kBreath);
        double voiced = 0.0;
        const double v = local - kBreath * 0.6;  // vowel starts under the tail of the breath
        if (v >= 0.0 && v < kVowel) voiced = smoothStep(v / 0.012) * smoothStep((kVowel - v) / 0.04);

        // Each "ha" a little lower than the last, each sagging at its end.
        const double u = std::clamp(v / kVowel, 0.0, 1.0);
        const double f0 = (235.0 - 13.0 * k) * (1.0 - 0.12 * u);
        const double src = voiced * saw.next(f0) + 0.35 * (breath + 0.08 * voiced) * noise.next();
        return f2.process(f1.process(src, 700.0, 130.0), 1200.0, 150.0);
    });
}

Signal bye() {
    struct Note {
        double start;
        double length;
        double f0Start;
        double f0End;
    };
    // Falling two-note taunt: the second "bye" clearly below the first.
    const Note notes[] = {{0.00, 0.34, 262.0, 247.0}, {0.42, 0.40, 196.0, 165.0}};
    Noise noise(0xB7EB7Eu);
    Sawtooth saw;
    Resonator f1;
    Resonator f2;
    return render(0.84, [&](double t) {
        const Note* n = &notes[0];
        if (t >= notes[1].start) n = &notes[1];
        const double local = t - n->start;
        const double u = std::clamp(local / n->length, 0.0, 1.0);
        double amp = 0.0;
        if (local >= 0.0 && local < n->length) amp = smoothStep(local / 0.010) * smoothStep((n->length - local) / 0.07);

        // Diphthong "a" -> "i": hold the open vowel, then glide F1 down and
        // F2 up. The lip release of the "b" shows as F1 rising at the onset.
        const double glide = smoothStep((u - 0.30) / 0.50);
        const double onset = smoothStep(u / 0.08);
        const double formant1 = lerp(lerp(350.0, 760.0, onset), 290.0, glide);
        const double formant2 = lerp(1150.0, 2250.0, glide);

        const double f0 = lerp(n->f0Start, n->f0End, u);
        const double src = amp * (saw.next(f0) + 0.06 * noise.next());
        return f2.process(f1.process(src, formant1, 90.0), formant2, 120.0);
    });
}

// ---------------------------------------------------------------------------

// Fades the very ends (no clicks), scales to the target peak and appends the
// silent tail.
std::vector<std::int16_t> finish(Signal s) {
    const std::size_t fadeIn = std::min(s.size(), samplesFor(0.001));
    for (std::size_t i = 0; i < fadeIn; ++i) s[i] *= static_cast<double>(i) / static_cast<double>(fadeIn);
    const std::size_t fadeOut = std::min(s.size(), samplesFor(0.030));
    for (std::size_t i = 0; i < fadeOut; ++i) {
        // i counts back from the final sample, which lands exactly on zero.
        const double x = static_cast<double>(i) / static_cast<double>(fadeOut);
        s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * x);
    }

    double peak = 0.0;
    for (double x : s) peak = std::max(peak, std::abs(x));
    const double gain = peak > 0.0 ? kPeak * 32767.0 / peak : 0.0;

    std::vector<std::int16_t> out;
    out.reserve(s.size() + samplesFor(kSilentTail));
    for (double x : s) {
        const double q = std::clamp(std::round(x * gain), -32767.0, 32767.0);
        out.push_back(static_cast<std::int16_t>(q));
    }
    out.resize(out.size() + samplesFor(kSilentTail), 0);
    return out;
}

void put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Canonical 44-byte RIFF header: PCM, 16-bit, mono. Written byte by byte so
// the result is little-endian regardless of the build host.
std::string encodeWav(const std::vector<std::int16_t>& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string b;
    b.reserve(44 + dataBytes);
    b += "RIFF";
    put32(b, 36 + dataBytes);
    b += "WAVE";
    b += "fmt ";
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, kRate);
    put32(b, kRate * 2);  // byte rate
    put16(b, 2);          // block align
    put16(b, 16);         // bits per sample
    b += "data";
    put32(b, dataBytes);
    for (std::int16_t s : pcm) put16(b, static_cast<std::uint16_t>(s));
    return b;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argc > 0 ? argv[0] : "make_sounds");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "make_sounds: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }

    const ShotVoice red{0xF1AE0001u, 0.60, 2600.0, 120.0, 0.045, 140.0, 42.0, 0.050, 0.13, 0.20};
    const ShotVoice blue{0xF1AE0002u, 0.50, 5500.0, 450.0, 0.032, 260.0, 95.0, 0.035, 0.09, 0.14};
    const CrashVoice crashRed{0xC0A5E001u, 2200.0, 260.0, 70.0, 28.0, 45.0, 2500.0};
    const CrashVoice crashBlue{0xC0A5E002u, 3800.0, 550.0, 115.0, 48.0, 70.0, 5000.0};

    struct Output {
        const char* name;
        std::function<Signal()> make;
    };
    const Output outputs[] = {
        {"FireR.WAV", [&] { return cannonShot(red); }},
        {"FireB.WAV", [&] { return cannonShot(blue); }},
        {"EarthQ.WAV", earthImpact},
        {"CrashR.WAV", [&] { return explosion(crashRed); }},
        {"CrashB.WAV", [&] { return explosion(crashBlue); }},
        {"Laugh.WAV", laugh},
        {"Bye.WAV", bye},
    };

    for (const Output& o : outputs) {
        const std::filesystem::path path = dir / o.name;
        if (!writeFile(path, encodeWav(finish(o.make())))) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
