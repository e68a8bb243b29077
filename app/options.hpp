// The command-line options of the game's programs, grisk and grisk-sim: one
// table of every option, of which each program accepts its own list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace app {

enum class Option { Data, Content, Seed, Ads, Cloud, Fullscreen, Size, Screenshot, Scene, After, Verbose, Help };

struct ProgramOptions {
    std::filesystem::path dataDir;
    // The game's content folder; empty: found beside the program (engine::Content).
    std::filesystem::path contentDir;
    uint64_t seed = 1;
    bool houseAds = false;
    // The leaderboard server; empty: the embedded store in the data directory.
    std::string cloudUrl;
    bool fullscreen = false;
    // --size WxH: the window's size (the driver's screen); unset: as remembered, or the default.
    std::optional<std::pair<int, int>> size;
    std::optional<std::filesystem::path> screenshot;
    int scene = 0;
    double after = 1.0;
    // Debug lines on the terminal too, not only in the log file.
    bool verbose = false;
    bool help = false;
    // Words that are not options, in order (grisk-sim's script).
    std::vector<std::string> operands;
};

struct Program {
    std::string name;
    std::vector<Option> accepts;
    // How usage names the operand ("SCRIPT"); empty when the program takes none.
    std::string operand;
};

struct ParsedOptions {
    ProgramOptions options;
    // Empty when the arguments were good.
    std::string error;
};

// Reads argv[1..]; dataDir defaults to the platform's data directory. A
// --help stops the parse there, so "grisk --help --bad" still helps.
ParsedOptions parseOptions(const Program& program, std::span<char* const> args);

// "usage: NAME [--data DIR] ... [OPERAND]"
std::string usageLine(const Program& program);
// The usage line and one line per accepted option saying what it does.
void writeOptionHelp(const Program& program, std::ostream& out);

}  // namespace app
