// SDL's mouse, touch, key, gamepad and window events as the game's controls.
// handle() takes one event, so a test can feed it events of its own making.
#pragma once

#include <SDL.h>

#include <map>

#include "app/window_game.hpp"

namespace app {

class WindowInput {
public:
    // Stick travel, of full, inside which a worn stick's drift is ignored.
    static constexpr float kStickDeadZone = 0.2f;
    // Trigger travel that pulls and lets go of the fire button: apart, so a
    // finger resting near the point does not fire in bursts.
    static constexpr float kTriggerPull = 0.5f;
    static constexpr float kTriggerRelease = 0.3f;
    // Characters a paste may bring into a field at once.
    static constexpr size_t kMostPasted = 64;

    // A run that takes a screenshot keeps playing when the window loses
    // focus. A null window maps mouse positions to screen pixels one to one.
    WindowInput(SDL_Window* window, WindowGame& game, bool pauseInBackground);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // Handles every pending event; false once the window has been closed.
    bool pollEvents();
    // False for the event that closes the window.
    bool handle(const SDL_Event& e);

    // The move stick only hears of changes, so a thumb on it is not overruled.
    void updateMoveKeys();

    // The game's key for an SDL key, if it has one.
    static bool gameKey(SDL_Keycode sym, engine::Key& out);

private:
    // Starts text entry (the IME, a phone's keyboard) while an input field is
    // being edited and stops it when the edit ends; captures the mouse while the game holds it.
    void syncWithGame();
    // A key while an input field is being edited: the field's, not the game's.
    void editKey(const SDL_KeyboardEvent& k);

    void axis(const SDL_ControllerAxisEvent& a);
    void button(const SDL_ControllerButtonEvent& b);
    void controllerAdded(int deviceIndex);
    void playRumble();
    void controllerRemoved(SDL_JoystickID id);

    // Screen pixels a window point covers, across and down (they differ on high-density displays).
    engine::Vec2 pixelsPerPoint() const;
    engine::Vec2 toScreen(int x, int y) const;
    engine::Vec2 toWindow(float x, float y) const;
    int fingerPointer(SDL_FingerID id);
    engine::Vec2 fingerAt(const SDL_TouchFingerEvent& f) const;

    SDL_Window* window_;
    WindowGame& game_;
    bool pauseInBackground_;
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    bool moveKeys_[4] = {false, false, false, false};
    // Raw stick axes (-1..1, y down) and the trigger, as last reported.
    float leftX_ = 0, leftY_ = 0, rightX_ = 0, rightY_ = 0;
    bool triggerHeld_ = false;
    bool textInput_ = false;
    bool relativeMouse_ = false;
};

}  // namespace app
