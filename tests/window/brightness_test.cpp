// The brightness calibration as a player meets it in the window: opened on
// the first start, stepped with the mouse on its buttons, it makes the
// game's picture brighter, the stored choice keeps it so after a restart,
// and the next start opens on the menu.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/window_game.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/settings/brightness_calibration.hpp"
#include "game/shell/settings_prefs.hpp"
#include "scenes/game.hpp"
#include "scenes/game_content.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/window/drawing_fixture.hpp"

namespace {

using window_test::Picture;

class Calibration : public ::testing::Test {
protected:
    static constexpr int kW = 320, kH = 180;

    void SetUp() override {
        const std::string& why = testing_support::hiddenGlContext(kW, kH);
        if (!why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(renderer_.init(engine::gl::GlRenderer::kDefaultFont).ok());
        renderer_.setTextureFolder("textures");
    }
    void TearDown() override { game_.reset(); }

    // The window's game on the menu, on this test's data directory (kept between starts).
    app::WindowGame& start() {
        game_.reset();
        auto clock = std::make_unique<engine::ManualClock>();
        clock_ = clock.get();
        game_ = std::make_unique<app::WindowGame>(scenes::gameDefinition(), data_.path, std::string(), std::move(clock));
        game_->engine().screen().setSize(kW, kH);
        game_->engine().loadSceneNow(0);
        frames(3);
        return *game_;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock_->advance(1.0 / 60);
            game_->frame();
        }
    }
    // A mouse click on the element, as the window's input hands it on.
    void click(const std::string& name) {
        engine::Vec2 at;
        ASSERT_TRUE(game_->centreOf(name, at)) << name;
        game_->leftDown(at);
        frames(1);
        game_->leftUp(at);
        frames(2);
    }
    Picture draw() {
        game_->draw(renderer_, kW, kH, engine::Quality::Low);
        return window_test::readFramebuffer(kW, kH);
    }
    static double mean(const Picture& p) {
        double sum = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) sum += p.luminance(x, y);
        return sum / (p.width * p.height);
    }
    // The symbol's grey: the middle of its pupil.
    float symbolGrey() {
        const Picture p = draw();
        engine::GameObject* o = game_->engine().scene().find("CalibrationPanel/Symbol");
        EXPECT_NE(o, nullptr);
        if (!o) return 0;
        const engine::Vec2 c = o->getComponent<engine::RectTransform>()->screenRect().center();
        return p.luminance(static_cast<int>(c.x), static_cast<int>(c.y));
    }
    bool panelOpen() {
        engine::GameObject* o = game_->engine().scene().find("CalibrationPanel");
        return o && o->activeInHierarchy();
    }

    testing_support::TempDir data_;
    engine::gl::GlRenderer renderer_;
    std::unique_ptr<app::WindowGame> game_;
    engine::ManualClock* clock_ = nullptr;
};

TEST_F(Calibration, SteppedBrighterItBrightensThePictureAndIsKeptForTheNextStart) {
    start();
    const double asLit = mean(draw());
    // A first start: no choice stored, so the screen opens.
    ASSERT_TRUE(game::BrightnessCalibration::openOnFirstStart(game_->engine().scene()));
    frames(1);
    ASSERT_TRUE(panelOpen());
    const float neutralSymbol = symbolGrey();
    EXPECT_GT(neutralSymbol, 1.0f) << "the symbol is not drawn above black";
    EXPECT_LT(neutralSymbol, 25.0f) << "the symbol is not a dark grey";
    for (int i = 0; i < 6; ++i) click("BrighterButton");
    EXPECT_GT(symbolGrey(), neutralSymbol + 4) << "the symbol does not follow the calibration";
    click("CalibrationDoneButton");
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(game::SettingsPrefs::value(*game::SettingsPrefs::find("brightness")), 80);
    const double brighter = mean(draw());
    EXPECT_GT(brighter, asLit * 1.2 + 1) << "as lit " << asLit << ", calibrated brighter " << brighter;

    // The next start: the choice is kept, the screen stays shut, the picture as calibrated.
    start();
    EXPECT_FALSE(game::BrightnessCalibration::openOnFirstStart(game_->engine().scene()));
    frames(1);
    EXPECT_FALSE(panelOpen());
    EXPECT_NEAR(mean(draw()), brighter, 1.0);

    // From the settings screen it steps darker than the middle.
    click("SettingsButton");
    click("CalibrateButton");
    ASSERT_TRUE(panelOpen());
    for (int i = 0; i < 12; ++i) click("DarkerButton");
    click("CalibrationDoneButton");
    EXPECT_EQ(game::SettingsPrefs::value(*game::SettingsPrefs::find("brightness")), 20);
    EXPECT_EQ(game_->engine().scene().find("SettingsPanel/brightness/Value")->getComponent<engine::Text>()->text, "20%");
    click("SettingsBackButton");
    EXPECT_LT(mean(draw()), asLit) << "calibrated darker";
}

}  // namespace
