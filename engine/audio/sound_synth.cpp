#include "engine/audio/sound_synth.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/audio/audio_system.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"

namespace engine {

namespace {

constexpr double kRate = SoundSynth::kSampleRate;
constexpr double kTau = 2 * std::numbers::pi;

// Our own generator rather than <random>: the standard distributions may
// differ between library versions, and the sounds must not.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [0, 1).
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }
    double white() { return unit() * 2 - 1; }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    uint32_t state_;
};

// One-pole filters: cheap, and enough to colour noise.
struct LowPass {
    double a, y = 0;
    explicit LowPass(double cutoffHz) : a(1 - std::exp(-kTau * cutoffHz / kRate)) {}
    double operator()(double x) { return y += a * (x - y); }
};
struct HighPass {
    LowPass low;
    explicit HighPass(double cutoffHz) : low(cutoffHz) {}
    double operator()(double x) { return x - low(x); }
};

// A two-pole resonance (the RBJ band-pass): what gives a creak its wood and
// a breath its throat, where one-pole filters only tilt the noise.
struct BandPass {
    double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double centreHz, double q) {
        const double w = kTau * centreHz / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

using Samples = std::vector<float>;

Samples frames(double seconds) { return Samples(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f); }
double timeAt(size_t i) { return static_cast<double>(i) / kRate; }
double saw(double phase) { return 2 * (phase - std::floor(phase + 0.5)); }

// Short raised-cosine ramps at both ends, so a clip starts and stops without a click.
void fadeEnds(Samples& s, double seconds = 0.008) {
    const size_t n = std::min(s.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / n));
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    if (!s.empty()) s.front() = s.back() = 0;
}

void normalize(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

// Makes a loop of noise-like sound seamless: the clip was made `overlap`
// seconds longer than it plays, and that extra tail is faded into its head,
// so the last sample runs on into the first.
void foldLoop(Samples& s, double overlap) {
    const size_t n = static_cast<size_t>(overlap * kRate);
    if (n == 0 || s.size() <= 2 * n) return;
    const size_t keep = s.size() - n;
    for (size_t i = 0; i < n; ++i) {
        const double g = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        s[i] = static_cast<float>(s[i] * g + s[keep + i] * (1 - g));
    }
    s.resize(keep);
}

// A frequency rounded to whole cycles in `length` seconds, so a tone loops cleanly.
double cyclesIn(double hz, double length) { return std::round(hz * length) / length; }

Samples hiss(Noise& rng) {
    Samples s = frames(2.0);
    LowPass low(5000);
    HighPass high(800);
    for (float& v : s) v = static_cast<float>(high(low(rng.white())));
    normalize(s, 0.35f);
    fadeEnds(s, 0.02);
    return s;
}

Samples griskScream(Noise& rng) {
    Samples s = frames(2.0);
    const double detune[] = {1.0, 1.013, 0.987, 1.51};
    double phase[4] = {rng.unit(), rng.unit(), rng.unit(), rng.unit()};
    LowPass body(3500);
    HighPass rasp(1500);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i), u = t / 2.0;
        // Rises fast into a shriek, then sags as the breath runs out.
        const double f = 280 + 700 * std::sin(std::numbers::pi * std::min(1.0, u * 1.6)) * (1 - 0.35 * u);
        const double wobble = 1 + 0.03 * std::sin(kTau * 7.5 * t);
        double v = 0;
        for (int k = 0; k < 4; ++k) {
            phase[k] += f * detune[k] * wobble / kRate;
            v += saw(phase[k]) * (k == 3 ? 0.4 : 1.0);
        }
        v = body(v) + 1.2 * rasp(rng.white());
        const double env = std::min(1.0, t / 0.06) * std::pow(1 - u, 0.6);
        s[i] = static_cast<float>(std::tanh(1.5 * v * env));
    }
    normalize(s, 0.9f);
    fadeEnds(s);
    return s;
}

Samples shot(Noise& rng) {
    Samples s = frames(0.3);
    LowPass low(6000);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double crack = low(rng.white()) * std::exp(-t / 0.035);
        const double thump = std::sin(kTau * (90 * t - 60 * t * t)) * std::exp(-t / 0.07);
        s[i] = static_cast<float>(crack + 0.7 * thump);
    }
    normalize(s, 0.95f);
    fadeEnds(s, 0.002);
    return s;
}

Samples notification(Noise&) {
    Samples s = frames(0.45);
    const struct { double start, freq; } blips[] = {{0.02, 880}, {0.2, 1318.5}};
    for (const auto& b : blips)
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = timeAt(i) - b.start;
            if (t < 0 || t > 0.16) continue;
            const double env = std::sin(std::numbers::pi * t / 0.16);
            s[i] += static_cast<float>(0.5 * env * env * std::sin(kTau * b.freq * t));
        }
    // Soft: the phone's chime sets up the lamp, it must not outdo it.
    normalize(s, 0.32f);
    fadeEnds(s);
    return s;
}

Samples lampBreak(Noise& rng) {
    // The story's first scare, and its loudest moment: the bulb bursts with a
    // thump, the glass shatters, and shards rain down for a second after.
    const double length = 1.6;
    Samples s = frames(length);
    HighPass high(2500);
    LowPass body(400);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double attack = std::min(1.0, t / 0.002);
        const double pop = body(rng.white()) * 2 * std::exp(-t / 0.04) + std::sin(kTau * (110 * t - 80 * t * t)) * std::exp(-t / 0.06);
        const double shatter = high(rng.white()) * (1.2 * std::exp(-t / 0.25) + 0.4 * std::exp(-t / 0.7));
        s[i] = static_cast<float>(attack * (0.5 * pop + shatter));
    }
    for (int shard = 0; shard < 28; ++shard) {
        const double start = rng.range(0.05, length - 0.3);
        const double level = rng.range(0.15, 0.5) * (1 - start / length);
        const double decay = rng.range(0.01, 0.04), ping = rng.range(3000, 7000);
        for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
            const double t = timeAt(i) - start;
            const double env = level * std::exp(-t / decay) * std::min(1.0, t / 0.002);
            if (t > 0.002 && env < 1e-4) break;
            s[i] += static_cast<float>(env * (0.5 * rng.white() + std::sin(kTau * ping * t)));
        }
    }
    // Driven hard: glass breaking is dense, not a click and a trickle.
    for (float& v : s) v = static_cast<float>(std::tanh(1.8 * v));
    normalize(s, 0.95f);
    fadeEnds(s, 0.02);
    return s;
}

Samples forest(Noise& rng) {
    const double length = 8.0;
    Samples s = frames(length);
    LowPass wind(400), windBody(180);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        // Gusts on whole cycles of the clip, so the loop joins up.
        const double gust = 0.55 + 0.3 * std::sin(kTau * 2 * t / length) + 0.15 * std::sin(kTau * 5 * t / length + 1);
        s[i] = static_cast<float>(gust * windBody(wind(rng.white())) * 6);
    }
    const int chirps = 6;
    for (int c = 0; c < chirps; ++c) {
        const double start = rng.range(0.5, length - 0.8);
        const double f0 = rng.range(2500, 4000), sweep = rng.range(-1500, 1500);
        const int notes = 1 + static_cast<int>(rng.unit() * 3);
        for (int n = 0; n < notes; ++n) {
            const double at = start + n * 0.11, dur = 0.07;
            for (size_t i = static_cast<size_t>(at * kRate); i < s.size(); ++i) {
                const double t = timeAt(i) - at;
                if (t > dur) break;
                const double env = std::sin(std::numbers::pi * t / dur);
                s[i] += static_cast<float>(0.12 * env * std::sin(kTau * (f0 * t + 0.5 * sweep * t * t / dur)));
            }
        }
    }
    // The other world's whole bed: as loud as the house's music was.
    normalize(s, 0.9f);
    fadeEnds(s, 0.02);
    return s;
}

Samples drone(Noise&) {
    const double length = 8.0;
    Samples s = frames(length);
    // Whole cycles per clip (n / length Hz) so the loop joins up with the phase at 0.
    const struct {
        double cycles, level;
    } partials[] = {{440, 0.8},  {441, 0.7},  {660, 0.45}, {661, 0.4},  {880, 0.3},  {883, 0.25}, {1047, 0.15},
                    // Its upper partials, what a phone's small speaker plays of it: the
                    // low ones alone are felt more than heard, and not at all on a phone.
                    {2640, 0.4}, {2643, 0.35}, {3520, 0.35}, {3524, 0.3}, {4400, 0.25}, {5280, 0.2},
                    {7040, 0.12}};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double swell = 0.75 + 0.25 * std::sin(kTau * t / length);
        double v = 0;
        for (const auto& p : partials) v += p.level * std::sin(kTau * p.cycles / length * t);
        s[i] = static_cast<float>(swell * v);
    }
    normalize(s, 0.9f);
    return s;
}

Samples electricBuzz(Noise& rng) {
    Samples s = frames(2.0);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        double v = 0;
        for (int h = 1; h <= 9; ++h) v += std::sin(kTau * 50 * h * t) * (h % 2 ? 1.0 : 0.5) / h;
        // A little crackle on top; it is silent wherever the hum crosses zero.
        v *= 1 + 0.15 * rng.white();
        s[i] = static_cast<float>(std::tanh(2.5 * v));
    }
    normalize(s, 0.5f);
    s.front() = s.back() = 0;
    return s;
}

Samples bang(Noise& rng) {
    Samples s = frames(1.0);
    LowPass low(900);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double boom = std::sin(kTau * (55 * t - 10 * t * t)) * std::exp(-t / 0.25);
        const double slam = low(rng.white()) * std::exp(-t / 0.08);
        s[i] = static_cast<float>(boom + 2.5 * slam);
    }
    normalize(s, 0.95f);
    fadeEnds(s, 0.002);
    return s;
}

Samples griskDeath(Noise& rng) {
    const double length = 1.2;
    Samples s = frames(length);
    LowPass low(1200);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i), u = t / length;
        phase += (130 - 90 * u) / kRate;
        const double rasp = 0.6 + 0.4 * std::sin(kTau * 27 * t);
        const double v = low(saw(phase) * rasp + 0.4 * rng.white());
        s[i] = static_cast<float>(v * std::min(1.0, t / 0.04) * (1 - u));
    }
    normalize(s, 0.9f);
    fadeEnds(s);
    return s;
}

Samples playerDeath(Noise& rng) {
    const double length = 1.5;
    Samples s = frames(length);
    LowPass low(600);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i), u = t / length;
        // A gasp falling away, over a heavy thud as the body hits the floor.
        phase += (420 * std::pow(0.3, u) * (1 + 0.02 * std::sin(kTau * 6 * t))) / kRate;
        const double gasp = std::sin(kTau * phase) * (1 - u) * std::min(1.0, t / 0.05);
        const double hit = 0.3;
        const double thud =
            t < hit ? 0 : (std::sin(kTau * 60 * (t - hit)) + 1.5 * low(rng.white())) * std::exp(-(t - hit) / 0.15);
        s[i] = static_cast<float>(0.6 * gasp + thud);
    }
    normalize(s, 0.9f);
    fadeEnds(s);
    return s;
}

Samples tvGlitch(Noise& rng) {
    const double length = 3.0, overlap = 0.05;
    Samples s = frames(length + overlap);
    LowPass hissTone(6000);
    HighPass thin(400);
    // Static under everything, cut up into stutters: the picture losing sync.
    double target = 1, next = 0;
    double whine = 0;
    // The gate glides to each new level in a few milliseconds, so a stutter
    // is a flutter rather than a string of clicks.
    LowPass gate(120), buzzShape(300);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        if (t >= next) {
            target = rng.unit() < 0.35 ? rng.range(0.05, 0.25) : rng.range(0.6, 1.0);
            next = t + rng.range(0.02, 0.18);
        }
        whine += cyclesIn(7812.5, length) / kRate;  // the line whine, as high as this rate holds
        const double g = gate(target);
        const double buzz = buzzShape(std::sin(kTau * cyclesIn(50, length) * t) > 0.6 ? 0.25 : 0);
        const double v = thin(hissTone(rng.white())) * g + 0.02 * std::sin(kTau * whine) + buzz * g;
        s[i] = static_cast<float>(v);
    }
    foldLoop(s, overlap);
    normalize(s, 0.32f);
    fadeEnds(s, 0.003);
    return s;
}

Samples electricHum(Noise&) {
    const double length = 2.0;
    Samples s = frames(length);
    // Mains hum: 50 Hz and its harmonics, a steady transformer drone without the buzz's crackle.
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double beat = 1 + 0.1 * std::sin(kTau * t / length);
        double v = 0;
        for (int h = 1; h <= 6; ++h) v += std::sin(kTau * 50 * h * t) * (h == 2 ? 1.0 : 0.6 / h);
        s[i] = static_cast<float>(v * beat);
    }
    normalize(s, 0.45f);
    return s;
}

Samples houseAmbience(Noise& rng) {
    const double length = 10.0, overlap = 0.5;
    Samples s = frames(length + overlap);
    LowPass room(220), roomBody(120);
    // Room tone: a low rumble of air and a distant fridge, with the house settling now and then.
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double fridge = 0.05 * std::sin(kTau * cyclesIn(100, length) * t);
        s[i] = static_cast<float>(roomBody(room(rng.white())) * 5 + fridge);
    }
    for (int c = 0; c < 3; ++c) {
        const double start = rng.range(0.5, length - 1.5), dur = rng.range(0.3, 0.7);
        BandPass wood(rng.range(500, 900), 12);
        for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
            const double t = timeAt(i) - start;
            if (t > dur) break;
            // Stick-slip: clicks whose rate wanders, rung through the wood.
            const double rate = 40 + 30 * std::sin(kTau * t / dur * 1.5);
            const double click = std::fmod(t * rate, 1.0) < 0.04 ? 1.0 : 0.0;
            s[i] += static_cast<float>(0.6 * wood(click) * std::sin(std::numbers::pi * t / dur));
        }
    }
    foldLoop(s, overlap);
    normalize(s, 0.45f);
    fadeEnds(s, 0.003);
    return s;
}

// sin(2π·hz·t + phase) sample by sample, by turning a unit vector a fixed
// angle each step; set back onto the circle now and then so rounding never builds up.
class Phasor {
public:
    Phasor() = default;
    explicit Phasor(double hz, double phase = 0)
        : re_(std::cos(phase)), im_(std::sin(phase)), stepRe_(std::cos(kTau * hz / kRate)),
          stepIm_(std::sin(kTau * hz / kRate)) {}
    // The value at this sample; then one sample on.
    double next() {
        const double v = im_;
        const double re = re_ * stepRe_ - im_ * stepIm_;
        im_ = re_ * stepIm_ + im_ * stepRe_;
        re_ = re;
        if (++steps_ % 4096 == 0) {
            const double r = std::sqrt(re_ * re_ + im_ * im_);
            re_ /= r;
            im_ /= r;
        }
        return v;
    }

private:
    double re_ = 1, im_ = 0, stepRe_ = 1, stepIm_ = 0;
    uint64_t steps_ = 0;
};

Samples music(Noise&) {
    const double length = 16.0;
    Samples s = frames(length);
    // A slow dark loop: an A minor pad swelling in two bars, a low pulse, and a
    // bell-like FM note falling on each bar. Every tone holds whole cycles, so it loops.
    const double pad[] = {55.0, 65.41, 82.41, 110.0, 110.6};
    // The same chord two octaves up, softer, with its fifths: what a phone's
    // speaker carries of the pad, which is felt more than heard below 300 Hz.
    const double upper[] = {220.0, 261.63, 329.63, 440.0, 392.0, 493.88};
    const struct {
        double at, hz;
    } bells[] = {{0.5, 440.0}, {4.5, 392.0}, {8.5, 349.23}, {12.5, 329.63}};
    // The steady tones run as rotating phasors rather than a sine call per
    // sample each: the clip is made while the menu starts.
    Phasor swellWave(1.0 / 8.0, -std::numbers::pi / 2), pulseTone(cyclesIn(41.2, length));
    const size_t pulseEvery = static_cast<size_t>(2.0 * kRate);
    const double pulseDecay = std::exp(-1 / (0.25 * kRate));
    // Each beat of the pulse swells in over 15 ms before it decays: a note
    // that starts at full level is a click.
    const double pulseAttack = 0.015 * kRate;
    double pulseFade = 0;
    Phasor padTones[std::size(pad)], upperTones[std::size(upper)], pulseOvertone(cyclesIn(41.2 * 8, length));
    for (size_t k = 0; k < std::size(pad); ++k) padTones[k] = Phasor(cyclesIn(pad[k], length));
    for (size_t k = 0; k < std::size(upper); ++k) upperTones[k] = Phasor(cyclesIn(upper[k], length));
    for (size_t i = 0; i < s.size(); ++i) {
        const double swell = 0.6 + 0.4 * swellWave.next();
        double v = 0;
        for (Phasor& tone : padTones) v += tone.next() * 0.2;
        for (Phasor& tone : upperTones) v += tone.next() * 0.09;
        v *= swell;
        // The pulse: a muffled heartbeat of the bass, once every two seconds,
        // with a knock on top a phone can play.
        const size_t intoBeat = i % pulseEvery;
        pulseFade = intoBeat < pulseAttack ? static_cast<double>(intoBeat) / pulseAttack : pulseFade * pulseDecay;
        v += pulseFade * (0.5 * pulseTone.next() + 0.12 * pulseOvertone.next());
        s[i] = static_cast<float>(v);
    }
    for (const auto& b : bells) {
        const size_t first = static_cast<size_t>(std::ceil(b.at * kRate));
        const double u0 = timeAt(first) - b.at;
        // The envelopes decay by a fixed factor a sample; the modulator turns as a phasor.
        double ring = std::exp(-u0 / 0.9), bright = std::exp(-u0 / 0.6);
        const double ringStep = std::exp(-1 / (0.9 * kRate)), brightStep = std::exp(-1 / (0.6 * kRate));
        Phasor modulator(b.hz * 1.41, kTau * b.hz * 1.41 * u0);
        for (size_t i = first; i < s.size(); ++i) {
            const double u = timeAt(i) - b.at;
            if (u > 3.4) break;
            const double env = std::min(1.0, u / 0.01) * ring * std::min(1.0, (3.4 - u) / 0.05);
            const double mod = 1.4 * bright * modulator.next();
            s[i] += static_cast<float>(0.35 * env * std::sin(kTau * b.hz * u + mod));
            ring *= ringStep;
            bright *= brightStep;
        }
    }
    normalize(s, 0.9f);
    return s;
}

Samples griskSteps(Noise& rng) {
    // Two heavy footfalls a walk cycle (0.8 s, as the Grisk's walk), dragged a little.
    const double length = 0.8;
    Samples s = frames(length);
    for (int step = 0; step < 2; ++step) {
        const double start = 0.02 + step * length / 2;
        LowPass dull(350), duller(350), scuff(2500);
        const double weight = step == 0 ? 1.0 : 0.85;
        for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
            const double t = timeAt(i) - start;
            if (t > 0.35) break;
            const double thud = std::sin(kTau * (70 * t - 40 * t * t)) * std::exp(-t / 0.05);
            const double grit = duller(dull(rng.white())) * std::exp(-t / 0.03) * 4;
            const double drag = scuff(rng.white()) * 0.15 * std::exp(-std::abs(t - 0.12) / 0.04);
            s[i] += static_cast<float>(weight * (thud + grit + drag) * std::min(1.0, t / 0.003));
        }
    }
    normalize(s, 0.8f);
    fadeEnds(s, 0.003);
    return s;
}

Samples griskBreath(Noise& rng) {
    // Slow, wet, heavy: an inhale through the teeth, a longer growling exhale.
    const double length = 2.4;
    Samples s = frames(length);
    BandPass throatIn(1400, 1.5), throatOut(650, 1.2);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double in = t < 0.9 ? std::pow(std::sin(std::numbers::pi * t / 0.9), 2) : 0;
        const double u = t - 1.0;
        const double out = u > 0 && u < 1.3 ? std::pow(std::sin(std::numbers::pi * u / 1.3), 1.5) : 0;
        phase += (68 + 6 * std::sin(kTau * 3 * t)) / kRate;
        const double growl = saw(phase) * (0.5 + 0.5 * std::sin(kTau * 23 * t));
        const double n = rng.white();
        s[i] = static_cast<float>(0.7 * in * throatIn(n) + out * (throatOut(n) + 0.12 * growl));
    }
    normalize(s, 0.7f);
    fadeEnds(s, 0.01);
    return s;
}

Samples heartbeat(Noise& rng) {
    // One beat, "lub-dub": two low thumps, the second softer and a little higher.
    Samples s = frames(0.6);
    const struct {
        double at, hz, level;
    } thumps[] = {{0.01, 52, 1.0}, {0.29, 64, 0.7}};
    for (const auto& k : thumps) {
        LowPass body(180);
        for (size_t i = static_cast<size_t>(k.at * kRate); i < s.size(); ++i) {
            const double t = timeAt(i) - k.at;
            if (t > 0.25) break;
            const double env = std::min(1.0, t / 0.008) * std::exp(-t / 0.045);
            const double v = std::sin(kTau * (k.hz * t - 25 * t * t)) + 0.3 * body(rng.white());
            s[i] += static_cast<float>(k.level * env * v);
        }
    }
    // Under the scene's other sounds, not over them: it races at every close Grisk.
    normalize(s, 0.6f);
    fadeEnds(s, 0.004);
    return s;
}

Samples doorCreak(Noise& rng) {
    // A hinge: stick-slip pulses whose rate climbs and sags as the door swings,
    // rung through two wooden resonances.
    const double length = 1.6;
    Samples s = frames(length);
    BandPass wood(720, 9), hinge(1650, 14);
    double pulse = 0;
    // Each slip is a grain of 1.5 ms rather than a single sample: rung through
    // the wood it still ticks, but never steps.
    const int grain = static_cast<int>(0.0015 * kRate);
    int grainLeft = 0;
    double grainLevel = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i), u = t / length;
        const double rate = 35 + 110 * std::sin(std::numbers::pi * std::min(1.0, u * 1.2)) + 8 * rng.white();
        pulse += rate / kRate;
        if (pulse >= 1) {
            pulse -= 1;
            grainLeft = grain;
            grainLevel = 0.7 + 0.3 * rng.unit();
        }
        double click = 0;
        if (grainLeft > 0) {
            click = grainLevel * 6 / grain * std::pow(std::sin(std::numbers::pi * (grain - grainLeft) / grain), 2);
            --grainLeft;
        }
        const double env = std::min(1.0, t / 0.05) * std::pow(1 - u, 0.4);
        s[i] = static_cast<float>(env * (wood(click) + 0.6 * hinge(click)));
    }
    normalize(s, 0.8f);
    fadeEnds(s, 0.01);
    return s;
}

Samples nightYard(Noise& rng) {
    const double length = 12.0, overlap = 0.5;
    Samples s = frames(length + overlap);
    LowPass wind(500), windBody(200);
    BandPass leaves(3200, 0.8), whistle(700, 6);
    // Gusts on whole cycles of the clip, so the loop joins up; the leaves
    // rustle as each gust passes.
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double gust = 0.5 + 0.3 * std::sin(kTau * 3 * t / length) + 0.2 * std::sin(kTau * 7 * t / length + 2);
        const double n = rng.white();
        const double rustle = std::pow(std::max(0.0, gust - 0.45), 2) * leaves(n) * 5;
        s[i] = static_cast<float>(gust * windBody(wind(n)) * 5 + 0.25 * gust * whistle(n) + rustle);
    }
    // A branch creaking somewhere, twice a loop.
    for (int c = 0; c < 2; ++c) {
        const double start = rng.range(1 + c * 5.5, 4 + c * 5.5), dur = rng.range(0.5, 0.9);
        BandPass wood(rng.range(420, 700), 10);
        for (size_t i = static_cast<size_t>(start * kRate); i < s.size(); ++i) {
            const double t = timeAt(i) - start;
            if (t > dur) break;
            const double rate = 25 + 20 * std::sin(kTau * t / dur);
            const double click = std::fmod(t * rate, 1.0) < 0.05 ? 1.0 : 0.0;
            s[i] += static_cast<float>(0.5 * wood(click) * std::sin(std::numbers::pi * t / dur));
        }
    }
    // Far off, an owl: two soft hoots, the second lower and longer.
    const double owl = rng.range(6.5, 8.0);
    const struct { double at, hz, dur; } hoots[] = {{0, 410, 0.35}, {0.55, 370, 0.6}};
    for (const auto& h : hoots)
        for (size_t i = static_cast<size_t>((owl + h.at) * kRate); i < s.size(); ++i) {
            const double t = timeAt(i) - owl - h.at;
            if (t > h.dur) break;
            const double env = std::pow(std::sin(std::numbers::pi * t / h.dur), 2);
            s[i] += static_cast<float>(0.12 * env * std::sin(kTau * h.hz * (1 - 0.04 * t / h.dur) * t));
        }
    foldLoop(s, overlap);
    normalize(s, 0.95f);
    fadeEnds(s, 0.003);
    return s;
}

// The death screen's stab: a low cluster and a screech over it, struck hard
// (a 6 ms attack, not a step) and left to ring out.
Samples deathSting(Noise& rng) {
    const double length = 2.8;
    Samples s = frames(length);
    const double cluster[] = {73.4, 77.8, 110.0, 116.5, 155.6, 233.1, 466.2, 493.9};
    LowPass grit(2500);
    double phase[std::size(cluster)] = {};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.9) * std::min(1.0, (length - t) / 0.2);
        double v = 0;
        for (size_t k = 0; k < std::size(cluster); ++k) {
            phase[k] += cluster[k] * (1 - 0.03 * t) / kRate;
            v += saw(phase[k]) * (k < 4 ? 0.5 : 0.3);
        }
        const double screech = std::sin(kTau * (1800 * t + 300 * t * t)) * std::exp(-t / 0.5);
        s[i] = static_cast<float>(std::tanh(env * (0.6 * grit(v) + 0.35 * screech + 0.2 * rng.white() * std::exp(-t / 0.08))));
    }
    normalize(s, 0.9f);
    fadeEnds(s, 0.004);
    return s;
}

// The win screen's chord: a minor chord that opens into major as it swells,
// then fades; soft, but a phone plays all of it.
Samples winSting(Noise&) {
    const double length = 3.5;
    Samples s = frames(length);
    const double chord[] = {220.0, 329.63, 440.0, 659.26};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double env = std::min(1.0, t / 0.4) * std::min(1.0, (length - t) / 1.5);
        // The third rises from minor (261.6) to major (277.2) over the first second.
        const double third = 261.63 + 15.55 * std::min(1.0, std::max(0.0, t - 0.5) / 0.8);
        double v = 0.8 * std::sin(kTau * third * t);
        for (double hz : chord) v += std::sin(kTau * hz * t) + 0.3 * std::sin(kTau * 2 * hz * t);
        s[i] = static_cast<float>(env * v);
    }
    normalize(s, 0.7f);
    fadeEnds(s, 0.01);
    return s;
}

struct Recipe {
    Samples (*make)(Noise&);
    bool loop;
};

const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> r = {
        {"hiss", {hiss, true}},
        {"grisk_scream", {griskScream, false}},
        {"shot", {shot, false}},
        {"notification", {notification, false}},
        {"lamp_break", {lampBreak, false}},
        {"forest", {forest, true}},
        {"drone", {drone, true}},
        {"electric_buzz", {electricBuzz, true}},
        {"bang", {bang, false}},
        {"grisk_death", {griskDeath, false}},
        {"player_death", {playerDeath, false}},
        {"tv_glitch", {tvGlitch, true}},
        {"electric_hum", {electricHum, true}},
        {"house", {houseAmbience, true}},
        {"music", {music, true}},
        {"grisk_steps", {griskSteps, true}},
        {"grisk_breath", {griskBreath, true}},
        {"heartbeat", {heartbeat, false}},
        {"door_creak", {doorCreak, false}},
        {"yard", {nightYard, true}},
        {"death_sting", {deathSting, false}},
        {"win_sting", {winSting, false}},
    };
    return r;
}

// FNV-1a: a seed per name that does not depend on the standard library's hash.
uint32_t seedFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

std::shared_ptr<const AudioClip> SoundSynth::generate(const std::string& name, uint32_t seed) {
    auto it = recipes().find(name);
    if (it == recipes().end()) return nullptr;
    Noise rng(seed);
    return AudioClip::fromSamples(name, it->second.make(rng), kSampleRate, 1);
}

std::shared_ptr<const AudioClip> SoundSynth::make(const std::string& name) {
    if (auto clip = generate(name, seedFor(name))) return clip;
    Debug::log("sound synth: no sound named " + name + "; using a short silence");
    return AudioClip::fromSamples(name, std::vector<float>(kSampleRate / 10, 0.0f), kSampleRate, 1);
}

std::shared_ptr<const AudioClip> SoundSynth::byName(const std::string& name) {
    if (!Engine::hasCurrent()) return make(name);
    return AudioSystem::install(Engine::current()).synthClips().get(name);
}

bool SoundSynth::knows(const std::string& name) { return recipes().count(name) > 0; }

bool SoundSynth::isLoop(const std::string& name) {
    auto it = recipes().find(name);
    return it != recipes().end() && it->second.loop;
}

const std::vector<std::string>& SoundSynth::names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> out;
        for (const auto& [name, recipe] : recipes()) out.push_back(name);
        return out;
    }();
    return n;
}

}  // namespace engine
