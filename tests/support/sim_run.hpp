// Runs the headless driver in-process on a fresh data directory and collects
// its output lines, with and without their "t=..." time prefix.
#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim_driver.hpp"
#include "scenes/game.hpp"
#include "tests/support/temp_dir.hpp"

namespace testing_support {

class SimRun {
public:
    explicit SimRun(const std::filesystem::path& dataDir, bool houseAds = false) {
        app::SimOptions o;
        o.game = scenes::gameDefinition();
        o.dataDir = dataDir;
        o.seed = 1;
        o.houseAds = houseAds;
        driver = std::make_unique<app::SimDriver>(o, out);
    }

    // Runs script lines; returns the exit code the program would give.
    int run(const std::string& script) {
        std::istringstream in(script);
        return driver->run(in, err);
    }

    // Output lines without their time prefix, from the start of the run.
    std::vector<std::string> facts() const {
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        std::string line;
        while (std::getline(in, line)) {
            const size_t space = line.find(' ');
            lines.push_back(line.rfind("t=", 0) == 0 && space != std::string::npos ? line.substr(space + 1) : line);
        }
        return lines;
    }

    // The facts that start with `prefix`, in order.
    std::vector<std::string> factsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& f : facts())
            if (f.rfind(prefix, 0) == 0) out.push_back(f);
        return out;
    }

    std::ostringstream out, err;
    std::unique_ptr<app::SimDriver> driver;
};

}  // namespace testing_support
