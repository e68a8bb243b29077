// grisk-sim: the game without window or sound, driven by a script.
//   grisk-sim [--data DIR] [--seed N] [--ads house] [SCRIPT]   (no SCRIPT: standard input)
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app/sim_driver.hpp"
#include "platform/data_dir.hpp"
#include "scenes/game.hpp"

namespace {

int usage(const std::string& problem) {
    std::cerr << "grisk-sim: " << problem << "\n"
              << "usage: grisk-sim [--data DIR] [--seed N] [--ads house] [SCRIPT]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    app::SimOptions options;
    options.game = scenes::gameDefinition();
    options.dataDir = platform::defaultDataDir();
    std::string scriptPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--data") {
            if (!value(v)) return usage("--data needs a directory");
            options.dataDir = v;
        } else if (a == "--seed") {
            if (!value(v)) return usage("--seed needs a number");
            char* end = nullptr;
            options.seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || *end) return usage("--seed needs a number, got '" + v + "'");
        } else if (a == "--ads") {
            if (!value(v) || v != "house") return usage("--ads takes only 'house'");
            options.houseAds = true;
        } else if (!a.empty() && a[0] == '-') {
            return usage("unknown option " + a);
        } else if (scriptPath.empty()) {
            scriptPath = a;
        } else {
            return usage("only one script");
        }
    }

    std::ifstream file;
    if (!scriptPath.empty()) {
        file.open(scriptPath);
        if (!file) {
            std::cerr << "grisk-sim: cannot open " << scriptPath << '\n';
            return 1;
        }
    }
    app::SimDriver driver(options, std::cout);
    return driver.run(scriptPath.empty() ? std::cin : file, std::cerr);
}
