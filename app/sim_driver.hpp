// The headless driver: runs the game at a fixed 60 frames per second with no
// window and no sound device, driven by a script of one command a line, and
// prints what happens as lines "t=<real seconds> <fact>".
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/frame_time_histogram.hpp"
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
    std::string cloudUrl = {};  // the leaderboard server; empty: the embedded store
    // The screen the UI is laid out on, as a window of that size would lay it out.
    int screenWidth = kDefaultScreenWidth, screenHeight = kDefaultScreenHeight;
    static constexpr int kDefaultScreenWidth = 1920, kDefaultScreenHeight = 1080;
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

    // Every command's usage and what it does, one a line, from the table the
    // script is read with (the script's `help` and grisk-sim --help).
    static void writeHelp(std::ostream& out);

    engine::Engine& engine() { return host_->engine(); }
    platform::ScriptedAdNetwork* scriptedAds() { return &host_->scriptedAds(); }
    platform::HouseAdNetwork* houseAds() { return &host_->houseAds(); }

private:
    struct Command;
    struct Args;
    static const std::vector<Command>& commands();

    bool runCommand(const std::string& line, std::string& error);
    void print(const std::string& fact);
    engine::GameObject* findActive(const std::string& name);
    std::unique_ptr<engine::DriverBot> makeBot(const std::string& name);

    // The commands' handlers: arguments already checked against the table;
    // false with `error` set for what only the handler can judge.
    bool wait(const Args& a, std::string& error);
    bool frames(const Args& a, std::string& error);
    bool tap(const Args& a, std::string& error);
    bool down(const Args& a, std::string& error);
    bool up(const Args& a, std::string& error);
    bool drag(const Args& a, std::string& error);
    bool joystick(const Args& a, std::string& error);
    bool key(const Args& a, std::string& error);
    bool select(const Args& a, std::string& error);
    bool type(const Args& a, std::string& error);
    bool ad(const Args& a, std::string& error);
    bool setPref(const Args& a, std::string& error);
    bool openSettings(const Args& a, std::string& error);
    bool setSetting(const Args& a, std::string& error);
    bool printGains(const Args& a, std::string& error);
    bool load(const Args& a, std::string& error);
    bool bot(const Args& a, std::string& error);
    bool walkTo(const Args& a, std::string& error);
    bool face(const Args& a, std::string& error);
    bool griskIn(const Args& a, std::string& error);
    bool printFlag(const Args& a, std::string& error);
    // Steps the pilot before each frame until it is done or failed, and prints the one line of how it went.
    bool drive(engine::DriverPilot& pilot, double seconds, const std::string& what, const std::string& success);
    bool help(const Args& a, std::string& error);
    bool printText(const Args& a, std::string& error);
    bool printActive(const Args& a, std::string& error);
    bool printRect(const Args& a, std::string& error);
    bool printPref(const Args& a, std::string& error);
    bool printVisible(const Args& a, std::string& error);
    bool printPosition(const Args& a, std::string& error);
    bool printTimescale(const Args& a, std::string& error);
    bool printScene(const Args& a, std::string& error);
    bool printObjects(const Args& a, std::string& error);
    bool printFrametimes(const Args& a, std::string& error);
    // The centre of the active UI element NAME, or nothing (with an error line).
    std::optional<engine::Vec2> uiCentre(const std::string& name);

    std::ostream& out_;
    engine::ManualClock* clock_ = nullptr;
    std::unique_ptr<GameHost> host_;
    engine::Engine* engine_ = nullptr;
    engine::EventSystem* events_ = nullptr;
    std::unique_ptr<engine::DriverBot> bot_;
    // CPU time of the frames since the last `print frametimes`.
    FrameTimeHistogram frameTimes_;
};

}  // namespace app
