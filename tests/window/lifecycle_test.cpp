// The window program's life as a phone's system leads it: the system's
// application events pushed where SDL's events enter, and what the game has
// made of its state when the handler returns; and a GL context that is lost
// and made again, with the next frame drawn in the new one.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/game_host.hpp"
#include "app/window_game.hpp"
#include "app/window_lifecycle.hpp"
#include "base/log.hpp"
#include "base/log_file.hpp"
#include "engine/render/gltf_model.hpp"
#include "platform/preferences.hpp"
#include "platform/sqlite_preferences.hpp"
#include "scenes/game.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/window/drawing_fixture.hpp"

namespace {

namespace fs = std::filesystem;

void pushAppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    ASSERT_GE(SDL_PushEvent(&e), 0) << SDL_GetError();
    SDL_FlushEvent(type);
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
    testing_support::TempDir dir;
};

// Android may end the process as soon as its handler returns: every setting
// made before is then already in the store, as a fresh start would read it.
TEST_F(Lifecycle, EnteringTheBackgroundOrEndingLeavesEverySettingOnTheDisk) {
    for (const Uint32 event : {Uint32{SDL_APP_WILLENTERBACKGROUND}, Uint32{SDL_APP_TERMINATING}}) {
        SCOPED_TRACE(event);
        const fs::path data = dir.path / std::to_string(event);
        std::string error;
        auto log = base::LogFile::open(data / "grisk.log", error);
        ASSERT_TRUE(log) << error;
        const base::ScopedSink sink(app::consoleSink(log.get(), false));
        app::WindowGame game(scenes::gameDefinition(), data);
        app::WindowLifecycle lifecycle(game.host(), log.get());
        constexpr int kKeys = 300;
        for (int i = 0; i < kKeys; ++i) game.host().preferences().setInt("probe_" + std::to_string(i), i);
        pushAppEvent(event);
        EXPECT_EQ(lifecycle.durableCount(), 1);

        auto fresh = platform::SqlitePreferences::open(data / "prefs.db");
        int found = 0;
        for (int i = 0; i < kKeys; ++i) found += fresh->getInt("probe_" + std::to_string(i), -1) == i;
        EXPECT_EQ(found, kKeys) << "settings were still on their way to the disk";
        // The log file already holds the line that says so.
        std::ifstream in(data / "grisk.log");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("lifecycle: the game's state is on the disk"), std::string::npos) << text;
    }
}

TEST_F(Lifecycle, LowMemoryIsNotedForTheGamesThreadWhichLetsGoOfModelsNotInUse) {
    app::WindowGame game(scenes::gameDefinition(), dir.path);
    app::WindowLifecycle lifecycle(game.host(), nullptr);
    game.engine().loadSceneNow(3);  // the shooter, with its models
    game.frame();
    auto& models = engine::ModelCache::install(game.engine());
    ASSERT_GT(models.size(), 0u);
    EXPECT_FALSE(lifecycle.takeLowMemory());
    pushAppEvent(SDL_APP_LOWMEMORY);
    ASSERT_TRUE(lifecycle.takeLowMemory());
    EXPECT_FALSE(lifecycle.takeLowMemory()) << "said once";
    game.host().dropCaches();
    EXPECT_EQ(models.size(), 0u);
    // The scene plays on and reads again what it asks for.
    game.engine().loadSceneNow(3);
    game.frame();
    EXPECT_GT(models.size(), 0u);
}

TEST_F(Lifecycle, BackInTheForegroundIsNoted) {
    app::WindowGame game(scenes::gameDefinition(), dir.path);
    app::WindowLifecycle lifecycle(game.host(), nullptr);
    pushAppEvent(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_TRUE(lifecycle.takeForeground());
    EXPECT_FALSE(lifecycle.takeForeground());
}

class LostContext : public window_test::Drawing {};

TEST_F(LostContext, ANewContextIsMadeAndTheNextFrameDraws) {
    const auto scene = [](engine::Scene& s) { box(s, {0, 0, 4}, {0.9f, 0.2f, 0.1f, 1}); };
    const auto reddish = [](const window_test::Picture& p) {
        const unsigned char* c = pixel(p, kW / 2, kH / 2);
        return c[0] > 60 && c[0] > 2 * c[2];
    };
    ASSERT_TRUE(reddish(draw(scene))) << "the box is not drawn before the context goes";

    // The context goes, as a phone's may while the app is in the background.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    ASSERT_NE(window, nullptr);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    context = nullptr;

    ASSERT_TRUE(app::restoreContext(window, context, renderer_));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), context);
    EXPECT_TRUE(reddish(draw(scene))) << "the frame after the new context is not drawn";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
