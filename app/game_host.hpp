// What every program that runs the game sets up, in one place: the platform
// services over the user data directory (preferences, analytics, leaderboard
// documents, ads, device id, vibration) and an engine with all its systems and
// the game's scenes. The window program and the headless driver differ only in
// the options.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/host/game_definition.hpp"
#include "platform/services.hpp"

namespace platform {
class Preferences;
class Analytics;
class PlacementAdNetwork;
class HouseAdNetwork;
class ScriptedAdNetwork;
class NoFillAdUnitNetwork;
class DeviceVibration;
class CloudDocuments;
}  // namespace platform

namespace engine {
class EventSystem;
}  // namespace engine

namespace app {

struct GameHostOptions {
    engine::GameDefinition game;
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Clock> clock;         // null: the steady clock
    std::unique_ptr<engine::RandomSource> random; // null: seeded by the device
    std::unique_ptr<engine::AudioBackend> audio;  // null: silent
    // The shipped house-ad network; otherwise the scripted one, which reports
    // only what it is told.
    bool houseAds = true;
    // The leaderboard server; empty: the documents stay in the data directory.
    std::string cloudUrl;
    std::function<void(const std::string&)> onEvent;  // sees each analytics event as it is logged
    std::function<void(const std::vector<int64_t>& pattern, int repeat)> onVibrate;  // each pattern the device is asked to play
    std::function<void()> onAdShow;  // each request that reaches the ad network
};

class GameHost {
public:
    explicit GameHost(GameHostOptions options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    const engine::GameDefinition& game() const { return game_; }
    engine::Engine& engine() { return *engine_; }
    engine::EventSystem& events() { return *events_; }
    platform::Preferences& preferences() { return *prefs_; }
    platform::HouseAdNetwork& houseAds() { return *houseAds_; }
    platform::ScriptedAdNetwork& scriptedAds() { return *scriptedAds_; }

    // The audio's wall test: a ray from the ears to the sound through the
    // level's still geometry.
    static bool soundBehindAWall(const engine::Vec3& ears, const engine::Vec3& sound);
    // Before the system may stop the program unasked (a phone's app sent to
    // the background, or ended): the preferences committed to disk, and a
    // leaderboard update under way given up to `within` to be sent or kept on
    // the device. Safe from another thread than the game's.
    void makeDurable(std::chrono::milliseconds within);
    // Memory is short: the engine's models and sounds not in use go (they are
    // read or made again when next asked for). On the game's thread.
    void dropCaches();

private:
    engine::GameDefinition game_;
    platform::Services services_;
    std::unique_ptr<platform::Preferences> prefs_;
    std::unique_ptr<platform::Analytics> analytics_;
    std::unique_ptr<platform::CloudDocuments> cloud_;
    std::unique_ptr<platform::HouseAdNetwork> houseAds_;
    std::unique_ptr<platform::ScriptedAdNetwork> scriptedAds_;
    std::unique_ptr<platform::NoFillAdUnitNetwork> adUnitAds_;
    std::unique_ptr<platform::DeviceVibration> vibration_;
    std::unique_ptr<engine::Engine> engine_;
    engine::EventSystem* events_ = nullptr;
};

}  // namespace app
