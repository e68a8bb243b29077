// The window's controls as a player works them: the real window under the
// virtual display, the program's own loop turning (SDL's event queue, a
// frame, the picture), and the player's mouse, keys, wheel and typing pushed
// into SDL's queue as the devices would put them there. What is checked is
// what the player sees (the picture, a label) or what is stored.

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/sim_driver.hpp"
#include "app/window_game.hpp"
#include "app/window_loop.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/ui/dropdown.hpp"
#include "engine/ui/dropdown_list.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/settings_prefs.hpp"
#include "game/shell/user_prefs_manager.hpp"
#include "game/survival/survival_intro.hpp"
#include "scenes/game.hpp"
#include "scenes/game_content.hpp"
#include "scenes/scene_table.hpp"

namespace {

namespace fs = std::filesystem;
// The window, the engine's screen and the pixels read back all have this one size, so an element's
// rectangle, a mouse position and a pixel of a Picture use the same coordinates without scaling.
constexpr int kW = 960, kH = 540;

// One window for the whole program, as grisk has: made on first use and kept.
struct TestWindow {
    // Also set when the window came up but its context did not, so tests ask `why`, not this,
    // whether they can run.
    SDL_Window* window = nullptr;
    std::string why;  // empty when it is there
};

TestWindow& testWindow() {
    // The static is filled once, on the first call, so a failure is remembered too: each later
    // test skips with the same reason instead of trying SDL again.
    static TestWindow w = [] {
        TestWindow t;
        // The comma stores the reason first and then returns t with it.
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return t.why = std::string("no display: ") + SDL_GetError(), t;
        // SDL reads these attributes when it creates the window and its context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        t.window = SDL_CreateWindow("Grisk", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        // The new context becomes current on this thread and stays so, which is why its handle is
        // not kept: the renderer and glReadPixels work on the current one.
        if (!t.window || !SDL_GL_CreateContext(t.window))
            return t.why = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError(), t;
        return t;
    }();
    return w;
}

struct Picture {
    // Three bytes a pixel, rows from the top down, as picture() fills it: the pixel at (2, 1)
    // starts at (1 * 960 + 2) * 3 = 2886.
    std::vector<unsigned char> rgb;
    // The mean difference of two pictures, 0 to 255.
    double differenceFrom(const Picture& o) const {
        // Averages over every channel of every pixel, so a small change on a still screen counts
        // for little: a tenth of the picture changing by 50 gives 5.
        double sum = 0;
        for (size_t i = 0; i < rgb.size() && i < o.rgb.size(); ++i) sum += std::abs(int(rgb[i]) - int(o.rgb[i]));
        return rgb.empty() ? 0 : sum / static_cast<double>(rgb.size());
    }
    // Mean brightness, the three channels weighed alike, inside a rectangle. Edges are cut to
    // whole pixels, with right and bottom left out: x 10.6 and width 5 read columns 10 to 14. The
    // right and bottom are clipped to the picture, but the left and top must be 0 or more, as they
    // go straight into the index. A rectangle holding no pixel gives 0.
    double meanIn(const engine::Rect& r) const {
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height) && y < kH; ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width) && x < kW; ++x, ++n) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 3];
                sum += (p[0] + p[1] + p[2]) / 3.0;
            }
        return n ? sum / n : 0;
    }
};

// Runs the real loop on the shared window, with a game, a renderer and a preferences folder of
// each test's own. A test calls start() first, then queues input. Events take effect only when a
// frame runs the loop: push(), button() and motion() just queue, while click(), key(), type(),
// wheel() and padButton() also run the frames their input needs.
class WindowControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves the test's body out, but TearDown still runs, with game_ and loop_
        // null.
        if (!testWindow().why.empty()) GTEST_SKIP() << testWindow().why;
        const engine::gl::GlResult ready = renderer_.init(engine::gl::GlRenderer::kDefaultFont);
        ASSERT_TRUE(ready.ok()) << ready.error;
        renderer_.setTextureFolder("textures");
        // A folder left by an earlier process with the same number would bring its stored choices
        // along, and SDL's queue is shared by the whole program, so events from the test before
        // could reach this one.
        fs::remove_all(dir_);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The loop was built on the game, so it goes first; the folder goes last, once the game
        // that was opened on it is gone.
        loop_.reset();
        game_.reset();
        fs::remove_all(dir_);
    }

    // May be called again within a test, which acts as a restart: the old loop and game go first,
    // and dir_ is kept, so stored values carry over.
    app::WindowGame& start(int scene) {
        loop_.reset();
        game_.reset();
        auto clock = std::make_unique<engine::ManualClock>();
        // Taken before the move, since the game owns the clock from then on. The pointer is good
        // only while that game lives, so frames() needs a start() before it.
        clock_ = clock.get();
        game_ = std::make_unique<app::WindowGame>(scenes::gameDefinition(), dir_, std::string(), std::move(clock));
        // Set before the scene loads, so the scene comes up at the window's size.
        game_->engine().screen().setSize(kW, kH);
        game_->engine().loadSceneNow(scene);
        // The virtual display has no window manager to hand out focus; it is not the player's to lose.
        loop_ = std::make_unique<app::WindowLoop>(testWindow().window, *game_, renderer_, false);
        frames(3);
        if (scene == 2) skipSurvivalOpening();
        return *game_;
    }
    // Survival's controls come once its opening has played (seven seconds).
    void skipSurvivalOpening() {
        // Calling the end directly saves some 420 frames; the three that follow let the scene act
        // on it. A scene with no intro is left as it is.
        if (auto* intro = game_->engine().scene().findObjectOfType<game::SurvivalIntro>()) {
            intro->animationFinished();
            frames(3);
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Time moves only here, by exactly one frame, so results do not depend on how fast the
            // machine draws.
            clock_->advance(1.0 / 60);
            loop_->step(false);
        }
    }
    // A fraction of a frame is dropped: 1.2 s is 72 frames, 0.99 s is 59.
    void seconds(double s) { frames(static_cast<int>(s * 60)); }

    Picture picture() {
        Picture p;
        // RGBA bytes are a format OpenGL ES lets a program read from an ordinary framebuffer, and
        // four bytes a pixel keep each row on GL's default alignment. The alpha is dropped below.
        std::vector<unsigned char> rgba(static_cast<size_t>(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // GL hands over the bottom row first; going backwards puts the top row first, matching the
        // y of rect() and of the mouse.
        for (int y = kH - 1; y >= 0; --y)
            for (int x = 0; x < kW; ++x) {
                const unsigned char* q = &rgba[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4];
                p.rgb.insert(p.rgb.end(), {q[0], q[1], q[2]});
            }
        return p;
    }

    // Where an element is on the screen (pixels, as the window's are here).
    engine::Rect rect(const std::string& name) {
        engine::GameObject* o = game_->engine().scene().find(name);
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. The test is
        // marked failed and goes on with a default rectangle.
        EXPECT_NE(o, nullptr) << name << " is not on screen";
        auto* rt = o ? o->getComponent<engine::RectTransform>() : nullptr;
        return rt ? rt->screenRect() : engine::Rect{};
    }
    // Asks only whether find() returns the object, so checks that a panel has closed rest on
    // find() no longer returning it.
    bool active(const std::string& name) { return game_->engine().scene().find(name) != nullptr; }

    // The player's devices, as SDL would queue their events.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Queues one press or release and runs no frame, so a test can hold the button down while it
    // moves the mouse.
    void button(Uint8 which, bool down, engine::Vec2 at) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(testWindow().window);
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
        push(e);
    }
    // Position and movement are given apart because a drag changes both, while a captured mouse
    // has movement alone.
    void motion(engine::Vec2 at, engine::Vec2 rel) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(testWindow().window);
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
        e.motion.xrel = static_cast<Sint32>(rel.x);
        e.motion.yrel = static_cast<Sint32>(rel.y);
        push(e);
    }
    void click(engine::Vec2 at) {
        // Press and release fall in different frames, so the game sees the button held for one;
        // the two frames after let the result show.
        button(SDL_BUTTON_LEFT, true, at);
        frames(1);
        button(SDL_BUTTON_LEFT, false, at);
        frames(2);
    }
    // The place is looked up at the moment of the click, so a panel that slides must have come to
    // rest first.
    void click(const std::string& name) { click(rect(name).center()); }
    // A whole keystroke, with a frame for each half. The modifier travels in the event, not in
    // SDL's own keyboard state. A pushed key makes no text event, so letters for a field go
    // through type().
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(testWindow().window);
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
        frames(1);
        // SDL_PushEvent copies the event, so the same one can be changed and queued again as the
        // release.
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        push(e);
        frames(1);
    }
    void type(const std::string& utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(testWindow().window);
        // Strictly less, to keep one zero byte from e{} as the terminator, since copy() adds none.
        // The limit is in bytes, so accented letters take up more of it.
        ASSERT_LT(utf8.size(), sizeof e.text.text);
        utf8.copy(e.text.text, utf8.size());
        push(e);
        frames(1);
    }
    // Positive notches scroll down a list: 5 is queued as y = -5.
    void wheel(int notches, engine::Vec2 at) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(testWindow().window);
        e.wheel.y = -notches;  // SDL's y is up the page
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = static_cast<Sint32>(at.x);
        e.wheel.mouseY = static_cast<Sint32>(at.y);
        push(e);
        frames(1);
    }
    // Sends the press with no release, so it suits controls that act on the press itself.
    void padButton(SDL_GameControllerButton b) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = static_cast<Uint8>(b);
        e.cbutton.state = SDL_PRESSED;
        push(e);
        frames(2);
    }
    void openLeaderboard() {
        click("TouchImage");
        seconds(1.2);  // the camera's turn and the panel's slide
    }
    std::string text(const std::string& name) {
        engine::GameObject* o = game_->engine().scene().find(name);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        // A missing label yields a text naming it, so a failed comparison shows which one was not
        // there.
        return t ? t->text : "<no label " + name + ">";
    }

    // The process number keeps test programs running side by side apart; tests within one program
    // use the folder in turn.
    fs::path dir_ = fs::temp_directory_path() / ("grisk-window-controls-" + std::to_string(::getpid()));
    engine::gl::GlRenderer renderer_;
    engine::ManualClock* clock_ = nullptr;
    std::unique_ptr<app::WindowGame> game_;
    std::unique_ptr<app::WindowLoop> loop_;
};

TEST_F(WindowControls, ARightDragTurnsTheViewAndTheViewStaysWhereTheDragLeftIt) {
    start(scenes::kTestLevel);
    const Picture before = picture();
    const engine::Vec2 from(kW / 2.0f, kH / 2.0f);
    button(SDL_BUTTON_RIGHT, true, from);
    frames(1);
    // Ten steps of 30 px, from x = 480 to 780, stay inside the 960 px window. The release comes at
    // that same 780, so it adds no movement of its own.
    for (int i = 1; i <= 10; ++i) {
        motion(from + engine::Vec2(30.0f * static_cast<float>(i), 0), {30, 0});
        frames(1);
    }
    const Picture turned = picture();
    button(SDL_BUTTON_RIGHT, false, from + engine::Vec2(300, 0));
    frames(5);
    const Picture after = picture();
    // Three pictures tell the cases apart: turned against before shows the drag worked, after
    // against turned that the release moved nothing, and after against before that the view did
    // not spring back.
    EXPECT_GT(turned.differenceFrom(before), 3.0) << "a 300 px right drag did not turn the view";
    EXPECT_LT(after.differenceFrom(turned), 0.5) << "the view moved on release";
    EXPECT_GT(after.differenceFrom(before), 3.0) << "the view snapped back on release";
}

TEST_F(WindowControls, AClickOnTheViewCapturesTheMouseWhichThenTurnsTheView) {
    app::WindowGame& game = start(scenes::kTestLevel);
    click(engine::Vec2(kW / 2.0f, kH / 2.0f));
    ASSERT_TRUE(game.pointerCaptured()) << "a click on the view did not capture the mouse";
    EXPECT_TRUE(SDL_GetRelativeMouseMode()) << "SDL was not told to capture the mouse";
    const Picture before = picture();
    // A captured mouse reports only how far it moved.
    for (int i = 0; i < 10; ++i) {
        // The position stays at the centre while only the relative movement changes, so a view
        // that followed the position would not turn.
        motion({kW / 2.0f, kH / 2.0f}, {30, 0});
        frames(1);
    }
    frames(3);
    const Picture turned = picture();
    EXPECT_GT(turned.differenceFrom(before), 3.0) << "the captured mouse did not turn the view";
    key(SDLK_ESCAPE);
    EXPECT_FALSE(game.pointerCaptured());
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    // Escape paused the game; once it goes on, the view is where the mouse left it.
    key(SDLK_ESCAPE);
    frames(3);
    EXPECT_LT(picture().differenceFrom(turned), 0.5) << "letting the mouse go moved the view";
}

TEST_F(WindowControls, InTheShooterTheCapturingClickFiresAndEscapeLetsTheMouseGoAndPauses) {
    app::WindowGame& game = start(3);
    // Kept as text and compared for a change only, so the test does not depend on the size of the
    // magazine.
    const std::string bullets = text("BulletsCount");
    click(engine::Vec2(kW / 2.0f, kH / 2.0f));
    ASSERT_TRUE(game.pointerCaptured());
    EXPECT_NE(text("BulletsCount"), bullets) << "the click on the view did not fire";
    key(SDLK_ESCAPE);
    EXPECT_FALSE(game.pointerCaptured());
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_TRUE(active("PausePanel")) << "Escape did not pause";
    // With the pause panel up the pointer is free: a click presses its buttons.
    click("ContinueButton");
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_FALSE(game.pointerCaptured());
}

TEST_F(WindowControls, ANicknameTypedAndACountryPickedFromTheDrawnListAreStoredOnSave) {
    app::WindowGame& game = start(0);
    openLeaderboard();
    click("NicknameInput");
    ASSERT_TRUE(SDL_IsTextInputActive()) << "a focused field must start text entry (a phone's keyboard)";
    // "Mirx" less its last letter is "Mir", and "a" makes "Mira", so the result proves both the
    // typing and Backspace.
    type("Mirx");
    key(SDLK_BACKSPACE);
    type("a");
    key(SDLK_RETURN);
    EXPECT_FALSE(SDL_IsTextInputActive()) << "Return ends the edit and the text entry";
    EXPECT_EQ(text("NicknameInput/Text"), "Mira");

    // The list is drawn over the form, with the flags and names of its rows.
    const engine::Rect dropdown = rect("CountryDropdown");
    // Taken before the list opens, so the same rectangle can be measured with and without it.
    const Picture closed = picture();
    click("CountryDropdown");
    ASSERT_TRUE(active("DropdownList")) << "the list did not open";
    const engine::Rect options = rect("DropdownList/Options");
    EXPECT_GT(std::abs(picture().meanIn(options) - closed.meanIn(options)), 2.0) << "the open list is not drawn";
    EXPECT_GE(options.y, 0);
    EXPECT_LE(options.y + options.height, static_cast<float>(kH)) << "the list runs off the screen";
    EXPECT_FLOAT_EQ(options.width, dropdown.width);
    const auto* list = game.engine().scene().findObjectOfType<engine::DropdownList>();
    ASSERT_NE(list, nullptr);
    const int firstBefore = list->firstShown();
    wheel(5, options.center());
    EXPECT_GT(list->firstShown(), firstBefore) << "the wheel did not scroll the list";
    // Option2 is the third row in view, not the third country: with row 5 shown first it is
    // country 7. That is why number and name are read after the wheel, and before the click that
    // closes the list.
    const int picked = list->firstShown() + 2;
    const std::string pickedName = text("DropdownList/Options/Option2/Label");
    const engine::Rect row = rect("DropdownList/Options/Option2");
    click(row.center());
    EXPECT_FALSE(active("DropdownList")) << "a press on a row closes the list";
    EXPECT_EQ(text("CountryDropdown/Label"), pickedName);

    click("SaveButton");
    EXPECT_EQ(game::UserPrefsManager::GetNickname(), "Mira");
    EXPECT_EQ(game::UserPrefsManager::GetCountry(), picked);

    // The keys: the list opens on the chosen row; Down twice and Return picks two rows on.
    click("CountryDropdown");
    ASSERT_TRUE(active("DropdownList"));
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    EXPECT_FALSE(active("DropdownList"));
    // Two rows on from the saved choice; the gamepad then goes one further, to picked + 3, so the
    // list must reach at least three rows past the picked one.
    EXPECT_EQ(game.engine().scene().find("CountryDropdown")->getComponent<engine::Dropdown>()->value(), picked + 2);
    // The gamepad's D-pad and A do the same.
    click("CountryDropdown");
    padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    padButton(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(active("DropdownList"));
    EXPECT_EQ(game.engine().scene().find("CountryDropdown")->getComponent<engine::Dropdown>()->value(), picked + 3);
    // Escape closes an open list without choosing, and only the list.
    click("CountryDropdown");
    key(SDLK_ESCAPE);
    EXPECT_FALSE(active("DropdownList"));
    EXPECT_TRUE(active("TopCover")) << "one back closes one thing";
}

TEST_F(WindowControls, EscapeInAnEditPutsTheTextBackAndPastingTypesTheClipboard) {
    start(0);
    openLeaderboard();
    click("NicknameInput");
    type("Lena");
    key(SDLK_RETURN);
    // The edit starts from the "Lena" that Return settled, so Escape has to bring back that and
    // not an empty field.
    click("NicknameInput");
    type("xyz");
    key(SDLK_ESCAPE);
    EXPECT_EQ(text("NicknameInput/Text"), "Lena");
    EXPECT_TRUE(active("TopCover")) << "Escape in an edit is the edit's, not back";
    // SDL returns 0 when the clipboard took the text; where there is no clipboard, the paste is
    // left out. The line break at the end must not reach the field.
    if (SDL_SetClipboardText("Ola\n") == 0) {
        click("NicknameInput");
        // Four times, one for each letter of "Lena", so that only the pasted text is left.
        key(SDLK_BACKSPACE);
        key(SDLK_BACKSPACE);
        key(SDLK_BACKSPACE);
        key(SDLK_BACKSPACE);
        key(SDLK_v, KMOD_LCTRL);
        key(SDLK_RETURN);
        EXPECT_EQ(text("NicknameInput/Text"), "Ola");
    }
}

TEST_F(WindowControls, TheSettingsKeysChangeAStoredValueAndEscapeClosesTheScreen) {
    start(0);
    click("SettingsButton");
    ASSERT_TRUE(active("SettingsPanel"));
    // Down to the music's row, then one step less.
    const auto& all = game::SettingsPrefs::all();
    // The selection starts on the first row, so the setting's index is also the number of Down
    // presses. A name not found ends at all.size(), which the assertion stops on.
    size_t music = 0;
    while (music < all.size() && std::string(all[music].name) != "music_volume") ++music;
    ASSERT_LT(music, all.size());
    for (size_t i = 0; i < music; ++i) key(SDLK_DOWN);
    key(SDLK_LEFT);
    EXPECT_FLOAT_EQ(game::SettingsPrefs::MusicVolume(), 0.9f);
    EXPECT_EQ(text("SettingsPanel/music_volume/Value"), "90%");
    key(SDLK_ESCAPE);
    EXPECT_FALSE(active("SettingsPanel"));
    // The menu is still the scene, so Escape closed the panel and did nothing more.
    EXPECT_EQ(game_->engine().scene().buildIndex(), 0);
}

TEST_F(WindowControls, BackPausesInPlayAndClosesEachThingOpenInTurnAndOnTheMenuDoesNothing) {
    for (int scene : {1, 2, 3}) {
        // Adds the scene's number to any failure in the loop, as the same checks run for all
        // three.
        SCOPED_TRACE(scene);
        start(scene);
        key(SDLK_ESCAPE);
        EXPECT_TRUE(active("PausePanel"));
        EXPECT_EQ(game_->engine().timeState().timeScale, 0);
        // The path picks the pause panel's own button, as the name alone could match another.
        click("PausePanel/SettingsButton");
        ASSERT_TRUE(active("SettingsPanel"));
        // A phone's back button, then a gamepad's B: each closes one thing.
        key(SDLK_AC_BACK);
        EXPECT_FALSE(active("SettingsPanel"));
        EXPECT_TRUE(active("PausePanel"));
        padButton(SDL_CONTROLLER_BUTTON_B);
        EXPECT_FALSE(active("PausePanel"));
        EXPECT_EQ(game_->engine().timeState().timeScale, 1);
    }
    // A new start gives a scene that is not paused, so a pause panel seen after Escape could only
    // come from that key.
    start(2);
    click("ReceiptButton");
    ASSERT_TRUE(active("ReceiptImage"));
    key(SDLK_ESCAPE);
    EXPECT_FALSE(active("ReceiptImage")) << "back closes the receipt before it pauses";
    EXPECT_FALSE(active("PausePanel"));

    start(0);
    key(SDLK_ESCAPE);
    frames(5);
    EXPECT_EQ(game_->engine().scene().buildIndex(), 0);
    EXPECT_TRUE(active("StoryButton"));
    openLeaderboard();
    key(SDLK_ESCAPE);
    // The view needs the same time to slide away as it took to come.
    seconds(1.2);
    EXPECT_FALSE(active("TopCover")) << "back leaves the leaderboard view";
}

TEST_F(WindowControls, NothingUnderTheLeaderboardViewCanBePressed) {
    start(0);
    // Measured while the menu is in front, since the button may not be found once the leaderboard
    // covers it.
    const engine::Rect settings = rect("SettingsButton");
    openLeaderboard();
    const engine::Vec2 under = settings.center();
    click(under);
    EXPECT_FALSE(active("SettingsPanel")) << "the menu's SETTINGS button took a press through the leaderboard";
    EXPECT_EQ(game_->engine().scene().buildIndex(), 0);
    // An empty leaderboard says so.
    EXPECT_EQ(text("KillsTopStatus"), "No players yet");
    EXPECT_EQ(text("WavesTopStatus"), "No players yet");
}

TEST_F(WindowControls, TheKeysOfTheBindingsPressTheirControls) {
    start(3);
    key(SDLK_p);
    EXPECT_TRUE(active("PausePanel")) << "P did not pause";
    key(SDLK_p);
    EXPECT_FALSE(active("PausePanel")) << "P again did not go on";
    // Fire once, so there is a bullet to reload.
    click(engine::Vec2(kW / 2.0f, kH / 2.0f));
    // The click that fired also captured the mouse. Escape frees it and pauses, and Continue
    // resumes play, so R arrives in a running game. The count is read after the shot, so only the
    // reload can change it.
    key(SDLK_ESCAPE);
    click("ContinueButton");
    const std::string bullets = text("BulletsCount");
    key(SDLK_r);
    seconds(1.5);
    EXPECT_NE(text("BulletsCount"), bullets) << "R did not reload";
}

// The driver lays a screen out as the window does: a press at the centre of
// the rectangle `print rect` gives lands on that control in the window.
TEST_F(WindowControls, TheDriversPrintRectIsWhereTheControlIsInTheWindow) {
    std::ostringstream out, err;
    {
        // A folder below the test's own keeps the driver's stored values away from the window's
        // game, and TearDown removes both.
        app::SimOptions options{scenes::gameDefinition(), dir_ / "driver", 1, false};
        options.screenWidth = kW;
        options.screenHeight = kH;
        app::SimDriver sim(options, out);
        std::istringstream script("print rect StoryButton\n");
        ASSERT_EQ(sim.run(script, err), 0) << err.str();
    }
    // Starts at the word "rect", so anything printed before it on the line is skipped.
    std::istringstream line(out.str().substr(out.str().find("rect StoryButton")));
    std::string word, name;
    float x = 0, y = 0, w = 0, h = 0;
    line >> word >> name >> x >> y >> w >> h;
    // Reading stops at the first field that is not a number and leaves w at 0, so this also
    // catches a line of another shape.
    ASSERT_GT(w, 0) << out.str();
    start(0);
    // The centre of the printed rectangle: 400 300 160 60 would be pressed at (480, 330). Scene 1
    // loading shows that the press met the button.
    click(engine::Vec2(x + w / 2, y + h / 2));
    frames(3);
    EXPECT_EQ(game_->engine().scene().buildIndex(), 1);
}

}  // namespace
