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

#include "engine/core/engine.hpp"

namespace platform {
class Preferences;
class Analytics;
class ScriptedAdNetwork;
class HouseAdNetwork;
class RecordingVibration;
class NoFillAdUnitNetwork;
class SqliteCloudDocuments;
}  // namespace platform

namespace engine {
class EventSystem;
}

namespace app {

struct SimOptions {
    std::filesystem::path dataDir;
    uint64_t seed = 1;
    bool houseAds = false;
};

class DriverBot;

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

    engine::Engine& engine() { return *engine_; }
    platform::ScriptedAdNetwork* scriptedAds() { return scriptedAds_.get(); }
    platform::HouseAdNetwork* houseAds() { return houseAds_.get(); }

private:
    class Printer;
    bool runCommand(const std::string& line, std::string& error);
    void print(const std::string& fact);
    engine::GameObject* findActive(const std::string& name);
    bool pointerCommand(const std::string& verb, const std::vector<std::string>& args, std::string& error);
    bool printCommand(const std::vector<std::string>& args, std::string& error);

    std::ostream& out_;
    engine::ManualClock* clock_ = nullptr;
    std::unique_ptr<platform::Preferences> prefs_;
    std::unique_ptr<platform::Analytics> analytics_;
    std::unique_ptr<platform::ScriptedAdNetwork> scriptedAds_;
    std::unique_ptr<platform::HouseAdNetwork> houseAds_;
    std::unique_ptr<platform::NoFillAdUnitNetwork> adUnitAds_;
    std::unique_ptr<platform::RecordingVibration> vibration_;
    std::unique_ptr<platform::SqliteCloudDocuments> cloud_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::unique_ptr<engine::System>> systems_;
    engine::EventSystem* events_ = nullptr;
    bool sceneLoaded_ = false;
    std::unique_ptr<DriverBot> bot_;
};

}  // namespace app
