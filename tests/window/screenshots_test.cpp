// The README's pictures, taken as a player would see them: the window's game
// played in-process on a clock stepped a sixtieth of a second a frame, driven
// to a moment of each mode and drawn as the window draws it, 1280x720 at the
// level auto quality starts the GPU at, with the brightness calibration at
// its default. Each picture must show the game, not an empty or
// single-colour frame. The pictures go to a folder of the test's own that is
// removed afterwards, or into GRISK_SCREENSHOT_DIR when it is set
// (scripts/screenshots sets it to docs/).

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "tests/window/hidden_gl_context.hpp"
#include "app/house_ad_overlay.hpp"
#include "app/window_game.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/host/driver_bot.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/gl_screenshot.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/event_system.hpp"
#include "game/fpkit/pilot.hpp"
#include "game/fpkit/player.hpp"
#include "game/shell/coins_manager.hpp"
#include "game/shell/user_prefs_manager.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_grisk.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/stalker/grisk.hpp"
#include "game/survival/survival_grisk_spawner.hpp"
#include "game/survival/survival_intro.hpp"
#include "game/survival/survival_player.hpp"
#include "scenes/game.hpp"
#include "scenes/game_content.hpp"
#include "tests/support/asset_check.hpp"
#include "tests/window/drawing_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using window_test::Picture;

constexpr int kW = 1280, kH = 720;
constexpr double kFrameSeconds = 1.0 / 60;

// What the tour checks of every picture.
struct Spread {
    size_t colours = 0;      // distinct colours
    double commonest = 0;    // the share of the pixels the commonest colour covers
};

Spread spreadOf(const Picture& p) {
    std::unordered_map<uint32_t, size_t> counts;
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        ++counts[(uint32_t{p.rgb[i]} << 16) | (uint32_t{p.rgb[i + 1]} << 8) | p.rgb[i + 2]];
    Spread s;
    s.colours = counts.size();
    size_t most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    s.commonest = p.rgb.empty() ? 1.0 : static_cast<double>(most) / static_cast<double>(p.rgb.size() / 3);
    return s;
}

// The mean luminance of a rectangle of the picture.
double meanLuminance(const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += p.luminance(x, y);
    return sum / ((x1 - x0) * (y1 - y0));
}

// How readable a dark picture is: its mean grey (of the sRGB picture, 0 to
// 1) and the share of its pixels at 0.05 or brighter. A picture a player can
// find the way in has at least kMinMeanGrey and kMinLitShare; below, a dark
// display shows black.
struct Darkness {
    double meanGrey = 0;
    double litShare = 0;
};
constexpr double kMinMeanGrey = 0.04, kMinLitShare = 0.25;

Darkness darknessOf(const Picture& p) {
    Darkness d;
    size_t lit = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const double g = p.luminance(x, y) / 255.0;
            d.meanGrey += g;
            if (g >= 0.05) ++lit;
        }
    const double n = static_cast<double>(p.width) * p.height;
    d.meanGrey /= n;
    d.litShare = static_cast<double>(lit) / n;
    return d;
}

class Tour : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& why = context();
        if (!why.empty()) GTEST_SKIP() << why;
        log_ = std::make_unique<testing_support::LogCapture>();
        const engine::gl::GlResult ready = renderer_.init(engine::gl::GlRenderer::kDefaultFont);
        ASSERT_TRUE(ready.ok()) << ready.error;
        EXPECT_EQ(ready.warning, "") << "the font";
        renderer_.setTextureFolder("textures");
        const std::string tag = std::to_string(::getpid());
        dataDir_ = fs::temp_directory_path() / ("grisk-tour-data-" + tag);
        fs::remove_all(dataDir_);
        if (const char* dir = std::getenv("GRISK_SCREENSHOT_DIR"); dir && *dir) {
            out_ = dir;
        } else {
            out_ = fs::temp_directory_path() / ("grisk-tour-" + tag);
            removeOut_ = true;
        }
        fs::create_directories(out_);
    }
    void TearDown() override {
        // Nothing the tour drew or played stood in for a missing asset.
        if (log_) {
            EXPECT_EQ(testing_support::standInLines(*log_), std::vector<std::string>{});
        }
        log_.reset();
        bot_.reset();
        game_.reset();
        fs::remove_all(dataDir_);
        if (removeOut_) fs::remove_all(out_);
    }

    // The game on a fresh install, in `scene`.
    app::WindowGame& start(int scene) {
        bot_.reset();
        game_.reset();
        auto clock = std::make_unique<engine::ManualClock>();
        clock_ = clock.get();
        game_ = std::make_unique<app::WindowGame>(scenes::gameDefinition(), dataDir_, std::string(), std::move(clock));
        game_->engine().screen().setSize(kW, kH);
        game_->engine().loadSceneNow(scene);
        frames(2);
        return *game_;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (bot_) bot_->beforeFrame(game_->engine(), game_->events());
            if (pilot_) {
                pilotResult_ = pilot_->step(game_->engine(), game_->events());
                if (!pilotResult_.isRunning()) pilot_.reset();
            }
            if (eachFrame_) eachFrame_();
            clock_->advance(kFrameSeconds);
            game_->frame();
        }
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // Plays until `done` holds, at most `limit` seconds of game time; whether it did.
    bool until(const std::function<bool()>& done, double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    // Runs one pilot operation to its end; what came of it.
    game::PilotResult fly(const std::function<void(game::Pilot&)>& begin, double limit = 60) {
        pilot_ = std::make_unique<game::Pilot>(game_->controls().look);
        begin(*pilot_);
        until([&] { return pilot_ == nullptr; }, limit);
        if (pilot_) {
            pilot_->release(game_->engine(), game_->events());
            pilot_.reset();
            return game::PilotResult::failed("not over in time");
        }
        return pilotResult_;
    }
    // A house ad covers the game for its few seconds; a picture waits it out.
    void waitOutAds() {
        ASSERT_TRUE(until([&] { return find(app::HouseAdOverlay::kOverlayName) == nullptr; }, 15));
    }

    // How many of `bodies` the main camera has on screen within `metres`.
    static int inView(const std::vector<engine::GameObject*>& bodies, float metres) {
        const engine::Camera* camera = engine::Camera::main();
        if (!camera) return 0;
        const engine::Vec3 eye = camera->transform().position();
        int n = 0;
        for (engine::GameObject* b : bodies) {
            if (glm::distance(b->transform().position(), eye) > metres) continue;
            for (const engine::Renderer* r : b->getComponentsInChildren<engine::Renderer>())
                if (r->isVisible()) {
                    ++n;
                    break;
                }
        }
        return n;
    }
    static std::vector<engine::GameObject*> livingShooterGrisks(engine::Scene& scene) {
        std::vector<engine::GameObject*> out;
        for (game::ShooterGrisk* g : scene.findObjectsOfType<game::ShooterGrisk>())
            if (!g->griskDied) out.push_back(&g->gameObject());
        return out;
    }

    engine::GameObject* find(const std::string& name, bool inactive = false) {
        return game_->engine().scene().find(name, inactive);
    }

    // The frame just played at the low quality level and the calibration
    // the player has (the default on a fresh install), read back; checked
    // readable in the dark, and its figures printed.
    Darkness checkReadable(const std::string& what) {
        game_->draw(renderer_, kW, kH, engine::Quality::Low);
        const Darkness d = darknessOf(window_test::readFramebuffer(kW, kH));
        std::cerr << what << " at low quality: mean grey " << d.meanGrey << ", " << d.litShare * 100
                  << "% of the pixels at 0.05 or brighter\n";
        EXPECT_GE(d.meanGrey, kMinMeanGrey) << what << " is too dark to play";
        EXPECT_GE(d.litShare, kMinLitShare) << what << " is mostly black";
        return d;
    }

    // Draws the frame just played at the level auto quality starts this GPU
    // at, saves it as NAME.png and reads the file back: the picture checked
    // is the one saved.
    // `maxCommonest`: the share of the picture one colour may cover (a screen
    // that is black by design may have more).
    Picture shoot(const std::string& name, double maxCommonest = 0.9) {
        game_->draw(renderer_, kW, kH, engine::qualityForRenderer(renderer_.gpuName()));
        const fs::path file = out_ / (name + ".png");
        std::string error;
        Picture p;
        if (!engine::gl::writeFramebufferPng(file, kW, kH, error)) {
            ADD_FAILURE() << error;
            return p;
        }
        int channels = 0;
        unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
        if (!data) {
            ADD_FAILURE() << "cannot read back " << file;
            return p;
        }
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
        stbi_image_free(data);
        EXPECT_EQ(p.width, kW) << name;
        EXPECT_EQ(p.height, kH) << name;
        const Spread s = spreadOf(p);
        EXPECT_GE(s.colours, 200u) << name << " is close to blank";
        EXPECT_LT(s.commonest, maxCommonest) << name << " is mostly one colour";
        return p;
    }

    // The program's one hidden window and context; empty when it is there, else why not.
    static const std::string& context() { return testing_support::hiddenGlContext(kW, kH); }

    std::unique_ptr<testing_support::LogCapture> log_;  // every line of the test, from before the renderer
    engine::gl::GlRenderer renderer_;
    std::unique_ptr<app::WindowGame> game_;
    engine::ManualClock* clock_ = nullptr;  // the game's
    std::unique_ptr<engine::DriverBot> bot_;
    std::unique_ptr<game::Pilot> pilot_;
    game::PilotResult pilotResult_;
    std::function<void()> eachFrame_;
    fs::path dataDir_, out_;
    bool removeOut_ = false;
};

TEST_F(Tour, TheMenuTheShopAndTheSettings) {
    // A player who has played a while: coins to spend and kills to show.
    start(0);
    game::CoinsManager::AddCoins(1840);
    game::UserPrefsManager::SetScore(164);
    game::UserPrefsManager::SetMaxWave(12);
    game_->engine().loadSceneNow(0);
    frames(2);
    waitOutAds();
    seconds(0.5);
    shoot("menu");

    ASSERT_TRUE(game_->tap("SettingsButton"));
    seconds(0.5);
    ASSERT_NE(find("SettingsPanel"), nullptr);
    shoot("settings");

    // The brightness calibration, as the window's first start shows it.
    ASSERT_TRUE(game_->tap("CalibrateButton"));
    seconds(0.5);
    ASSERT_NE(find("CalibrationPanel"), nullptr);
    // Black by design: the eye is judged against the display's darkest.
    shoot("calibration", 0.98);
    ASSERT_TRUE(game_->tap("CalibrationDoneButton"));
    seconds(0.2);

    game_->engine().loadSceneNow(0);
    frames(2);
    ASSERT_TRUE(game_->tap("ShopButton"));
    seconds(1);
    waitOutAds();
    EXPECT_EQ(game_->engine().scene().buildIndex(), 4);
    shoot("shop");
}

TEST_F(Tour, TheShooterAtTheFirstWaveAndAtTheTenthWithTheGrisksAtThePlayer) {
    for (int wave : {1, 10}) {
        start(3);
        game::GriskSpawner::get()->currentWave = wave;  // before the first wave spawns, 6 s in
        // The picture is of the crowd at the player, not of the death it brings.
        eachFrame_ = [] {
            if (auto* p = game::ShooterPlayer::get()) p->healthCount = std::max(p->healthCount, 80);
        };
        // Near enough to fill the view, not so near that one hides the rest.
        const float near = wave == 1 ? 12.0f : 8.0f;
        // Wave 1's few Grisks come from spawn points drawn at random: often
        // only one of them walks in from the side the camera faces.
        const int wanted = wave == 1 ? 1 : 4;
        engine::Scene& scene = game_->engine().scene();
        waitOutAds();  // one may come with the scene, before the wave
        // Where the Grisks walk in from is drawn at random, so the best moment
        // may not come in time: then the picture is of what there is, and says so.
        const bool framed = until([&] {
            const auto grisks = livingShooterGrisks(scene);
            return inView(grisks, near) >= wanted && inView(grisks, 2) == 0 &&
                   !find(app::HouseAdOverlay::kOverlayName);
        }, 60);
        if (!framed)
            std::cerr << "wave " << wave << ": " << livingShooterGrisks(scene).size() << " Grisks, "
                      << inView(livingShooterGrisks(scene), near) << " in view within " << near
                      << " m; taken as it is\n";
        if (wave == 1) checkReadable("the shooter's arena");
        shoot(wave == 1 ? "shooter" : "shooter_wave10");
        eachFrame_ = nullptr;
    }
}

TEST_F(Tour, SurvivalWithTheGriskClose) {
    start(2);
    auto* intro = game_->engine().scene().findObjectOfType<game::SurvivalIntro>();
    ASSERT_NE(intro, nullptr);
    intro->animationFinished();  // the opening flight, cut short
    frames(3);
    waitOutAds();
    checkReadable("survival after the opening");
    game::SurvivalPlayer* player = game::SurvivalPlayer::get();
    game::SurvivalGriskSpawner* spawner = game::SurvivalGriskSpawner::get();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(spawner, nullptr);
    game::Grisk* grisk = spawner->grisk.get();
    ASSERT_NE(grisk, nullptr);
    player->canBeDead = false;  // the picture is of the moment before

    // Up the yard, where the house and its porch lamp show through the fog.
    auto* controller = player->gameObject().getComponent<engine::CharacterController>();
    ASSERT_NE(controller, nullptr);
    controller->setEnabled(false);
    player->transform().setPosition({0, 1, -4});
    controller->setEnabled(true);
    frames(10);

    // Shown a few metres ahead, as the spawner shows it, and sent at the player.
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    engine::Vec3 ahead = camera->transform().forward();
    ahead.y = 0;
    const engine::Vec3 at = player->transform().position();
    const engine::Vec3 spot = at + glm::normalize(ahead) * 4.0f;
    grisk->setVisible(true);
    grisk->transform().setPosition({spot.x, -1, spot.z});
    grisk->transform().lookAt(at - engine::Vec3(0, 0.5f, 0));
    if (auto* agent = grisk->griskAgent.get()) agent->setDestination(at);
    frames(8);
    EXPECT_LT(player->getDistanceToGrisk(), 4.5f);
    EXPECT_EQ(inView({&grisk->gameObject()}, 5), 1) << "the Grisk is not on screen";
    shoot("survival");
}

TEST_F(Tour, TheStorysHouseInTheFlashlightsConeAndTheOtherWorld) {
    start(1);
    bot_ = scenes::gameDefinition().bots.at("story")();
    // The lamp breaks at the end of the opening; the house is dark until
    // the flashlight, but not too dark to find the way to it.
    ASSERT_TRUE(until([&] { return find("Lamp", true) == nullptr; }, 60));
    seconds(3);
    {
        engine::GameObject* light = find("PlayerFlashlight", true);
        ASSERT_FALSE(light && light->activeInHierarchy()) << "the flashlight came too soon to look at the dark";
    }
    checkReadable("the story after the lamp breaks");
    // The bot plays on and fetches the flashlight.
    ASSERT_TRUE(until([&] {
        engine::GameObject* light = find("PlayerFlashlight");
        return light && light->activeInHierarchy();
    }, 60));
    bot_->release(game_->engine(), game_->events());
    bot_.reset();
    seconds(1);
    waitOutAds();
    const Picture house = shoot("story");
    const double cone = meanLuminance(house, kW * 2 / 5, kH * 2 / 5, kW * 3 / 5, kH * 3 / 5);
    const double around = (meanLuminance(house, 0, 0, kW / 5, kH) + meanLuminance(house, kW * 4 / 5, 0, kW, kH)) / 2;
    EXPECT_GT(cone, around * 1.5 + 10) << "the cone's middle " << cone << ", the sides " << around;

    // The safe's screamer ends with the player waking in the other world.
    engine::GameObject* screamer = find("SafeScreamer", true);
    ASSERT_NE(screamer, nullptr);
    screamer->setActive(true);
    ASSERT_TRUE(until([&] { return game::Player::get() && game::Player::get()->safeScreamerPassed; }, 40));
    seconds(2);
    // Up to the paper on its stump, the one light of the forest.
    EXPECT_TRUE(fly([](game::Pilot& p) { p.walkTo("Paper"); }).isDone());
    EXPECT_TRUE(fly([](game::Pilot& p) { p.face("Paper"); }).isDone());
    // From the paper, the way on: the door back between the trees.
    EXPECT_TRUE(fly([](game::Pilot& p) { p.face("DoorBack"); }).isDone());
    EXPECT_NE(find("AnotherWorld"), nullptr);
    EXPECT_EQ(find("Environment"), nullptr) << "the house is still there";
    shoot("forest");
    // Hundreds of trees and the ground cover under them, instanced, within the budget at every level.
    for (const engine::Quality level : {engine::Quality::Low, engine::Quality::Medium, engine::Quality::High}) {
        game_->draw(renderer_, kW, kH, level);
        std::cerr << "the forest at " << engine::qualityName(level) << ": " << renderer_.stats().drawCalls
                  << " draw calls, " << renderer_.stats().triangles << " triangles\n";
        EXPECT_LE(renderer_.stats().drawCalls, 40) << engine::qualityName(level);
    }
}

}  // namespace
