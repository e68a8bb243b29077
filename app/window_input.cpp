/*
 * Translates SDL events into calls on WindowGame. pollEvents() drains the queue through handle()
 * and then steps the rumble; updateMoveKeys() reads the keyboard state separately, and is called
 * after it so that the state is fresh. Mouse and finger positions are first brought to the
 * engine's screen pixels, and fingers go straight to the event system under small pointer ids.
 * Stick and trigger values are remembered between events, because SDL reports one axis at a time,
 * and are shared by all connected pads.
 */
#include "app/window_input.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/log.hpp"
#include "engine/core/input.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/event_system.hpp"

namespace app {

namespace {

// -32768 / 32767 falls just below -1, so the clamp keeps both ends of the range equal.
float unit(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// The stick's position with the dead zone cut out of its middle: zero inside
// it, then the rest of the travel rescaled to 0..1 so a slow walk is possible.
engine::Vec2 withDeadZone(float x, float y) {
    const float length = std::sqrt(x * x + y * y);
    // The zone is round, measured on both axes together; returning here also avoids dividing by a
    // zero length.
    if (length <= WindowInput::kStickDeadZone) return engine::Vec2(0.0f);
    // (0.36, 0.48) has length 0.6, which rescales to (0.6 - 0.2) / 0.8 = 0.5 and gives (0.3, 0.4),
    // the same direction. A corner position longer than 1 is held to length 1.
    const float scaled = std::min(1.0f, (length - WindowInput::kStickDeadZone) / (1.0f - WindowInput::kStickDeadZone));
    return engine::Vec2(x, y) * (scaled / length);
}

}  // namespace

WindowInput::~WindowInput() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
}

bool WindowInput::pollEvents() {
    bool running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) running = handle(e) && running;
    playRumble();
    return running;
}

void WindowInput::updateMoveKeys() {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    if (!k) return;
    const bool now[4] = {k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP], k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN],
                         k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT], k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]};
    // W and Up share one flag, so letting go of one while the other is held changes nothing.
    if (std::equal(now, now + 4, moveKeys_)) return;
    std::copy(now, now + 4, moveKeys_);
    game_.setMoveKeys(now[0], now[1], now[2], now[3]);
}

bool WindowInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
            if (pauseInBackground_) game_.pauseForBackground();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            game_.resumeFromBackground();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pauseInBackground_) game_.pauseForBackground();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) game_.resumeFromBackground();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_LEFT) game_.leftDown(toScreen(e.button.x, e.button.y));
            if (e.button.button == SDL_BUTTON_RIGHT) game_.rightDown(toScreen(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_LEFT) game_.leftUp(toScreen(e.button.x, e.button.y));
            if (e.button.button == SDL_BUTTON_RIGHT) game_.rightUp();
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) game_.mouseMove(toScreen(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
            game_.events().pointerDown(fingerPointer(e.tfinger.fingerId), fingerAt(e.tfinger));
            break;
        case SDL_FINGERMOTION:
            game_.events().pointerMove(fingerPointer(e.tfinger.fingerId), fingerAt(e.tfinger));
            break;
        case SDL_FINGERUP:
            game_.events().pointerUp(fingerPointer(e.tfinger.fingerId), fingerAt(e.tfinger));
            // Freed only after the up, which still needs the finger's pointer id; a later finger
            // may then reuse it.
            fingers_.erase(e.tfinger.fingerId);
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            // These match the letter the keyboard layout gives, while updateMoveKeys() reads
            // physical positions, so WASD keeps its shape on other layouts.
            if (e.key.keysym.sym == SDLK_ESCAPE) game_.keyDown(engine::Key::Escape);
            if (e.key.keysym.sym == SDLK_r) game_.keyDown(engine::Key::R);
            if (e.key.keysym.sym == SDLK_q) game_.keyDown(engine::Key::Q);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            controllerAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here `which` is the instance id, but in the added event above it is a device index;
            // the two are not interchangeable.
            controllerRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            axis(e.caxis);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            button(e.cbutton);
            break;
        default:
            break;
    }
    return true;
}

void WindowInput::axis(const SDL_ControllerAxisEvent& a) {
    const float v = unit(a.value);
    switch (a.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: leftX_ = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: leftY_ = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: rightX_ = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: rightY_ = v; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            // A trigger passing 0.4, 0.5, 0.4, 0.3 reads off, on, on, off: between the two limits
            // the state before decides.
            const bool held = triggerHeld_ ? v > kTriggerRelease : v >= kTriggerPull;
            if (held != triggerHeld_) game_.setPadFire(held);
            triggerHeld_ = held;
            return;
        }
        default: return;
    }
    // Both sticks are sent on any stick event; setPadMove() ignores an unchanged value and
    // setPadLook() only stores it.
    const engine::Vec2 move = withDeadZone(leftX_, leftY_);
    game_.setPadMove(move.x, -move.y);  // the stick's up is forward
    const engine::Vec2 look = withDeadZone(rightX_, rightY_);
    game_.setPadLook(look.x, look.y);
}

void WindowInput::button(const SDL_ControllerButtonEvent& b) {
    switch (b.button) {
        case SDL_CONTROLLER_BUTTON_A: game_.padButton(WindowGame::PadButton::A); break;
        case SDL_CONTROLLER_BUTTON_X: game_.padButton(WindowGame::PadButton::X); break;
        case SDL_CONTROLLER_BUTTON_START: game_.padButton(WindowGame::PadButton::Start); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: game_.padButton(WindowGame::PadButton::Up); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: game_.padButton(WindowGame::PadButton::Down); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: game_.padButton(WindowGame::PadButton::Left); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: game_.padButton(WindowGame::PadButton::Right); break;
        default: break;
    }
}

void WindowInput::playRumble() {
    const auto command = game_.rumble().update(WindowGame::nowMillis());
    if (!command) return;
    // Both motors at three quarters: strong enough to feel, not to rattle a pad off a table.
    const Uint16 strength = command->on ? 0xC000 : 0;
    // An off command sends strength 0, which stops the motors. Results are ignored, so a pad that
    // cannot rumble is passed over.
    for (auto& [id, c] : controllers_) SDL_GameControllerRumble(c, strength, strength, command->millis);
}

void WindowInput::controllerAdded(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        base::log(base::Level::Info, std::string("a gamepad could not be opened: ") + SDL_GetError());
        return;
    }
    // A device index can shift as pads come and go; the instance id stays with this pad and is
    // what the removal event carries.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (controllers_.count(id)) {
        SDL_GameControllerClose(c);  // SDL opened it already at start and counts opens
        return;
    }
    controllers_[id] = c;
    const char* name = SDL_GameControllerName(c);
    base::log(base::Level::Info, std::string("gamepad connected: ") + (name ? name : "unnamed"));
}

void WindowInput::controllerRemoved(SDL_JoystickID id) {
    auto it = controllers_.find(id);
    if (it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
    }
    // A pulled cable must not leave the player walking, turning or firing.
    leftX_ = leftY_ = rightX_ = rightY_ = 0;
    game_.setPadMove(0, 0);
    game_.setPadLook(0, 0);
    if (triggerHeld_) game_.setPadFire(false);
    triggerHeld_ = false;
}

// Window points to screen pixels (they differ on high-density displays).
engine::Vec2 WindowInput::toScreen(int x, int y) const {
    const engine::Screen& screen = game_.engine().screen();
    int ww = screen.width(), wh = screen.height();
    // A window 1280 points wide on a 2560-pixel screen turns x = 100 into 200. Without a window
    // the sizes match and the factor is 1; the max below keeps a zero size from dividing.
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    return engine::Vec2(
        static_cast<float>(x) * static_cast<float>(screen.width()) / static_cast<float>(std::max(ww, 1)),
        static_cast<float>(y) * static_cast<float>(screen.height()) / static_cast<float>(std::max(wh, 1)));
}

// Each finger keeps the lowest pointer id free when it touched down.
int WindowInput::fingerPointer(SDL_FingerID id) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    int next = app::WindowGame::kFirstFinger;
    // With ids 1 and 3 in use, 1 is taken, 2 is free, and the break leaves before ++next can pass
    // it. The lookup above comes first so that a finger's moves and its up reuse the id of its
    // down.
    for (bool taken = true; taken; ++next) {
        taken = false;
        for (auto& [fid, p] : fingers_) taken = taken || p == next;
        if (!taken) break;
    }
    return fingers_[id] = next;
}

engine::Vec2 WindowInput::fingerAt(const SDL_TouchFingerEvent& f) const {
    const engine::Screen& screen = game_.engine().screen();
    // SDL gives finger positions as fractions of the window, so 0.5 on a 2560-pixel-wide screen is
    // 1280 and the window's size in points is not needed.
    return engine::Vec2(f.x * static_cast<float>(screen.width()), f.y * static_cast<float>(screen.height()));
}

}  // namespace app
