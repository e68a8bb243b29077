// What the sound tests hear a mix by, as a broadcast engineer would: BS.1770
// loudness (K-weighting and the two gates), short-term loudness, a phone
// speaker's high-pass, the decay of a sound, and steps in a signal (a note
// that starts or stops at full level: a click).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace loudness {

// A two-pole filter section (direct form I).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// BS.1770's two stages at any rate (the head's shelf, then the low cut),
// from the analogue prototypes the standard's 48 kHz numbers come from.
inline std::vector<Biquad> kWeighting(double rate) {
    std::vector<Biquad> f(2);
    {
        const double gain = 3.999843853973347, q = 0.7071752369554196, fc = 1681.974450955533;
        const double a = std::pow(10.0, gain / 40), w = 2 * std::numbers::pi * fc / rate;
        const double alpha = std::sin(w) / (2 * q), c = std::cos(w), s = 2 * std::sqrt(a) * alpha;
        const double a0 = (a + 1) - (a - 1) * c + s;
        f[0] = {a * ((a + 1) + (a - 1) * c + s) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
                a * ((a + 1) + (a - 1) * c - s) / a0, 2 * ((a - 1) - (a + 1) * c) / a0, ((a + 1) - (a - 1) * c - s) / a0};
    }
    {
        const double q = 0.5003270373238773, fc = 38.13547087602444;
        const double w = 2 * std::numbers::pi * fc / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        const double a0 = 1 + alpha;
        f[1] = {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    }
    return f;
}

// A fourth-order Butterworth high-pass (two sections), as a small speaker rolls off.
inline std::vector<Biquad> highPass(double rate, double hz) {
    std::vector<Biquad> f;
    for (double q : {0.5411961, 1.3065630}) {
        const double w = 2 * std::numbers::pi * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        const double a0 = 1 + alpha;
        f.push_back({(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0});
    }
    return f;
}

// Interleaved stereo (left, right) through the filters, each channel its own.
inline std::vector<float> filtered(const std::vector<float>& stereo, const std::vector<Biquad>& filters) {
    std::vector<float> out(stereo.size());
    for (size_t ch = 0; ch < 2; ++ch) {
        std::vector<Biquad> f = filters;
        for (size_t i = ch; i < stereo.size(); i += 2) {
            double v = stereo[i];
            for (Biquad& b : f) v = b(v);
            out[i] = static_cast<float>(v);
        }
    }
    return out;
}

inline double lufsOf(double meanSquare) { return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : -200; }

// The K-weighted mean square (both channels summed) of each 400 ms block,
// every 100 ms: what the gates and the short-term meter are built from.
struct Meter {
    double rate;
    std::vector<double> steps;   // step k covers [k * 0.1 s, (k + 1) * 0.1 s)
    std::vector<double> blocks;  // block k covers [k * 0.1 s, k * 0.1 s + 0.4 s)

    Meter(const std::vector<float>& stereo, double sampleRate) : rate(sampleRate) {
        const std::vector<float> k = filtered(stereo, kWeighting(rate));
        const size_t frames = k.size() / 2, step = static_cast<size_t>(rate / 10);
        for (size_t at = 0; at + step <= frames; at += step) {
            double sum = 0;
            for (size_t i = at; i < at + step; ++i) sum += double(k[2 * i]) * k[2 * i] + double(k[2 * i + 1]) * k[2 * i + 1];
            steps.push_back(sum / double(step));
        }
        for (size_t b = 0; b + 4 <= steps.size(); ++b)
            blocks.push_back((steps[b] + steps[b + 1] + steps[b + 2] + steps[b + 3]) / 4);
    }

    // Gated integrated loudness (LUFS) of the blocks starting in [from, to) seconds.
    double integrated(double from = 0, double to = 1e9) const {
        std::vector<double> kept;
        for (size_t b = 0; b < blocks.size(); ++b)
            if (double(b) / 10 >= from && double(b) / 10 < to && lufsOf(blocks[b]) > -70) kept.push_back(blocks[b]);
        if (kept.empty()) return -200;
        double mean = 0;
        for (double z : kept) mean += z / double(kept.size());
        const double relative = lufsOf(mean) - 10;
        double sum = 0;
        size_t n = 0;
        for (double z : kept)
            if (lufsOf(z) > relative) sum += z, ++n;
        return n ? lufsOf(sum / double(n)) : -200;
    }

    // Short-term loudness (3 s) ending at each 100 ms step from 3 s on: entry i ends at (i + 30) / 10 s.
    std::vector<double> shortTerm() const {
        std::vector<double> out;
        for (size_t end = 30; end <= steps.size(); ++end) {
            double sum = 0;
            for (size_t i = end - 30; i < end; ++i) sum += steps[i];
            out.push_back(lufsOf(sum / 30));
        }
        return out;
    }
};

// Level in dBFS of interleaved stereo frames [from, to).
inline double rmsDb(const std::vector<float>& stereo, size_t from, size_t to) {
    to = std::min(to, stereo.size() / 2);
    if (to <= from) return -200;
    double sum = 0;
    for (size_t i = 2 * from; i < 2 * to; ++i) sum += double(stereo[i]) * stereo[i];
    const double ms = sum / double(2 * (to - from));
    return ms > 0 ? 10 * std::log10(ms) : -200;
}

// One channel (0 left, 1 right) of interleaved stereo.
inline std::vector<float> channel(const std::vector<float>& stereo, size_t which) {
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + which];
    return out;
}

// Seconds from a sound's loudest 10 ms until it has fallen `drop` dB under
// it for good, in mono samples (the sound alone, after silence).
inline double decaySeconds(const std::vector<float>& mono, double rate, double drop = 40) {
    const size_t w = static_cast<size_t>(rate / 100);
    std::vector<double> env;
    for (size_t at = 0; at + w <= mono.size(); at += w) {
        double sum = 0;
        for (size_t i = at; i < at + w; ++i) sum += double(mono[i]) * mono[i];
        env.push_back(10 * std::log10(sum / double(w) + 1e-30));
    }
    if (env.empty()) return 0;
    const size_t peak = static_cast<size_t>(std::max_element(env.begin(), env.end()) - env.begin());
    size_t last = peak;
    for (size_t i = peak; i < env.size(); ++i)
        if (env[i] > env[peak] - drop) last = i;
    return double(last - peak + 1) / 100;
}

// Where a mono signal steps: a sample jump far larger than any within 25 ms
// either side (a tone switched on or off at full level), or a sound that
// rises from silence to near its full level within half a millisecond, or
// falls the same way into silence. Each step is reported once, by sample.
inline std::vector<size_t> steps(const std::vector<float>& s, double rate) {
    std::vector<size_t> found;
    if (s.size() < 4) return found;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    if (peak <= 0) return found;
    const size_t block = std::max<size_t>(1, static_cast<size_t>(rate / 2000));  // 0.5 ms
    // 25 ms either side: a saw's own reset comes round within that down to 40 Hz.
    const size_t around = static_cast<size_t>(rate / 40) / block;
    const size_t nBlocks = s.size() / block;
    std::vector<float> jump(nBlocks, 0), level(nBlocks, 0);
    for (size_t i = 1; i < nBlocks * block; ++i) {
        jump[i / block] = std::max(jump[i / block], std::abs(s[i] - s[i - 1]));
        level[i / block] = std::max(level[i / block], std::abs(s[i]));
    }
    auto maxOver = [&](const std::vector<float>& v, size_t lo, size_t hi) {
        float m = 0;
        for (size_t b = lo; b < std::min(hi, v.size()); ++b) m = std::max(m, v[b]);
        return m;
    };
    size_t lastFound = SIZE_MAX;
    auto report = [&](size_t b) {
        if (lastFound != SIZE_MAX && b <= lastFound + around) return;
        found.push_back(b * block);
        lastFound = b;
    };
    for (size_t b = 0; b < nBlocks; ++b) {
        // A jump: against the blocks 25 ms either side, leaving out this one and its neighbours.
        const float j = jump[b];
        if (j > 0.03f * peak) {
            const float before = maxOver(jump, b > around ? b - around : 0, b > 1 ? b - 1 : 0);
            const float after = maxOver(jump, b + 2, b + 2 + around);
            if (j > 4 * std::max(before, after)) report(b);
        }
        // Out of silence, or into it: 2 ms of near nothing beside a block at most of the next 25 ms' level.
        const float quiet = 0.01f * peak;
        if (level[b] > 0.05f * peak) {
            const bool silentBefore = b >= 4 && maxOver(level, b - 4, b) < quiet;
            const bool silentAfter = b + 5 <= nBlocks && maxOver(level, b + 1, b + 5) < quiet;
            if (silentBefore && level[b] > 0.5f * maxOver(level, b, b + around)) report(b);
            if (silentAfter && level[b] > 0.5f * maxOver(level, b > around ? b - around : 0, b + 1)) report(b);
        }
    }
    return found;
}

}  // namespace loudness
