#include "app/game_host.hpp"

#include <chrono>

#include "engine/anim/animation_system.hpp"
#include "app/house_ad_overlay.hpp"
#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gltf_model.hpp"
#include "engine/render/visibility_system.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/event_system.hpp"
#include "platform/analytics.hpp"
#include "platform/device_id.hpp"
#include "platform/device_vibration.hpp"
#include "platform/house_ad_network.hpp"
#include "platform/http_cloud_documents.hpp"
#include "platform/json_lines_analytics.hpp"
#include "platform/no_fill_ad_unit_network.hpp"
#include "platform/random_id.hpp"
#include "platform/scripted_ad_network.hpp"
#include "platform/sqlite_cloud_documents.hpp"
#include "platform/sqlite_preferences.hpp"

namespace app {

namespace {

constexpr std::chrono::milliseconds kSettleOnExit{3000};

// Logs to the data directory and lets an observer see each event as it is logged.
class ObservedAnalytics final : public platform::Analytics {
public:
    ObservedAnalytics(std::unique_ptr<platform::Analytics> inner, std::function<void(const std::string&)> observer)
        : inner_(std::move(inner)), observer_(std::move(observer)) {}
    void logEvent(const std::string& name) override {
        if (observer_) observer_(name);
        inner_->logEvent(name);
    }

private:
    std::unique_ptr<platform::Analytics> inner_;
    std::function<void(const std::string&)> observer_;
};

}  // namespace

GameHost::GameHost(GameHostOptions o) : game_(std::move(o.game)) {
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    std::unique_ptr<engine::Clock> clock = o.clock ? std::move(o.clock) : std::make_unique<engine::SteadyClock>();
    engine::Clock* c = clock.get();

    prefs_ = platform::SqlitePreferences::open(o.dataDir / "prefs.db");
    const std::string deviceId = platform::loadOrCreateDeviceId(o.dataDir);
    analytics_ = std::make_unique<ObservedAnalytics>(
        // A session id of its own for each run: the device id is personal data.
        std::make_unique<platform::JsonLinesAnalytics>(o.dataDir / "analytics.jsonl", platform::randomUuid(),
                                                       [c] { return c->wallClockMillis(); }),
        std::move(o.onEvent));
    // Without a leaderboard server the cloud documents live in the data directory.
    if (o.cloudUrl.empty()) {
        cloud_ = platform::SqliteCloudDocuments::open(o.dataDir / "cloud.db", deviceId);
    } else {
        platform::HttpCloudDocuments::Settings cloud;
        cloud.serverUrl = o.cloudUrl;
        cloud.dataDir = o.dataDir;
        cloud.deviceId = deviceId;
        cloud_ = platform::HttpCloudDocuments::open(std::move(cloud));
    }
    houseAds_ = std::make_unique<platform::HouseAdNetwork>();
    scriptedAds_ = std::make_unique<platform::ScriptedAdNetwork>();
    adUnitAds_ = std::make_unique<platform::NoFillAdUnitNetwork>();
    // Nothing here may keep what it is asked: a game of hours fires many thousand shots.
    platform::DeviceVibration::Observer vibrated;
    if (o.onVibrate) vibrated = std::move(o.onVibrate);
    vibration_ = std::make_unique<platform::DeviceVibration>(std::move(vibrated));
    platform::PlacementAdNetwork* ads = o.houseAds ? static_cast<platform::PlacementAdNetwork*>(houseAds_.get())
                                                   : scriptedAds_.get();
    if (o.onAdShow) ads->onShowRequested = [f = o.onAdShow](const std::string&) { f(); };

    auto& s = services_;
    s.preferences = prefs_.get();
    s.analytics = analytics_.get();
    s.placementAds = ads;
    s.adUnitAds = adUnitAds_.get();
    s.vibration = vibration_.get();
    s.deviceId = deviceId;
    s.cloudDocuments = cloud_.get();
    s.onDevice = false;

    engine_ = std::make_unique<engine::Engine>(std::move(clock), std::move(o.random));
    engine_->provide(&services_);
    if (o.houseAds) engine_->adoptSystem(std::make_unique<HouseAdOverlay>(*houseAds_));
    engine::TweenManager::install(*engine_);
    engine::AnimationSystem::install(*engine_);
    // The game hears with the camera it is seen through.
    auto& audio = engine::AudioSystem::install(*engine_, std::move(o.audio));
    audio.setListenerLocator([]() -> const engine::Transform* {
        const engine::Camera* camera = engine::Camera::main();
        return camera ? &camera->gameObject().transform() : nullptr;
    });
    audio.setWallTest(soundBehindAWall);
    engine::VisibilitySystem::install(*engine_);
    engine::PhysicsWorld::install(*engine_);
    engine::NavigationSystem::install(*engine_);
    events_ = &engine::EventSystem::install(*engine_);
    // The same keys press the same controls in the window and in the driver.
    events_->keyBindings = game_.controls.keys;
    if (game_.registerScenes) game_.registerScenes(*engine_);
}

bool GameHost::soundBehindAWall(const engine::Vec3& ears, const engine::Vec3& sound) {
    // The last metre is the sound's own body (a Grisk's box); closer than
    // that nothing stands between.
    constexpr float kOwnBody = 1.0f;
    const engine::Vec3 way = sound - ears;
    const float distance = glm::length(way);
    if (!(distance > 2 * kOwnBody)) return false;
    engine::RaycastHit hit;
    // Only the level's still geometry is a wall: not a moving body, not a trigger.
    return engine::Physics::raycast(ears, way / distance, hit, distance - kOwnBody, engine::kDefaultRaycastLayers,
                                    engine::QueryTriggers::Ignore) &&
           !hit.rigidbody;
}

void GameHost::makeDurable(std::chrono::milliseconds within) {
    if (auto* sqlite = dynamic_cast<platform::SqlitePreferences*>(prefs_.get())) sqlite->flushAndWait();
    if (auto* http = dynamic_cast<platform::HttpCloudDocuments*>(cloud_.get())) (void)http->waitUntilIdle(within);
}

void GameHost::dropCaches() {
    if (auto* models = engine_->findSystem<engine::ModelCache>()) models->clear();
    if (auto* audio = engine_->findSystem<engine::AudioSystem>()) audio->synthClips().clear();
}

GameHost::~GameHost() {
    // The engine first: its scene's components still reach the services while they go.
    engine_.reset();
    // A last update on its way (a shooter game that just ended) gets a moment
    // to arrive; past that it is aborted and waits on the device for the next run.
    if (auto* http = dynamic_cast<platform::HttpCloudDocuments*>(cloud_.get())) (void)http->waitUntilIdle(kSettleOnExit);
    cloud_.reset();
}

}  // namespace app
