#include "server/validation.hpp"

#include <nlohmann/json.hpp>
#include <utf8proc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "game/shell/country_table.hpp"

namespace server {
namespace {

using Json = nlohmann::json;

// Nicknames are counted in characters (code points after NFC), so a name
// typed with combining accents counts the same as its composed form.
constexpr size_t kMinNickChars = 4;
constexpr size_t kMaxNickChars = 16;
constexpr size_t kMaxDeviceIdBytes = 128;
constexpr int64_t kMaxStoredNumber = 2147483647;  // results are 32-bit on the device

Refusal refused(std::string reason) { return Refusal{400, std::move(reason)}; }

// Characters that could hide, reorder or break a name on another player's
// screen: controls, format characters (which hold the bidi overrides and
// zero-width joiners), line breaks, and anything unassigned or private.
bool isForbiddenInName(utf8proc_int32_t c) {
    switch (utf8proc_category(c)) {
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            return true;
        default:
            return false;
    }
}

bool isSpace(utf8proc_int32_t c) { return utf8proc_category(c) == UTF8PROC_CATEGORY_ZS; }

// Letters and symbols that draw nothing: a name of them looks empty.
bool isBlank(utf8proc_int32_t c) {
    switch (c) {
        case 0x115F:  // Hangul choseong filler
        case 0x1160:  // Hangul jungseong filler
        case 0x3164:  // Hangul filler
        case 0xFFA0:  // halfwidth Hangul filler
        case 0x2800:  // braille pattern blank
        case 0x17B4:  // Khmer vowel inherent aq
        case 0x17B5:  // Khmer vowel inherent aa
        case 0x180E:  // Mongolian vowel separator
        case 0x1D159:  // musical symbol null notehead
        case 0xFFFC:  // object replacement character
            return true;
        default:
            return false;
    }
}

bool isMark(utf8proc_int32_t c) {
    const auto k = utf8proc_category(c);
    return k == UTF8PROC_CATEGORY_MN || k == UTF8PROC_CATEGORY_MC || k == UTF8PROC_CATEGORY_ME;
}

// Real scripts put two or three marks on a letter once it is composed;
// more is a name drawn over its neighbours.
constexpr int kMaxMarksPerCharacter = 3;

// A JSON number that is a whole number in 0..2^31-1 (12.0 is 12).
std::optional<int32_t> storedNumber(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(kMaxStoredNumber)) return std::nullopt;
        return static_cast<int32_t>(n);
    }
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n < 0 || n > kMaxStoredNumber) return std::nullopt;
        return static_cast<int32_t>(n);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > static_cast<double>(kMaxStoredNumber)) {
            return std::nullopt;
        }
        return static_cast<int32_t>(d);
    }
    return std::nullopt;
}

bool isCountryName(const std::string& name) {
    for (const auto& row : game::countryTable()) {
        if (name == row.name) return true;
    }
    return false;
}

std::optional<Json> parseObject(std::string_view body) {
    if (body.empty()) return std::nullopt;
    Json j = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

}  // namespace

bool isDeviceId(std::string_view id) {
    if (id.empty() || id.size() > kMaxDeviceIdBytes) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::variant<std::string, Refusal> normaliseNickname(std::string_view nick) {
    // Longer input cannot become a 16-character name; it is not worth normalising.
    if (nick.empty() || nick.size() > kMaxNickChars * 4 * 4) return refused("nick must be 4 to 16 characters");
    utf8proc_uint8_t* out = nullptr;
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(nick.data()), static_cast<utf8proc_ssize_t>(nick.size()),
                     &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (n < 0) return refused("nick is not valid UTF-8");
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
    const std::string normal(reinterpret_cast<const char*>(out), static_cast<size_t>(n));

    size_t chars = 0;
    size_t visible = 0;
    int marksInARow = 0;
    utf8proc_int32_t first = 0;
    utf8proc_int32_t last = 0;
    for (utf8proc_ssize_t at = 0; at < n;) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t step = utf8proc_iterate(out + at, n - at, &c);
        if (step <= 0) return refused("nick is not valid UTF-8");
        if (isForbiddenInName(c)) return refused("nick holds a control or format character");
        if (isBlank(c)) return refused("nick holds a blank character");
        if (isMark(c)) {
            if (++marksInARow > kMaxMarksPerCharacter) return refused("nick holds too many marks on one character");
        } else {
            marksInARow = 0;
            if (!isSpace(c)) ++visible;
        }
        if (chars == 0) first = c;
        last = c;
        ++chars;
        at += step;
    }
    if (chars < kMinNickChars || chars > kMaxNickChars) return refused("nick must be 4 to 16 characters");
    if (isSpace(first) || isSpace(last)) return refused("nick starts or ends with a space");
    if (visible < kMinNickChars) return refused("nick needs at least 4 visible characters");
    return normal;
}

std::variant<Patch, Refusal> parsePatch(std::string_view body) {
    if (body.size() > kMaxBodyBytes) return Refusal{413, "body too large"};
    const auto json = parseObject(body);
    if (!json) return refused("body is not a JSON object");
    if (json->empty()) return refused("no fields to update");

    Patch patch;
    for (const auto& [key, value] : json->items()) {
        if (key == "nick") {
            if (!value.is_string()) return refused("nick must be a string");
            auto nick = normaliseNickname(value.get_ref<const std::string&>());
            if (auto* r = std::get_if<Refusal>(&nick)) return *r;
            patch.nick = std::get<std::string>(std::move(nick));
        } else if (key == "country") {
            if (!value.is_string()) return refused("country must be a string");
            if (!isCountryName(value.get_ref<const std::string&>())) return refused("country is not in the table");
            patch.country = value.get<std::string>();
        } else if (key == "score" || key == "maxWave") {
            const auto n = storedNumber(value);
            if (!n) return refused(key + " must be a whole number from 0 to 2147483647");
            (key == "score" ? patch.score : patch.maxWave) = *n;
        } else {
            return refused("unknown field");
        }
    }
    return patch;
}

std::variant<std::string, Refusal> parseRegistration(std::string_view body) {
    if (body.size() > kMaxBodyBytes) return Refusal{413, "body too large"};
    const auto json = parseObject(body);
    if (!json) return refused("body is not a JSON object");
    if (json->size() != 1 || !json->contains("id")) return refused("body must be {\"id\": ...}");
    const Json& id = (*json)["id"];
    if (!id.is_string() || !isDeviceId(id.get_ref<const std::string&>())) {
        return refused("id must be 1 to 128 letters, digits or '-'");
    }
    return id.get<std::string>();
}

int64_t killsToReach(int64_t wave) {
    if (wave <= 1) return 0;
    const int64_t before = wave - 1;
    return before * before + 9 * before;
}

std::optional<Refusal> checkAgainstStored(const Document& stored, const Patch& patch, const Timeline& time,
                                          const PlayBounds& bounds) {
    // Results are totals and bests: a lower value is a stale or forged report.
    if (patch.score && stored.score && *patch.score < *stored.score) return refused("score cannot go down");
    if (patch.maxWave && stored.maxWave && *patch.maxWave < *stored.maxWave) return refused("maxWave cannot go down");
    const Document after = merged(stored, patch);
    if (patch.maxWave && killsToReach(*after.maxWave) > after.score.value_or(0)) {
        return refused("maxWave is more than the score allows");
    }

    // A clock that stepped back gives no time, never negative time.
    const auto secondsSince = [&](int64_t ms) { return static_cast<double>(std::max<int64_t>(0, time.nowMs - ms)) / 1000; };
    const double sinceRegistration = secondsSince(time.registeredMs);
    const std::optional<double> sinceLastUpdate =
        time.lastUpdateMs ? std::optional<double>(secondsSince(*time.lastUpdateMs)) : std::nullopt;
    if (patch.score && bounds.killsPerSecond > 0) {
        const double kills = *after.score;
        const double gained = kills - stored.score.value_or(0);
        if (kills > bounds.headStartKills + bounds.killsPerSecond * sinceRegistration ||
            (sinceLastUpdate && gained > bounds.killsPerSecond * *sinceLastUpdate)) {
            return refused("score grows faster than play allows");
        }
    }
    if (patch.maxWave) {
        // Wave 1 is where every game starts; each wave after it takes time.
        const double waves = *after.maxWave - 1;
        const double gained = *after.maxWave - std::max<int32_t>(1, stored.maxWave.value_or(1));
        if ((waves - bounds.headStartWaves) * bounds.secondsPerWave > sinceRegistration ||
            (sinceLastUpdate && gained * bounds.secondsPerWave > *sinceLastUpdate)) {
            return refused("maxWave grows faster than play allows");
        }
    }
    return std::nullopt;
}

Document merged(const Document& stored, const Patch& patch) {
    Document d = stored;
    if (patch.nick) d.nick = patch.nick;
    if (patch.country) d.country = patch.country;
    if (patch.score) d.score = patch.score;
    if (patch.maxWave) d.maxWave = patch.maxWave;
    return d;
}

}  // namespace server
