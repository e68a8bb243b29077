/*
 * Turns a program's arguments into ProgramOptions and writes its usage and help, all from the one
 * table kOptions. parseOptions looks each flag up through findAccepted, works out the value and
 * hands it to the entry's apply function, which checks it and stores it in the options. A
 * non-empty string from apply is the problem to report, and the first one ends the parse.
 * usageLine and writeOptionHelp read the same rows, so an option's flag, value name and
 * description are written down once.
 */
#include "app/options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iomanip>

#include "platform/data_dir.hpp"
#include "platform/http_cloud_documents.hpp"

namespace app {

namespace {

// A scene number past this is a typo, not a scene.
constexpr int kMaxScene = 1000;
// An hour is more than any screenshot waits for; more is a typo.
constexpr double kMaxAfterSeconds = 3600;

// Stores the option's value; returns the problem, or empty when it was good.
using Apply = std::string (*)(ProgramOptions&, const std::string& value);

// One row of the table. The apply functions are lambdas without captures, since only those convert
// to the plain function pointer; what they change has to come in through the ProgramOptions
// argument.
struct OptionEntry {
    Option id;
    const char* flag;
    // Empty for an option that takes no value.
    const char* value;
    const char* what;
    Apply apply;
};

// The tail of a refusal, quoting the value when there was one: "--seed x" ends in "needs a number,
// got 'x'", a bare "--seed" just in "needs a number".
std::string got(const std::string& value) { return value.empty() ? "" : ", got '" + value + "'"; }

// Smaller than a phone's smallest screen or larger than any display is a typo.
constexpr int kMinSide = 240, kMaxSide = 16384;

// The array's size must match the number of rows: a larger one would leave rows whose flag is
// null, which findAccepted would then compare as a string.
const std::array<OptionEntry, 12> kOptions = {{
    {Option::Data, "--data", "DIR", "the user data directory (default $XDG_DATA_HOME/grisk, else ~/.local/share/grisk)",
     [](ProgramOptions& o, const std::string& v) -> std::string {
         if (v.empty()) return "--data needs a directory";
         o.dataDir = v;
         return "";
     }},
    {Option::Content, "--content", "DIR", "the game's content folder (default: found beside the program)",
     [](ProgramOptions& o, const std::string& v) -> std::string {
         if (v.empty()) return "--content needs a directory";
         o.contentDir = v;
         return "";
     }},
    {Option::Seed, "--seed", "N", "seed of the random source (default 1)",
     [](ProgramOptions& o, const std::string& v) -> std::string {
         // The target is unsigned, so from_chars refuses a minus sign; a number past 64 bits comes
         // back as an error code, and the end check refuses trailing characters, as in "12x".
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seed);
         if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return "--seed needs a number" + got(v);
         return "";
     }},
    {Option::Ads, "--ads", "house", "show the shipped house ads instead of the scripted network",
     [](ProgramOptions& o, const std::string& v) -> std::string {
         if (v != "house") return "--ads takes only 'house'" + got(v);
         o.houseAds = true;
         return "";
     }},
    {Option::Cloud, "--cloud", "URL", "the leaderboard server, http://HOST:PORT or https://... (default: none, kept on the device)",
     [](ProgramOptions& o, const std::string& v) -> std::string {
         if (v.empty()) return "--cloud needs a server URL";
         // Only a plain server address; not echoed, since a wrong one may hold a password.
         if (auto why = platform::HttpCloudDocuments::checkServerUrl(v)) return "--cloud URL " + *why;
         o.cloudUrl = v;
         return "";
     }},
    {Option::Fullscreen, "--fullscreen", "", "fill the screen",
     [](ProgramOptions& o, const std::string&) -> std::string {
         o.fullscreen = true;
         return "";
     }},
    {Option::Size, "--size", "WxH", "the window's size in pixels (grisk-sim: the screen it lays the UI out on, default 1920x1080)",
     [](ProgramOptions& o, const std::string& v) -> std::string {
         const size_t x = v.find('x');
         int w = 0, h = 0;
         const char* end = v.data() + v.size();
         // Both numbers must use up their part exactly. "1920x1080" splits at index 4 into 1920
         // and 1080; in "800x600x2" the second number stops at the second x, short of the end, and
         // is refused. The npos test comes first because the pointers after it are built from x.
         const bool good = x != std::string::npos &&
                           std::from_chars(v.data(), v.data() + x, w) == std::from_chars_result{v.data() + x, std::errc()} &&
                           std::from_chars(v.data() + x + 1, end, h) == std::from_chars_result{end, std::errc()};
         if (!good || w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
             return "--size needs WIDTHxHEIGHT, each " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                    got(v);
         o.size = std::make_pair(w, h);
         return "";
     }},
    {Option::Screenshot, "--screenshot", "FILE", "save a PNG of the window after --after seconds and exit",
     [](ProgramOptions& o, const std::string& v) -> std::string {
         if (v.empty()) return "--screenshot needs a file";
         o.screenshot = v;
         return "";
     }},
    {Option::Scene, "--scene", "N", "start in scene N (default 0)",
     [](ProgramOptions& o, const std::string& v) -> std::string {
         // Parsed into a local, so o.scene changes only once the range has been checked. The
         // starting -1 is itself out of range.
         int n = -1;
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
         if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < 0 || n > kMaxScene)
             return "--scene needs a scene number" + got(v);
         o.scene = n;
         return "";
     }},
    {Option::After, "--after", "S", "seconds before the screenshot (default 1)",
     [](ProgramOptions& o, const std::string& v) -> std::string {
         char* end = nullptr;
         const double s = std::strtod(v.c_str(), &end);
         // An empty string leaves end on the terminator just as a good number does, hence the
         // separate empty test. strtod also reads "inf" and "nan", which isfinite refuses.
         if (v.empty() || *end || !std::isfinite(s) || s < 0 || s > kMaxAfterSeconds)
             return "--after needs seconds" + got(v);
         o.after = s;
         return "";
     }},
    {Option::Verbose, "--verbose", "", "show the debug lines here too (they always go to grisk.log in the data directory)",
     [](ProgramOptions& o, const std::string&) -> std::string {
         o.verbose = true;
         return "";
     }},
    {Option::Help, "--help", "", "print this help and exit",
     [](ProgramOptions& o, const std::string&) -> std::string {
         o.help = true;
         return "";
     }},
}};

// An option that exists but is not in the program's list is treated like a misspelt one: null,
// which the caller reports as unknown. The pointer refers into the constant table and stays valid.
const OptionEntry* findAccepted(const Program& program, const std::string& flag) {
    for (const OptionEntry& entry : kOptions)
        if (flag == entry.flag && std::ranges::find(program.accepts, entry.id) != program.accepts.end()) return &entry;
    return nullptr;
}

}  // namespace

ParsedOptions parseOptions(const Program& program, std::span<char* const> args) {
    ParsedOptions parsed;
    ProgramOptions& o = parsed.options;
    o.dataDir = platform::defaultDataDir();
    for (size_t i = 0; i < args.size() && !o.help; ++i) {
        // A null argument reads as an empty word, which is no option and so goes down the operand
        // branches.
        const std::string word = args[i] ? args[i] : "";
        if (!word.empty() && word[0] == '-') {
            // --opt=value is the same as --opt value.
            const size_t eq = word.starts_with("--") ? word.find('=') : std::string::npos;
            // Without an equals sign eq is npos and substr returns the whole word.
            // "--size=800x600" gives eq 6, the flag "--size" and, below, the value "800x600".
            const std::string flag = word.substr(0, eq);
            const OptionEntry* entry = findAccepted(program, flag);
            if (!entry) return parsed.error = "unknown option " + flag, parsed;
            if (eq != std::string::npos && !*entry->value) return parsed.error = flag + " takes no value", parsed;
            // A missing value reads as empty, which each option refuses in its own words.
            std::string value;
            if (eq != std::string::npos) {
                value = word.substr(eq + 1);
            } else if (*entry->value && i + 1 < args.size() && args[i + 1]) {
                // The next word is taken even when it starts with a dash, so "--scene -1" reaches
                // the scene check and is refused there as a bad number. Moving i on keeps the loop
                // from reading the value again as an argument.
                value = args[++i];
            }
            if (std::string problem = entry->apply(o, value); !problem.empty()) return parsed.error = problem, parsed;
        } else if (program.operand.empty()) {
            return parsed.error = "unexpected argument '" + word + "'", parsed;
        } else if (!o.operands.empty()) {
            return parsed.error = "only one " + program.operand + ", got '" + o.operands[0] + "' and '" + word + "'",
                   parsed;
        } else {
            o.operands.push_back(word);
        }
    }
    return parsed;
}

// The outer loop follows program.accepts, not the table, so each program sets the order in which
// its options are shown.
std::string usageLine(const Program& program) {
    std::string line = "usage: " + program.name;
    for (Option id : program.accepts) {
        for (const OptionEntry& entry : kOptions) {
            if (entry.id != id) continue;
            line += std::string(" [") + entry.flag + (*entry.value ? std::string(" ") + entry.value : "") + "]";
        }
    }
    if (!program.operand.empty()) line += " [" + program.operand + "]";
    return line;
}

void writeOptionHelp(const Program& program, std::ostream& out) {
    out << usageLine(program) << '\n';
    for (Option id : program.accepts) {
        for (const OptionEntry& entry : kOptions) {
            if (entry.id != id) continue;
            const std::string flag = std::string(entry.flag) + (*entry.value ? std::string(" ") + entry.value : "");
            // setw only pads. The longest entry, "--screenshot FILE", has 17 characters; one of 20
            // or more would run straight into its description.
            out << "  " << std::left << std::setw(20) << flag << entry.what << '\n';
        }
    }
}

}  // namespace app
