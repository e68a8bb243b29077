// The headless driver: runs the game at a fixed 60 frames per second with no
// window and no sound device, driven by a script of one command a line, and
// prints what happens as lines "t=<real seconds> <fact>".
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_host.hpp"
#include "engine/core/engine.hpp"

namespace platform {
class ScriptedAdNetwork;
class HouseAdNetwork;
}  // namespace platform

namespace app {

struct SimOptions {
    engine::GameDefinition game;
    std::filesystem::path dataDir;
    uint64_t seed = 1;
    bool houseAds = false;
};


class SimDriver {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    SimDriver(const SimOptions& options, std::ostream& out);
    ~SimDriver();
    SimDriver(const SimDriver&) = delete;
    SimDriver& operator=(const SimDriver&) = delete;

    // Runs the script; returns the process exit code (0, or 1 on a bad line).
    int run(std::istream& script, std::ostream& err);
    // Runs one command; false with `error` set when the command is unknown or malformed.
    bool command(const std::string& line, std::string& error);
    void runFrames(int64_t n);

    engine::Engine& engine() { return host_->engine(); }
    platform::ScriptedAdNetwork* scriptedAds() { return &host_->scriptedAds(); }
    platform::HouseAdNetwork* houseAds() { return &host_->houseAds(); }

private:
    class Printer;
    bool runCommand(const std::string& line, std::string& error);
    void print(const std::string& fact);
    engine::GameObject* findActive(const std::string& name);
    bool pointerCommand(const std::string& verb, const std::vector<std::string>& args, std::string& error);
    bool printCommand(const std::vector<std::string>& args, std::string& error);

    std::ostream& out_;
    engine::ManualClock* clock_ = nullptr;
    std::unique_ptr<GameHost> host_;
    engine::Engine* engine_ = nullptr;
    engine::EventSystem* events_ = nullptr;
    bool sceneLoaded_ = false;
    std::unique_ptr<engine::DriverBot> bot_;
};

}  // namespace app
