// A gamepad in the window: SDL controller events, fed to the window's input
// handler as SDL would deliver them, play the shooter's first seconds and walk
// the menus with the D-pad and A.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/house_ad_overlay.hpp"
#include "app/window_game.hpp"
#include "app/window_input.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"
#include "scenes/game.hpp"

namespace {

namespace fs = std::filesystem;

class Gamepad : public ::testing::Test {
protected:
    ~Gamepad() override {
        input_.reset();
        game_.reset();
        fs::remove_all(dir_);
    }
    app::WindowGame& start(int scene) {
        input_.reset();
        game_.reset();
        fs::remove_all(dir_);
        game_ = std::make_unique<app::WindowGame>(scenes::gameDefinition(), dir_);
        game_->engine().screen().setSize(1280, 720);
        game_->engine().loadSceneNow(scene);
        input_ = std::make_unique<app::WindowInput>(nullptr, *game_, true);
        frames(3);
        return *game_;
    }
    // The window's game runs on the real clock: frames at about 60 a second.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            game_->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    void seconds(double s) { frames(static_cast<int>(s * 60)); }
    // Runs frames until `done` holds, at most `limit` seconds; whether it did.
    bool until(const std::function<bool()>& done, double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }

    void axis(SDL_GameControllerAxis a, float value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(a);
        e.caxis.value = static_cast<Sint16>(value * 32767.0f);
        EXPECT_TRUE(input_->handle(e));
    }
    void press(SDL_GameControllerButton b) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = static_cast<Uint8>(b);
        e.cbutton.state = SDL_PRESSED;
        EXPECT_TRUE(input_->handle(e));
        SDL_Event up = e;
        up.type = SDL_CONTROLLERBUTTONUP;
        up.cbutton.state = SDL_RELEASED;
        EXPECT_TRUE(input_->handle(up));
    }

    engine::GameObject* find(const std::string& name) { return game_->engine().scene().find(name); }
    std::string text(const std::string& name) {
        engine::GameObject* o = find(name);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // The rounds left in the magazine, the number before the slash.
    int rounds() { return std::stoi(text("BulletsCount")); }
    std::string focusedName() {
        engine::GameObject* f = game_->events().focused();
        return f ? f->name : "";
    }

    fs::path dir_ = fs::temp_directory_path() / ("grisk-gamepad-" + std::to_string(::getpid()));
    std::unique_ptr<app::WindowGame> game_;
    std::unique_ptr<app::WindowInput> input_;
};

TEST_F(Gamepad, PlaysTheShootersFirstSecondsMovingLookingFiringReloadingAndPausing) {
    start(3);
    // A house ad may cover the controls for its few seconds after the start;
    // the sticks and the trigger are for the game.
    ASSERT_TRUE(until([&] { return find(app::HouseAdOverlay::kOverlayName) == nullptr; }, 10.0));
    engine::GameObject* player = find("Player");
    engine::GameObject* camera = find("Camera");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(camera, nullptr);

    // A stick resting inside its dead zone leaves the player where they stand.
    const engine::Vec3 standing = player->transform().position();
    axis(SDL_CONTROLLER_AXIS_LEFTY, -0.15f);
    seconds(0.5);
    EXPECT_LT(glm::length(player->transform().position() - standing), 0.01f);

    axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    seconds(1.0);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    const engine::Vec3 walked = player->transform().position();
    EXPECT_GT(glm::length(walked - standing), 0.5f) << "the left stick pushed forward walks";
    seconds(0.3);
    EXPECT_LT(glm::length(player->transform().position() - walked), 0.3f) << "a centred stick stops";

    // The window runs on the real clock, so a slow machine turns less a frame:
    // held until the view has turned, within a limit.
    // A house ad that comes up meanwhile takes the drag (on a loaded machine
    // the real clock brings it sooner): then the stick is tried again after it.
    const engine::Vec3 facing = camera->transform().forward();
    bool turnedView = false;
    // An ad pauses the game, and the view turns on the game's steps.
    bool paused = false;
    for (int attempt = 0; attempt < 3 && !turnedView; ++attempt) {
        ASSERT_TRUE(until([&] { return find(app::HouseAdOverlay::kOverlayName) == nullptr; }, 10.0));
        paused = false;
        axis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
        turnedView = until(
            [&] {
                paused = paused || engine::Time::timeScale() <= 0 || find(app::HouseAdOverlay::kOverlayName);
                return glm::dot(facing, camera->transform().forward()) < 0.98f;
            },
            3.0);
        axis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
        frames(1);
        if (!turnedView && !paused) break;  // nothing to blame but the stick
    }
    engine::Vec2 lookCentre;
    const bool hasLook = game_->centreOf(game_->controls().look, lookCentre);
    engine::GameObject* under = hasLook ? game_->events().raycast(lookCentre) : nullptr;
    EXPECT_TRUE(turnedView) << "the right stick turns the view; under the look area's centre: "
                            << (under ? under->path() : std::string(hasLook ? "nothing" : "no look area"))
                            << (paused ? "; the game was paused" : "");
    frames(2);
    const engine::Vec3 turned = camera->transform().forward();
    seconds(0.3);
    EXPECT_GT(glm::dot(turned, camera->transform().forward()), 0.999f) << "a centred stick stops turning";

    ASSERT_TRUE(until([&] { return find(app::HouseAdOverlay::kOverlayName) == nullptr; }, 10.0));
    const int full = rounds();
    ASSERT_GT(full, 1) << text("BulletsCount");
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    ASSERT_TRUE(until([&] { return rounds() < full; }, 3.0)) << text("BulletsCount");
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    frames(2);
    const int left = rounds();
    seconds(0.5);
    EXPECT_EQ(rounds(), left) << "a released trigger stops firing";

    press(SDL_CONTROLLER_BUTTON_X);
    EXPECT_TRUE(until([&] { return rounds() == full; }, 5.0)) << "X reloads: " << text("BulletsCount");

    ASSERT_EQ(find("PausePanel"), nullptr);
    press(SDL_CONTROLLER_BUTTON_START);
    frames(3);
    EXPECT_NE(find("PausePanel"), nullptr);
    EXPECT_EQ(game_->engine().timeState().timeScale, 0);
}

TEST_F(Gamepad, TheDPadWalksTheMainMenuWithAVisibleFocusAndAStartsTheChosenMode) {
    start(0);
    EXPECT_EQ(focusedName(), "") << "no focus before the gamepad asks for one";
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    frames(1);
    ASSERT_NE(focusedName(), "");

    // The focused button is framed in the drawn UI, around its own rectangle.
    auto framed = [&] {
        const engine::Rect r = game_->events().focused()->getComponent<engine::RectTransform>()->screenRect();
        for (const auto& item : engine::buildUiDrawList(game_->events()).items) {
            const auto* q = std::get_if<engine::UiDrawList::Quad>(&item);
            if (q && q->pictureFile.empty() && q->rect.x < r.x && q->rect.y < r.y &&
                q->rect.x + q->rect.width > r.x + r.width && q->rect.y + q->rect.height > r.y + r.height &&
                q->rect.width < r.width * 1.5f)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(framed());

    // Down walks the column of modes one button at a time, top to bottom.
    std::string previous = focusedName();
    bool reached = focusedName() == "ShooterButton";
    for (int i = 0; i < 8 && !reached; ++i) {
        const float y = game_->events().focused()->getComponent<engine::RectTransform>()->screenRect().center().y;
        press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        frames(1);
        ASSERT_NE(focusedName(), previous) << "stuck on " << previous;
        EXPECT_GT(game_->events().focused()->getComponent<engine::RectTransform>()->screenRect().center().y, y);
        previous = focusedName();
        reached = previous == "ShooterButton";
    }
    ASSERT_TRUE(reached) << "ended on " << previous;
    EXPECT_TRUE(framed());

    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    frames(1);
    EXPECT_EQ(focusedName(), "SurvivalButton");
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    frames(1);
    ASSERT_EQ(focusedName(), "ShooterButton");

    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(until([&] { return game_->engine().scene().buildIndex() == 3; }, 3.0));
}

TEST_F(Gamepad, ThePausePanelKeepsTheFocusOffTheGameItCovers) {
    start(3);
    press(SDL_CONTROLLER_BUTTON_START);
    frames(3);
    ASSERT_NE(find("PausePanel"), nullptr);
    for (auto b : {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_UP,
                   SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}) {
        press(b);
        frames(1);
        const std::string f = focusedName();
        EXPECT_TRUE(f == "ContinueButton" || f == "MenuButton" || f == "PauseButton") << f;
    }
    // Continue, reached from the panel's menu button, closes the panel.
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    frames(1);
    while (focusedName() != "ContinueButton") {
        const std::string was = focusedName();
        press(SDL_CONTROLLER_BUTTON_DPAD_UP);
        frames(1);
        ASSERT_NE(focusedName(), was) << "Continue cannot be reached from " << was;
    }
    press(SDL_CONTROLLER_BUTTON_A);
    frames(3);
    EXPECT_EQ(find("PausePanel"), nullptr);
    EXPECT_EQ(game_->engine().timeState().timeScale, 1);
    EXPECT_EQ(focusedName(), "") << "the closed panel takes its focus with it";
}

}  // namespace
