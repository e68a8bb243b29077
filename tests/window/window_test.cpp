// The game in its window, as a player sees and works it: grisk started on a
// virtual display saves screenshots of the menu and the shooter that must show
// the game with legible labels; the mouse and keys reach the game's controls;
// and the renderer draws colour, light, fog, grain and instanced waves right.

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <algorithm>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/sim_driver.hpp"
#include "tests/window/drawing_fixture.hpp"
#include "scenes/game.hpp"
#include "app/window_game.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/film_grain.hpp"
#include "engine/render/gl/gl_font.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/visibility_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/survival/survival_intro.hpp"

namespace {

namespace fs = std::filesystem;
using window_test::Drawing;
using window_test::Picture;

class WindowProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("grisk-window-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs grisk and returns its exit code; its output goes to `log`.
    int run(const std::string& args, std::string& log) {
        const fs::path out = dir_ / "out.txt";
        // Under AddressSanitizer the GL driver and D-Bus leave allocations behind
        // that no suppression can name once the driver is unloaded; the game's
        // own code is leak-checked in this process by WindowControls.
        const std::string cmd = std::string("LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ") +
                                GRISK_WINDOW_PATH + " --data '" +
                                (dir_ / "data").string() + "' " + args + " > '" + out.string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::FILE* f = std::fopen(out.string().c_str(), "r");
        log.clear();
        if (f) {
            char buf[512];
            while (std::fgets(buf, sizeof buf, f)) log += buf;
            std::fclose(f);
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Picture screenshot(int scene, double after) {
        const fs::path file = dir_ / ("scene" + std::to_string(scene) + ".png");
        std::string log;
        const int code = run("--screenshot '" + file.string() + "' --scene " + std::to_string(scene) +
                                 " --after " + std::to_string(after),
                             log);
        EXPECT_EQ(code, 0) << log;
        Picture p;
        int channels = 0;
        unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 3);
        if (!data) {
            ADD_FAILURE() << "no picture at " << file << ": " << log;
            return p;
        }
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
        stbi_image_free(data);
        return p;
    }

    // Where an element of a scene lies on a screen of that size, laid out by
    // the headless game.
    engine::Rect layoutOf(int scene, const std::string& name, int width, int height) {
        std::ostringstream out, err;
        engine::Rect r;
        {
            app::SimDriver sim({scenes::gameDefinition(), dir_ / "layout", 1, false}, out);
            sim.engine().screen().setSize(width, height);
            std::istringstream script("load " + std::to_string(scene) + "\nframes 2\n");
            sim.run(script, err);
            engine::GameObject* o = sim.engine().scene().find(name);
            if (auto* rt = o ? o->getComponent<engine::RectTransform>() : nullptr) r = rt->screenRect();
        }
        return r;
    }

    fs::path dir_;
};

TEST_F(WindowProgram, MenuShowsItsButtonsWithLegibleLabels) {
    const Picture menu = screenshot(0, 0.5);
    ASSERT_EQ(menu.width, 1280);
    ASSERT_EQ(menu.height, 720);
    EXPECT_GT(menu.variance(0, 0, menu.width, menu.height), 50.0f) << "the menu is a blank picture";

    const engine::Rect story = layoutOf(0, "StoryButton", menu.width, menu.height);
    ASSERT_GT(story.width, 20.0f);
    // The button's face: a band near its top edge, where the label does not reach.
    const int x0 = static_cast<int>(story.x) + 4, x1 = static_cast<int>(story.x + story.width) - 4;
    const int y0 = static_cast<int>(story.y), y1 = static_cast<int>(story.y + story.height);
    const float face = menu.luminance((x0 + x1) / 2, y0 + 4);
    EXPECT_GT(face, menu.luminance(static_cast<int>(story.x) - 20, y0 + 4) + 5.0f)
        << "the button is not drawn over the background";
    // The label: bright strokes in the middle of the button, well above its face.
    int bright = 0;
    for (int y = y0 + (y1 - y0) / 4; y < y1 - (y1 - y0) / 4; ++y)
        for (int x = x0; x < x1; ++x) bright += menu.luminance(x, y) > face + 80.0f ? 1 : 0;
    EXPECT_GT(bright, 200) << "the STORY label is not drawn";
    // Text is centred: no strokes in the button's outer quarters.
    int outer = 0;
    for (int y = y0 + 4; y < y1 - 4; ++y)
        for (int x = x0; x < x0 + (x1 - x0) / 4; ++x) outer += menu.luminance(x, y) > face + 80.0f ? 1 : 0;
    EXPECT_EQ(outer, 0) << "the STORY label is not centred on its button";
}

TEST_F(WindowProgram, ShooterShowsTheLevelUnderItsHud) {
    const Picture shooter = screenshot(3, 1.0);
    ASSERT_EQ(shooter.width, 1280);
    ASSERT_EQ(shooter.height, 720);
    // The band around the horizon, between the HUD's rows: walls, floor and fog.
    EXPECT_GT(shooter.variance(300, 200, 900, 460), 2.0f) << "no level is drawn";
    // The floor in front of the player is lit: the bottom of the view is not the clear colour.
    float floor = 0;
    for (int x = 400; x < 800; ++x) floor += shooter.luminance(x, 450);
    float sky = 0;
    for (int x = 400; x < 800; ++x) sky += shooter.luminance(x, 150);
    EXPECT_GT(floor, sky) << "the floor is no brighter than the dark above the level";
}

TEST_F(WindowProgram, TheTerminalShowsOnlyWarningsAndDebugLinesGoToTheLogFile) {
    // The shooter's navmesh build writes debug lines, the missing sound card a warning.
    const std::string shot = "--scene 3 --after 0.2 --screenshot '" + (dir_ / "shot.png").string() + "'";
    std::string quiet, verbose;
    ASSERT_EQ(run(shot, quiet), 0) << quiet;
    EXPECT_EQ(quiet.find("debug: "), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("ALSA lib"), std::string::npos) << quiet;
    std::ifstream in(dir_ / "data" / "grisk.log");
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("debug: navmesh: scene 3"), std::string::npos) << logged;

    ASSERT_EQ(run(shot + " --verbose", verbose), 0) << verbose;
    EXPECT_NE(verbose.find("debug: navmesh: scene 3"), std::string::npos) << verbose;
    // The first run's lines are kept beside the second's.
    EXPECT_TRUE(fs::exists(dir_ / "data" / "grisk.previous.log"));
}

TEST_F(WindowProgram, WithoutADisplayItSaysSoInOneLineAndStepsAside) {
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 ") + GRISK_WINDOW_PATH +
                            " --data '" + (dir_ / "data").string() + "' > '" + (dir_ / "nodisplay.txt").string() +
                            "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::FILE* f = std::fopen((dir_ / "nodisplay.txt").string().c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> lines;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) lines.emplace_back(buf);
    std::fclose(f);
    ASSERT_EQ(lines.size(), 1u);
    // grisk runs nothing in its place, so the line tells the caller what to run.
    EXPECT_EQ(lines[0].rfind("grisk: no display (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("exiting with code 3: run grisk-sim for the game without a window"), std::string::npos)
        << lines[0];
}

// The window's controls, on the game without a window: the same engine set-up
// the program runs, fed the way its mouse and keys feed it.
class WindowControls : public ::testing::Test {
protected:
    ~WindowControls() override {
        game_.reset();
        fs::remove_all(dir_);
    }
    app::WindowGame& start(int scene) {
        game_.reset();  // one engine at a time, and its files closed before they go
        fs::remove_all(dir_);
        game_ = std::make_unique<app::WindowGame>(scenes::gameDefinition(), dir_);
        game_->engine().screen().setSize(1280, 720);
        game_->engine().loadSceneNow(scene);
        frames(3);
        return *game_;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game_->frame();
    }
    bool active(const std::string& name) { return game_->engine().scene().find(name) != nullptr; }

    fs::path dir_ = fs::temp_directory_path() / ("grisk-window-controls-" + std::to_string(::getpid()));
    std::unique_ptr<app::WindowGame> game_;
};

TEST_F(WindowControls, AMouseClickOnStoryStartsTheStory) {
    app::WindowGame& game = start(0);
    engine::Vec2 story;
    ASSERT_TRUE(game.centreOf("StoryButton", story));
    game.leftDown(story);
    frames(1);
    game.leftUp(story);
    frames(3);
    EXPECT_EQ(game.engine().scene().buildIndex(), 1);
}

TEST_F(WindowControls, EscapePausesAndLeavingTheAppKeepsThePauseOn) {
    app::WindowGame& game = start(3);
    ASSERT_FALSE(active("PausePanel"));
    ASSERT_TRUE(game.tap("PauseButton"));
    frames(3);
    EXPECT_TRUE(active("PausePanel"));
    // Losing focus while paused must not tap the pause button a second time.
    game.pauseForBackground();
    frames(3);
    EXPECT_TRUE(active("PausePanel"));
}

TEST_F(WindowControls, EscapeOpensThePausePanelAndClosesItAgain) {
    for (int scene : {1, 2, 3}) {
        app::WindowGame& game = start(scene);
        // Survival's controls, the pause button among them, come once its
        // opening has played; the window runs on the wall clock, so it is cut short.
        if (scene == 2)
            if (auto* intro = game.engine().scene().findObjectOfType<game::SurvivalIntro>()) {
                intro->animationFinished();
                frames(3);
            }
        game.keyDown(engine::Key::Escape);
        game.keyUp(engine::Key::Escape);
        frames(3);
        EXPECT_TRUE(active("PausePanel")) << scene;
        EXPECT_EQ(game.engine().timeState().timeScale, 0) << scene;
        game.keyDown(engine::Key::Escape);
        game.keyUp(engine::Key::Escape);
        frames(3);
        EXPECT_FALSE(active("PausePanel")) << scene;
        EXPECT_EQ(game.engine().timeState().timeScale, 1) << scene;
    }
}

TEST_F(WindowControls, LeavingTheAppPausesARunningGame) {
    app::WindowGame& game = start(3);
    game.pauseForBackground();
    frames(3);
    EXPECT_TRUE(active("PausePanel"));
}

TEST_F(Drawing, ABoxAheadIsDrawnInItsColourLitByTheLightOverTheBackground) {
    const Picture p = draw([](engine::Scene& s) { box(s, {0, 0, 4}, {1, 0, 0, 1}); });
    const unsigned char* middle = pixel(p, kW / 2, kH / 2);
    const unsigned char* corner = pixel(p, 2, 2);
    // Ambient light alone would leave it a fifth as bright; the light faces it.
    EXPECT_GT(middle[0], 200) << "the box is not drawn lit red";
    EXPECT_LT(middle[1], 20);
    EXPECT_LT(middle[2], 20);
    EXPECT_NEAR(corner[2], 77, 3) << "the background is not the camera's colour";
    EXPECT_LT(corner[0], 3);
}

TEST_F(Drawing, FogTurnsAFarBoxIntoTheFogColour) {
    const Picture p = draw([](engine::Scene& s) {
        engine::RenderSettings& look = engine::renderSettings(s);
        look.fogEnabled = true;
        look.fogColor = {0, 1, 0, 1};
        look.fogStartDistance = 0;
        look.fogEndDistance = 10;
        box(s, {0, 0, 30}, {1, 0, 0, 1}).transform().setLocalScale({10, 10, 1});
    });
    const unsigned char* middle = pixel(p, kW / 2, kH / 2);
    EXPECT_GT(middle[1], 240);
    EXPECT_LT(middle[0], 10);
}

TEST_F(Drawing, AWaveOfBoxesSharingAMaterialIsOneDrawCall) {
    auto mat = engine::Material::create("grisk");
    const Picture p = draw([&](engine::Scene& s) {
        for (int i = 0; i < 200; ++i)
            box(s, {static_cast<float>(i % 20) - 10.0f, static_cast<float>(i / 20) - 5.0f, 30}, {}, mat);
    });
    // One draw for the boxes, one for their depth in the light's shadow map,
    // and one for the screen pass.
    EXPECT_EQ(renderer_.stats().drawCalls, 3);
    EXPECT_EQ(renderer_.stats().shadowMaps, 1);
    EXPECT_EQ(renderer_.stats().triangles, 2 * 200 * 12 + 1);
}

TEST_F(Drawing, TheShadowMapDrawsEachMeshOnceWhateverItsMaterials) {
    const auto twoPart = twoPartMesh();
    auto red = engine::Material::create("red"), green = engine::Material::create("green");
    red->color = {1, 0, 0, 1};
    green->color = {0, 1, 0, 1};
    draw([&](engine::Scene& s) {
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& o = s.createObject("TwoPart");
            o.transform().setPosition({static_cast<float>(i) * 2.5f - 2.5f, 1.5f, 12});
            auto& r = o.addComponent<engine::MeshRenderer>();
            r.mesh = twoPart;
            r.materials = {red, green};
            box(s, {static_cast<float>(i) * 2.5f - 2.5f, -1.5f, 12}, {}, red);
            box(s, {static_cast<float>(i) * 2.5f - 2.5f, -3.0f, 12}, {}, green);
        }
    });
    // Colour: each sub-mesh and each box material apart (four); depth: the
    // two-part mesh once and the boxes once; and the screen pass.
    EXPECT_EQ(renderer_.stats().drawCalls, 4 + 2 + 1);
    EXPECT_EQ(renderer_.stats().shadowMaps, 1);
    // Every triangle still reaches the shadow map: 3 × 4 and 6 × 12, twice, and the screen's one.
    EXPECT_EQ(renderer_.stats().triangles, 2 * (3 * 4 + 6 * 12) + 1);
}

TEST_F(Drawing, FilmGrainSpecklesAFlatPicture) {
    const Picture clean = draw([](engine::Scene&) {});
    EXPECT_LT(clean.variance(0, 0, kW, kH), 0.5f);
    engine_.reset();  // one engine at a time
    engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    engine::VisibilitySystem::install(*engine_);
    const Picture grainy = draw([](engine::Scene& s) {
        auto& grain = s.find("Camera")->addComponent<engine::FilmGrain>();
        grain.intensity = 1;
    });
    EXPECT_GT(grainy.variance(0, 0, kW, kH), 20.0f);
}

TEST_F(Drawing, AResolutionScaleDrawsTheSceneSmallerAndStretchesItOverTheWindow) {
    struct Case {
        float scale;
        int width, height;
    };
    for (const Case c : {Case{1.0f, kW, kH}, Case{0.5f, kW / 2, kH / 2}, Case{0.75f, 240, 135},
                         Case{0.0f, kW / 4, kH / 4}, Case{NAN, kW, kH}}) {
        SCOPED_TRACE(c.scale);
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
        engine::VisibilitySystem::install(*engine_);
        const Picture p = draw([](engine::Scene& s) { box(s, {0, 0, 4}, {1, 0, 0, 1}); }, {.resolutionScale = c.scale});
        EXPECT_EQ(renderer_.stats().sceneWidth, c.width);
        EXPECT_EQ(renderer_.stats().sceneHeight, c.height);
        // Stretched, not drawn in a corner: the box stays in the middle and the
        // background reaches the far corner.
        EXPECT_GT(pixel(p, kW / 2, kH / 2)[0], 200);
        EXPECT_NEAR(pixel(p, kW - 2, kH - 2)[2], 77, 3);
        EXPECT_NEAR(pixel(p, 2, 2)[2], 77, 3);
    }
}

TEST_F(Drawing, WithoutPostEffectsGrainIsNotDrawnAndTheScreenPassIsSkipped) {
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
        engine::VisibilitySystem::install(*engine_);
        const Picture p = draw(
            [](engine::Scene& s) {
                auto& grain = s.find("Camera")->addComponent<engine::FilmGrain>();
                grain.intensity = 1;
            },
            {.resolutionScale = scale, .postEffects = false});
        EXPECT_LT(p.variance(0, 0, kW, kH), 0.5f);
        EXPECT_FALSE(renderer_.stats().postPass);
        EXPECT_EQ(renderer_.stats().drawCalls, 0);
        EXPECT_NEAR(pixel(p, kW / 2, kH / 2)[2], 77, 3) << "the scene is not on the screen";
    }
}

TEST(FontLayout, ALongLabelWrapsInsideItsRectangleAndStaysCentred) {
    engine::gl::FontAtlas font;
    std::string error;
    ASSERT_TRUE(font.load(engine::gl::GlRenderer::kDefaultFont, error)) << error;
    const engine::UiDrawList::Rect r{100, 50, 200, 300};
    const auto quads = font.layout("the house is still being built", 32, r, engine::UiDrawList::Alignment::MiddleCenter);
    ASSERT_FALSE(quads.empty());
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const auto& q : quads) {
        left = std::min(left, q.x0);
        right = std::max(right, q.x1);
        top = std::min(top, q.y0);
        bottom = std::max(bottom, q.y1);
    }
    EXPECT_GE(left, r.x);
    EXPECT_LE(right, r.x + r.width);
    EXPECT_GT(bottom - top, 32.0f * 1.5f) << "the label did not wrap onto more lines";
    EXPECT_NEAR((top + bottom) / 2, r.y + r.height / 2, 20.0f);
}

TEST(FontLayout, AMissingFontIsReportedAndDrawsNothing) {
    engine::gl::FontAtlas font;
    std::string error;
    EXPECT_FALSE(font.load("/nonexistent/font.ttf", error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_TRUE(font.layout("STORY", 20, {0, 0, 100, 40}, engine::UiDrawList::Alignment::MiddleCenter).empty());
}

}  // namespace
