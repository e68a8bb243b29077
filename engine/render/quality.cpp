#include "engine/render/quality.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// The number after `prefix` in `s` ("adreno (tm) 640" → 640), or -1.
int numberAfter(const std::string& s, std::string_view prefix) {
    size_t at = s.find(prefix);
    if (at == std::string::npos) return -1;
    at += prefix.size();
    while (at < s.size() && !std::isdigit(static_cast<unsigned char>(s[at]))) {
        if (std::isalpha(static_cast<unsigned char>(s[at]))) return -1;
        ++at;
    }
    int n = 0, digits = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && digits < 6) {
        n = n * 10 + (s[at++] - '0');
        ++digits;
    }
    return digits ? n : -1;
}

}  // namespace

QualityLevel qualityLevel(Quality q) {
    switch (q) {
        case Quality::Low: return {0, 0.7f, false, 0};
        case Quality::Medium: return {512, 0.85f, true, 0.3f};
        case Quality::High: return {1024, 1.0f, true, 0.35f};
    }
    return {512, 0.85f, true, 0.3f};
}

const char* qualityName(Quality q) {
    switch (q) {
        case Quality::Low: return "low";
        case Quality::Medium: return "medium";
        case Quality::High: return "high";
    }
    return "medium";
}

Quality qualityForRenderer(std::string_view renderer) {
    std::string r = lower(renderer);
    // "Adreno (TM) 640": the mark stands between the name and its number.
    for (size_t at; (at = r.find("(tm)")) != std::string::npos;) r.erase(at, 4);
    if (r.empty()) return Quality::Medium;
    // Drawn by the CPU: every pixel costs.
    if (has(r, "llvmpipe") || has(r, "softpipe") || has(r, "swiftshader") || has(r, "software")) return Quality::Low;
    if (const int adreno = numberAfter(r, "adreno"); adreno >= 0) {
        if (adreno < 500) return Quality::Low;
        return adreno < 600 ? Quality::Medium : Quality::High;
    }
    if (has(r, "mali")) {
        // Utgard (Mali-400, -450) and Midgard (T6xx to T8xx) are old. Among the
        // G-series the tens say the tier (G31, G52 small; G68, G78 large), also
        // in the three-digit names (G310 small, G710 large).
        if (has(r, "mali-4") || has(r, "mali-t")) return Quality::Low;
        int g = numberAfter(r, "mali-g");
        if (g >= 100) g /= 10;
        if (g >= 0) return g >= 60 ? Quality::High : Quality::Medium;
        return Quality::Medium;
    }
    if (has(r, "powervr")) return has(r, "sgx") ? Quality::Low : Quality::Medium;
    if (has(r, "videocore")) return Quality::Low;
    // Desktop and newer phone GPUs (NVIDIA, AMD, Intel, Apple, Xclipse).
    return Quality::High;
}

bool AutoQuality::frame(double milliseconds, int frameCap) {
    if (!std::isfinite(milliseconds) || milliseconds < 0) return false;
    times_.push_back(milliseconds);
    if (times_.size() < static_cast<size_t>(kWindow)) return false;
    std::nth_element(times_.begin(), times_.begin() + kWindow / 2, times_.end());
    const double median = times_[kWindow / 2];
    times_.clear();
    const double budget = 1000.0 / std::max(frameCap, 1);
    if (median <= budget * kSlack || level_ == Quality::Low) return false;
    level_ = static_cast<Quality>(static_cast<int>(level_) - 1);
    return true;
}

}  // namespace engine
