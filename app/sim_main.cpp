// grisk-sim: the game without window or sound, driven by a script.
//   grisk-sim [--data DIR] [--content DIR] [--seed N] [--ads house] [--cloud URL] [--help] [SCRIPT]   (no SCRIPT: standard input)
// Exit codes: 0 done, 1 a bad script line or no such script, 2 bad arguments.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <iostream>
#include <span>
#include <string>

#include "app/options.hpp"
#include "app/sim_driver.hpp"
#include "engine/core/content.hpp"
#include "scenes/game.hpp"

namespace {

constexpr int kBadArguments = 2;

const app::Program kProgram{
    "grisk-sim",
    {app::Option::Data, app::Option::Content, app::Option::Seed, app::Option::Ads, app::Option::Cloud,
     app::Option::Size, app::Option::Help},
    "SCRIPT"};

}  // namespace

int main(int argc, char** argv) {
    const app::ParsedOptions parsed =
        app::parseOptions(kProgram, std::span<char* const>(argv + 1, argc > 0 ? static_cast<size_t>(argc - 1) : 0));
    if (!parsed.error.empty()) {
        std::cerr << "grisk-sim: " << parsed.error << '\n' << app::usageLine(kProgram) << '\n';
        return kBadArguments;
    }
    const app::ProgramOptions& o = parsed.options;
    if (o.help) {
        app::writeOptionHelp(kProgram, std::cout);
        std::cout << "commands, one a line (no SCRIPT: standard input):\n";
        app::SimDriver::writeHelp(std::cout);
        return 0;
    }

    std::ifstream file;
    const std::string scriptPath = o.operands.empty() ? "" : o.operands[0];
    if (!scriptPath.empty()) {
        // A directory opens as a stream that reads nothing, which would pass for an empty script.
        std::error_code ec;
        if (std::filesystem::is_directory(scriptPath, ec)) {
            std::cerr << "grisk-sim: cannot read " << scriptPath << ": it is a directory\n";
            return 1;
        }
        errno = 0;
        file.open(scriptPath);
        if (!file) {
            const int why = errno;
            std::cerr << "grisk-sim: cannot open " << scriptPath << ": "
                      << (why ? std::strerror(why) : "it cannot be read") << '\n';
            return 1;
        }
    }
    if (!o.contentDir.empty()) engine::Content::setRoot(o.contentDir);
    app::SimOptions sim{scenes::gameDefinition(), o.dataDir, o.seed, o.houseAds, o.cloudUrl};
    if (o.size) std::tie(sim.screenWidth, sim.screenHeight) = *o.size;
    app::SimDriver driver(sim, std::cout);
    return driver.run(scriptPath.empty() ? std::cin : file, std::cerr);
}
