// The game as the window program runs it: the game host on the real clock
// with sound, and the mapping of mouse, touch and keys onto the game's own
// controls, and a gamepad's sticks and buttons onto the same.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_host.hpp"
#include "app/rumble.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/ui/rect.hpp"

namespace engine {
class EventSystem;
class InputField;
}
namespace engine::gl {
class GlRenderer;
}

namespace app {

class WindowGame {
public:
    // Pointer ids: the mouse is 0, fingers 1 and up; these two stand for a
    // mouse button that holds the fire button or drags the look area.
    static constexpr int kMousePointer = 0;
    static constexpr int kFirstFinger = 1;
    static constexpr int kFirePointer = 1000;
    static constexpr int kLookPointer = 1001;
    // Taps made for leaving the app and the gamepad's buttons.
    static constexpr int kTapPointer = 1002;
    // The gamepad's trigger and right stick, apart from the mouse's so both can play.
    static constexpr int kPadFirePointer = 1003;
    static constexpr int kPadLookPointer = 1004;
    // The captured mouse, holding the look area while it turns the view.
    static constexpr int kMouseLookPointer = 1005;
    // Look-area pixels a full right stick drags per second: a half turn in
    // about a second at the look area's own sensitivity.
    static constexpr float kPadLookSpeed = 900.0f;

    enum class PadButton { A, B, X, Start, Up, Down, Left, Right };

    // An empty cloudUrl keeps the leaderboard in the data directory. A clock
    // (null: the steady clock) lets a caller step time itself, frame by frame.
    WindowGame(engine::GameDefinition game, const std::filesystem::path& dataDir, const std::string& cloudUrl = {},
               std::unique_ptr<engine::Clock> clock = nullptr);
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    engine::Engine& engine() { return *engine_; }
    // The game's UI elements the mouse and keys stand for.
    const engine::ControlBindings& controls() const { return host_.game().controls; }
    engine::EventSystem& events() { return *events_; }
    GameHost& host() { return host_; }

    // One engine frame, then the releases of the taps made before it.
    void frame();
    // Draws the frame just played, the UI over it, into the current GL
    // context's default framebuffer at the player's graphics settings;
    // `autoLevel` is the quality while the player's setting is auto.
    void draw(engine::gl::GlRenderer& renderer, int width, int height, engine::Quality autoLevel);

    // Presses the centre of the active UI element `name` now and lifts it
    // after the next frame, as a finger would; false when there is none.
    [[nodiscard]] bool tap(const std::string& name);
    // Where the active element's centre is on screen; false when there is none.
    [[nodiscard]] bool centreOf(const std::string& name, engine::Vec2& out) const;

    // Mouse buttons: left presses the UI; a left press on the 3D view of a
    // scene with a look area captures the pointer (and fires, where the
    // scene has a fire button); right drags the look area, and the view stays
    // where the drag left it.
    void leftDown(engine::Vec2 p);
    void leftUp(engine::Vec2 p);
    void rightDown(engine::Vec2 p);
    void rightUp();
    void mouseMove(engine::Vec2 p);

    // Mouse look as on a desktop: while the pointer is captured, mouse motion
    // turns the view as a drag of the look area does (so the look sensitivity
    // and inverted look apply) and the left button fires. Escape, a loss of
    // focus, or a panel coming over the view lets the pointer go.
    bool pointerCaptured() const { return captured_; }
    void capturedMove(engine::Vec2 delta);
    void releasePointer();

    // Keys go to the game's input as they are pressed and let go, as the
    // driver's do: Escape is "back" (it closes the topmost panel, or pauses),
    // and the game's bindings press its on-screen controls.
    void keyDown(engine::Key key);
    void keyUp(engine::Key key);

    // The input field being edited, if any: typing goes to it.
    engine::InputField* editedField() const;
    // Where it is on screen, for the keyboard or IME window to sit beside it.
    bool editedFieldRect(engine::Rect& out) const;
    void typeText(const std::string& utf8);
    void typeBackspace();
    void endEdit();
    void cancelEdit();

    // Held movement keys, as the move stick's axes.
    void setMoveKeys(bool up, bool down, bool left, bool right);
    // The gamepad, its sticks past their dead zone (-1..1; move: up forward,
    // look: as the screen, y down). The left stick overrules the keys while off
    // centre; the right drags the look area every frame it is off centre; the
    // trigger holds the fire button.
    void setPadMove(float horizontal, float vertical);
    void setPadLook(float horizontal, float vertical);
    void setPadFire(bool held);
    // A presses the focused menu button, or else Return and the action
    // button; B is back; X taps reload, Start pause; the D-pad moves the menu
    // focus and is the arrow keys (an open list, the settings rows).
    void padButton(PadButton b);

    // The player left the game (focus lost, app sent to the background):
    // pause it if it can pause and is not paused already.
    void pauseForBackground();
    void resumeFromBackground();

    // The vibration the game asked for, played on the gamepads' motors.
    Rumble& rumble() { return rumble_; }
    static uint64_t nowMillis();  // the clock the rumble is stepped by

private:
    Rumble rumble_;
    GameHost host_;
    engine::Engine* engine_;
    engine::EventSystem* events_;

    engine::UiDrawList ui_;  // kept from frame to frame for its storage
    std::vector<engine::Vec2> pendingUps_;
    bool leftOnUi_ = false, firing_ = false, looking_ = false;
    engine::Vec2 lookStart_{0, 0}, lookMouseStart_{0, 0}, lookAt_{0, 0};
    bool captured_ = false;
    engine::Vec2 capturedLookAt_{0, 0};

    bool onView(engine::Vec2 p) const;
    bool viewReachable() const;
    void pressFire();

    void applyMove();
    void applyPadLook();
    engine::Vec2 keyAxes_{0, 0}, padAxes_{0, 0}, padLook_{0, 0};
    bool padFiring_ = false, padLooking_ = false;
    engine::Vec2 padLookAt_{0, 0};
};

}  // namespace app
