/*
 * Drains SDL's event queue and passes each event on to WindowGame or its event system, converting
 * window points, touch fractions and raw stick values on the way. pollEvents() is the main path:
 * it handles the events one by one, brings SDL's text entry and mouse capture in line with the
 * game after each, then plays any rumble that is due. Held movement keys take a separate path:
 * updateMoveKeys() reads the keyboard's current state instead of events. The object remembers open
 * gamepads, finger ids and the last stick, trigger and key states, because a single event carries
 * only one change.
 */
#include "app/window_input.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/log.hpp"
#include "engine/core/input.hpp"
#include "engine/core/screen.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/utf8.hpp"

namespace app {

namespace {

// A Sint16 reaches -32768, which divides to slightly less than -1, hence the clamp.
float unit(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// The stick's position with the dead zone cut out of its middle: zero inside
// it, then the rest of the travel rescaled to 0..1 so a slow walk is possible.
engine::Vec2 withDeadZone(float x, float y) {
    // Uses the distance from the centre, not each axis alone, so the direction is kept. Were the
    // dead zone 0.2, a stick at (0.6, 0) would give (0.6 - 0.2) / 0.8 = 0.5. A corner such as (1,
    // 1), of length 1.41, is held to length 1.
    const float length = std::sqrt(x * x + y * y);
    if (length <= WindowInput::kStickDeadZone) return engine::Vec2(0.0f);
    const float scaled = std::min(1.0f, (length - WindowInput::kStickDeadZone) / (1.0f - WindowInput::kStickDeadZone));
    return engine::Vec2(x, y) * (scaled / length);
}

}  // namespace

// The window may be null: text entry and mouse capture are then left alone, and window points
// count as screen pixels.
WindowInput::WindowInput(SDL_Window* window, WindowGame& game, bool pauseInBackground)
    : window_(window), game_(game), pauseInBackground_(pauseInBackground) {
    // A desktop SDL starts with text entry on; it is on only while a field is edited.
    if (window_ && SDL_IsTextInputActive()) SDL_StopTextInput();
}

// Relative mouse mode belongs to SDL as a whole, not to this object, so it would outlast it if
// left on. SDL must still be running here.
WindowInput::~WindowInput() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    if (relativeMouse_) SDL_SetRelativeMouseMode(SDL_FALSE);
}

bool WindowInput::pollEvents() {
    bool running = true;
    // The last frame may have focused a field or covered the view.
    syncWithGame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // handle() stands before the && so that events after a quit are still processed; once
        // false, running stays false.
        running = handle(e) && running;
        // Repeated after each event because a click may focus a field, and the text or motion next
        // in the queue already depends on the new mode.
        syncWithGame();
    }
    playRumble();
    return running;
}

// Compares what the game wants with what SDL was last told, and calls SDL only on a change, so it
// is cheap to run after every event.
void WindowInput::syncWithGame() {
    const bool editing = window_ && game_.editedField() != nullptr;
    if (editing && !textInput_) {
        engine::Rect r;
        if (game_.editedFieldRect(r)) {
            // Both corners are converted, so the size comes out in window points too: at two
            // pixels a point, a field at (200, 100) sized 400 by 60 becomes (100, 50) sized 200 by
            // 30.
            const engine::Vec2 a = toWindow(r.x, r.y), b = toWindow(r.x + r.width, r.y + r.height);
            SDL_Rect rect{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x),
                          static_cast<int>(b.y - a.y)};
            SDL_SetTextInputRect(&rect);
        }
        SDL_StartTextInput();
        textInput_ = true;
    } else if (!editing && textInput_) {
        SDL_StopTextInput();
        textInput_ = false;
    }
    const bool capture = game_.pointerCaptured();
    if (window_ && capture != relativeMouse_) {
        // Where relative mode cannot be had (some remote displays), the motion's
        // own deltas still turn the view; the pointer just stays visible.
        if (SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE) != 0 && capture)
            base::log(base::Level::Info, std::string("the mouse could not be captured: ") + SDL_GetError());
        // Recorded even when the call failed; otherwise every later event would try again and log
        // again.
        relativeMouse_ = capture;
    }
}

// Goes by keycode, the letter on the player's layout, while updateMoveKeys goes by scancode, the
// key's position. On a French keyboard the key in W's place therefore walks but arrives here as z,
// which is not mapped. When this returns false, out is not set.
bool WindowInput::gameKey(SDL_Keycode sym, engine::Key& out) {
    switch (sym) {
        case SDLK_q: out = engine::Key::Q; return true;
        case SDLK_r: out = engine::Key::R; return true;
        case SDLK_w: out = engine::Key::W; return true;
        case SDLK_a: out = engine::Key::A; return true;
        case SDLK_s: out = engine::Key::S; return true;
        case SDLK_d: out = engine::Key::D; return true;
        case SDLK_e: out = engine::Key::E; return true;
        case SDLK_f: out = engine::Key::F; return true;
        case SDLK_p: out = engine::Key::P; return true;
        case SDLK_TAB: out = engine::Key::Tab; return true;
        case SDLK_UP: out = engine::Key::Up; return true;
        case SDLK_DOWN: out = engine::Key::Down; return true;
        case SDLK_LEFT: out = engine::Key::Left; return true;
        case SDLK_RIGHT: out = engine::Key::Right; return true;
        case SDLK_SPACE: out = engine::Key::Space; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out = engine::Key::Return; return true;
        // A phone's back button arrives as AC_BACK: back, never a quit.
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: out = engine::Key::Escape; return true;
        default: return false;
    }
}

// Handles only the keys that produce no text; typed letters arrive separately as SDL_TEXTINPUT.
void WindowInput::editKey(const SDL_KeyboardEvent& k) {
    switch (k.keysym.sym) {
        case SDLK_BACKSPACE: game_.typeBackspace(); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: game_.endEdit(); break;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: game_.cancelEdit(); break;
        case SDLK_v:
            // Without Ctrl, v is an ordinary letter and comes in as text.
            if ((k.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                char* text = SDL_GetClipboardText();
                std::string pasted = text ? text : "";
                // SDL allocated the clipboard text, so SDL_free has to release it, after the copy
                // into pasted.
                SDL_free(text);
                // One line: a pasted line break or tab is not part of a name; nor is a
                // page of text, which would only be cut at the save.
                std::erase_if(pasted, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
                // The cut comes after the line breaks and tabs are removed, so they do not use up
                // the limit.
                pasted.resize(engine::utf8Prefix(pasted, kMostPasted).size());
                if (!pasted.empty()) game_.typeText(pasted);
            }
            break;
        default: break;
    }
}

void WindowInput::updateMoveKeys() {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    if (!k) return;
    // Letters typed into a field do not walk.
    const bool typing = game_.editedField() != nullptr;
    // While a field is edited all four read as up, so a player who was walking when it opened
    // stops. A key still held when editing ends counts again at the next call.
    const bool now[4] = {!typing && (k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]),
                         !typing && (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]),
                         !typing && (k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT]),
                         !typing && (k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT])};
    // Passes on changes only. The order up, down, left, right must match setMoveKeys.
    if (std::equal(now, now + 4, moveKeys_)) return;
    std::copy(now, now + 4, moveKeys_);
    game_.setMoveKeys(now[0], now[1], now[2], now[3]);
}

// Returns false only for SDL_QUIT.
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
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The mouse is freed on focus loss even when pausing in the background is turned
                // off.
                game_.releasePointer();
                if (pauseInBackground_) game_.pauseForBackground();
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) game_.resumeFromBackground();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events. Those are skipped here and below, or one
            // finger would press twice: as the mouse and as a finger.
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
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // A captured mouse reports only useful deltas; an absolute position would be stuck or
            // meaningless.
            if (game_.pointerCaptured())
                game_.capturedMove(toScreen(e.motion.xrel, e.motion.yrel));
            else
                game_.mouseMove(toScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // SDL's y is up the page; a list scrolls on towards its end for a wheel turned down.
            const float lines = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y);
            game_.events().scroll(toScreen(e.wheel.mouseX, e.wheel.mouseY), lines);
            break;
        }
        case SDL_TEXTINPUT:
            game_.typeText(e.text.text);
            break;
        case SDL_FINGERDOWN:
            game_.events().pointerDown(fingerPointer(e.tfinger.fingerId), fingerAt(e.tfinger));
            break;
        case SDL_FINGERMOTION:
            game_.events().pointerMove(fingerPointer(e.tfinger.fingerId), fingerAt(e.tfinger));
            break;
        case SDL_FINGERUP:
            // The id is looked up before the finger is forgotten, so the up reaches the pointer
            // that went down; erasing then frees the id for another finger.
            game_.events().pointerUp(fingerPointer(e.tfinger.fingerId), fingerAt(e.tfinger));
            fingers_.erase(e.tfinger.fingerId);
            break;
        case SDL_KEYDOWN: {
            // While a field is edited its keys stop here, so a letter in a name does not also act
            // as a game key.
            if (game_.editedField()) {
                editKey(e.key);  // Backspace repeats while held, as in any text box
                break;
            }
            engine::Key key;
            // Auto-repeats are dropped: the game sees one press however long the key is held.
            if (!e.key.repeat && gameKey(e.key.keysym.sym, key)) game_.keyDown(key);
            break;
        }
        case SDL_KEYUP: {
            engine::Key key;
            // Releases go through even during editing, so a key pressed before the field opened
            // does not stay held in the game.
            if (gameKey(e.key.keysym.sym, key)) game_.keyUp(key);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // SDL gives a device index here, but an instance id in the removal event below.
            controllerAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            controllerRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            axis(e.caxis);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // Button releases are not needed, since padButton sends complete taps.
            button(e.cbutton);
            break;
        default:
            break;
    }
    return true;
}

// An event carries one axis, so the others are kept from earlier ones and each stick is rebuilt
// from both of its halves. The sending pad is not checked: all connected pads steer the same
// player.
void WindowInput::axis(const SDL_ControllerAxisEvent& a) {
    const float v = unit(a.value);
    switch (a.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: leftX_ = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: leftY_ = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: rightX_ = v; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: rightY_ = v; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            // Two thresholds: a shot starts at kTriggerPull and ends only once the trigger is back
            // at kTriggerRelease or below, so small tremors between them do not fire again and
            // again.
            const bool held = triggerHeld_ ? v > kTriggerRelease : v >= kTriggerPull;
            if (held != triggerHeld_) game_.setPadFire(held);
            triggerHeld_ = held;
            return;
        }
        default: return;
    }
    const engine::Vec2 move = withDeadZone(leftX_, leftY_);
    game_.setPadMove(move.x, -move.y);  // the stick's up is forward
    const engine::Vec2 look = withDeadZone(rightX_, rightY_);
    // Not negated, unlike the move: SDL's stick y and the screen's y both grow downwards.
    game_.setPadLook(look.x, look.y);
}

void WindowInput::button(const SDL_ControllerButtonEvent& b) {
    switch (b.button) {
        case SDL_CONTROLLER_BUTTON_A: game_.padButton(WindowGame::PadButton::A); break;
        case SDL_CONTROLLER_BUTTON_B: game_.padButton(WindowGame::PadButton::B); break;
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
    // No command means nothing has changed, and the motors are left as they are.
    if (!command) return;
    // Both motors at three quarters: strong enough to feel, not to rattle a pad off a table.
    const Uint16 strength = command->on ? 0xC000 : 0;
    // SDL stops the motors by itself after the given milliseconds; strength 0 stops them at once.
    for (auto& [id, c] : controllers_) SDL_GameControllerRumble(c, strength, strength, command->millis);
}

void WindowInput::controllerAdded(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        base::log(base::Level::Info, std::string("a gamepad could not be opened: ") + SDL_GetError());
        return;
    }
    // Pads are keyed by instance id, which stays the same while connected. Device indices shift as
    // pads come and go.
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
    // The released values must be sent explicitly, because an unplugged stick sends no event for
    // returning to its centre. The look pointer itself is lifted in the next frame().
    game_.setPadMove(0, 0);
    game_.setPadLook(0, 0);
    if (triggerHeld_) game_.setPadFire(false);
    triggerHeld_ = false;
}

// Window points to screen pixels (they differ on high-density displays).
engine::Vec2 WindowInput::pixelsPerPoint() const {
    const engine::Screen& screen = game_.engine().screen();
    // Starting from the screen's own size makes the ratio 1 without a window. A 1600 by 900 screen
    // in an 800 by 450 window gives (2, 2); the max below avoids dividing by zero.
    int ww = screen.width(), wh = screen.height();
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    return engine::Vec2(static_cast<float>(screen.width()) / static_cast<float>(std::max(ww, 1)),
                        static_cast<float>(screen.height()) / static_cast<float>(std::max(wh, 1)));
}

// A pure scale with no offset, so it converts motion deltas as well as positions.
engine::Vec2 WindowInput::toScreen(int x, int y) const {
    return engine::Vec2(static_cast<float>(x), static_cast<float>(y)) * pixelsPerPoint();
}

// Screen pixels back to window points.
engine::Vec2 WindowInput::toWindow(float x, float y) const { return engine::Vec2(x, y) / pixelsPerPoint(); }

// Each finger keeps the lowest pointer id free when it touched down.
int WindowInput::fingerPointer(SDL_FingerID id) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    int next = app::WindowGame::kFirstFinger;
    // Tries ids upwards from kFirstFinger and breaks before the increment, so next is the free
    // one. With fingers on 1 and 2, lifting the first and touching again gives 1. SDL's own finger
    // ids can be any 64-bit number, so they are not used as pointer ids.
    for (bool taken = true; taken; ++next) {
        taken = false;
        for (auto& [fid, p] : fingers_) taken = taken || p == next;
        if (!taken) break;
    }
    return fingers_[id] = next;
}

engine::Vec2 WindowInput::fingerAt(const SDL_TouchFingerEvent& f) const {
    const engine::Screen& screen = game_.engine().screen();
    // SDL gives touches as fractions of the window, so they scale directly to pixels: 0.5 on a
    // screen 1600 wide is 800. No point conversion is involved.
    return engine::Vec2(f.x * static_cast<float>(screen.width()), f.y * static_cast<float>(screen.height()));
}

}  // namespace app
