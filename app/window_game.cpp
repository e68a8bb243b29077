/*
 * Turns mouse, keyboard and gamepad input into presses and drags on the game's own on-screen
 * controls, found by name and touched at their centres, so the game sees a trigger or a stick as
 * one more finger. Separate pointer ids let these presses be down side by side, while keys and
 * move axes go straight to the engine's input. Handlers run between frames; frame() then applies
 * the right stick, steps the engine and lifts taps, and draw() shows the result. Flags such as
 * firing_ and looking_ record which presses are down and still need their up.
 */
#include "app/window_game.hpp"

#include <algorithm>
#include <chrono>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"

namespace app {

// The steady clock does not jump when the system time is set, so a running vibration keeps its
// timing. Only differences between two values mean anything.
uint64_t WindowGame::nowMillis() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

static GameHostOptions windowOptions(engine::GameDefinition game, const std::filesystem::path& dataDir,
                                     const std::string& cloudUrl, std::unique_ptr<engine::Clock> clock,
                                     Rumble& rumble) {
    GameHostOptions o;
    o.clock = std::move(clock);
    // The callback keeps a reference to the rumble for as long as the host lives. WindowGame
    // declares rumble_ before host_, so it is built first and destroyed last; keep that order.
    o.onVibrate = [&rumble](const std::vector<int64_t>& pattern, int repeat) {
        rumble.play(pattern, repeat, WindowGame::nowMillis());
    };
    o.game = std::move(game);
    o.dataDir = dataDir;
    o.cloudUrl = cloudUrl;
    o.audio = engine::OpenAlBackend::create();
    return o;
}

// engine_ and events_ point into host_, so host_ must stay declared ahead of them.
WindowGame::WindowGame(engine::GameDefinition game, const std::filesystem::path& dataDir, const std::string& cloudUrl,
                       std::unique_ptr<engine::Clock> clock)
    : host_(windowOptions(std::move(game), dataDir, cloudUrl, std::move(clock), rumble_)), engine_(&host_.engine()), events_(&host_.events()) {}

WindowGame::~WindowGame() = default;

void WindowGame::frame() {
    applyPadLook();
    // A panel over the view (the pause panel, a receipt) hands the pointer back.
    if (captured_ && !viewReachable()) releasePointer();
    // Taps are lifted only after the engine has stepped, so the game gets a whole frame with the
    // control held down.
    engine_->frame();
    for (const engine::Vec2& p : pendingUps_) events_->pointerUp(kTapPointer, p);
    pendingUps_.clear();
}

void WindowGame::draw(engine::gl::GlRenderer& renderer, int width, int height, engine::Quality autoLevel) {
    engine::buildUiDrawList(*events_, ui_);
    // Read every frame, so a change on the settings screen shows in the next picture.
    const engine::DisplayOptions& display = engine::RenderRegistry::install(*engine_).display();
    // A quality chosen by the player wins; autoLevel counts only while none is set.
    renderer.render(*engine_, &ui_, width, height,
                    engine::gl::RenderOptions::of(display, display.quality.value_or(autoLevel)));
}

// Writes out only on success, so a caller may pass a member directly, as rightDown does with
// lookStart_, and keep its old value on failure. An empty name stands for a control the scene does
// not have.
bool WindowGame::centreOf(const std::string& name, engine::Vec2& out) const {
    if (name.empty()) return false;
    engine::GameObject* o = engine_->scene().find(name);
    if (!o) return false;
    auto* rt = o->getComponent<engine::RectTransform>();
    if (!rt) return false;
    out = rt->screenRect().center();
    return true;
}

// Taps share one pointer id, so pendingUps_ holds one point at most. A second tap before the next
// frame presses nothing but still returns true, because its control exists.
bool WindowGame::tap(const std::string& name) {
    engine::Vec2 at;
    if (!centreOf(name, at)) return false;
    if (!pendingUps_.empty()) return true;  // the last tap is still down
    events_->pointerDown(kTapPointer, at);
    pendingUps_.push_back(at);
    return true;
}

// Nothing of the UI under the point but the look area: the 3D view.
bool WindowGame::onView(engine::Vec2 p) const {
    const engine::GameObject* hit = events_->raycast(p);
    return !hit || hit->name == controls().look;
}

// The look area is on screen and nothing covers its middle.
bool WindowGame::viewReachable() const {
    engine::Vec2 centre;
    if (!centreOf(controls().look, centre)) return false;
    const engine::GameObject* hit = events_->raycast(centre);
    // Stricter than onView: hitting nothing is not enough here, the look area itself must be the
    // topmost hit.
    return hit && hit->name == controls().look;
}

// firing_ is set only once the down has been sent. In a scene without a fire button it stays
// false, which leftDown relies on to pass the press on to the UI.
void WindowGame::pressFire() {
    engine::Vec2 fire;
    if (firing_ || !centreOf(controls().fire, fire)) return;
    events_->pointerDown(kFirePointer, fire);
    firing_ = true;
}

void WindowGame::leftDown(engine::Vec2 p) {
    // A captured mouse has no meaningful position, so p is ignored and the button only fires.
    if (captured_) {
        pressFire();
        return;
    }
    if (onView(p)) {
        // The drag starts at the look area's centre, not under the mouse; from here on only motion
        // deltas count.
        if (viewReachable() && centreOf(controls().look, capturedLookAt_)) {
            events_->pointerDown(kMouseLookPointer, capturedLookAt_);
            captured_ = true;
        }
        // A press on the 3D view pulls the trigger, when the scene has one.
        pressFire();
        // If the press neither captured nor fired, it goes on as an ordinary UI press.
        if (firing_ || captured_) return;
    }
    events_->pointerDown(kMousePointer, p);
    leftOnUi_ = true;
}

void WindowGame::leftUp(engine::Vec2 p) {
    if (firing_) {
        engine::Vec2 fire;
        // The fire button may have vanished while held. The up is still sent, at the mouse
        // position, or the pointer would stay down.
        if (!centreOf(controls().fire, fire)) fire = p;
        events_->pointerUp(kFirePointer, fire);
        firing_ = false;
    }
    if (leftOnUi_) {
        events_->pointerUp(kMousePointer, p);
        leftOnUi_ = false;
    }
}

void WindowGame::capturedMove(engine::Vec2 delta) {
    if (!captured_) return;
    // The position is virtual and not clamped, so turning does not stop at a screen edge: from
    // (400, 300), deltas (25, -10) and (25, 0) lead to (450, 290).
    capturedLookAt_ += delta;
    events_->pointerMove(kMouseLookPointer, capturedLookAt_);
}

void WindowGame::releasePointer() {
    if (!captured_) return;
    // Let go where the motion left it, so the view stays turned.
    events_->pointerUp(kMouseLookPointer, capturedLookAt_);
    captured_ = false;
    // Also ends a held shot. The real button-up that follows finds the flags already cleared and
    // does nothing.
    leftUp(capturedLookAt_);
}

void WindowGame::rightDown(engine::Vec2 p) {
    if (looking_ || captured_ || !centreOf(controls().look, lookStart_)) return;
    lookMouseStart_ = p;
    lookAt_ = lookStart_;
    events_->pointerDown(kLookPointer, lookStart_);
    looking_ = true;
}

void WindowGame::rightUp() {
    if (!looking_) return;
    // Lifted where the drag has got to: an up elsewhere would be one more move, undoing the turn.
    events_->pointerUp(kLookPointer, lookAt_);
    looking_ = false;
}

void WindowGame::mouseMove(engine::Vec2 p) {
    if (leftOnUi_) events_->pointerMove(kMousePointer, p);
    if (looking_) {
        // Measured from the start of the drag rather than step by step: with lookStart_ (600, 400)
        // and the mouse gone from (100, 100) to (130, 90), the look pointer is at (630, 390).
        lookAt_ = lookStart_ + (p - lookMouseStart_);
        events_->pointerMove(kLookPointer, lookAt_);
    }
}

void WindowGame::keyDown(engine::Key key) {
    // Escape frees the mouse and still reaches the game as a key.
    if (key == engine::Key::Escape) releasePointer();
    engine_->input().queueKeyDown(key);
}

void WindowGame::keyUp(engine::Key key) { engine_->input().queueKeyUp(key); }

// The gate for all typing: the edit methods below do nothing when this returns null.
engine::InputField* WindowGame::editedField() const {
    engine::GameObject* o = events_->selected();
    auto* field = o ? o->getComponent<engine::InputField>() : nullptr;
    return field && field->isFocused() && field->isInteractable() ? field : nullptr;
}

bool WindowGame::editedFieldRect(engine::Rect& out) const {
    engine::InputField* field = editedField();
    auto* rt = field ? field->gameObject().getComponent<engine::RectTransform>() : nullptr;
    if (!rt) return false;
    out = rt->screenRect();
    return true;
}

void WindowGame::typeText(const std::string& utf8) {
    if (engine::InputField* f = editedField()) f->appendText(utf8);
}

void WindowGame::typeBackspace() {
    if (engine::InputField* f = editedField()) f->backspace();
}

void WindowGame::endEdit() {
    if (engine::InputField* f = editedField()) f->endEdit();
}

void WindowGame::cancelEdit() {
    if (engine::InputField* f = editedField()) f->cancelEdit();
}

void WindowGame::setMoveKeys(bool up, bool down, bool left, bool right) {
    // Opposite keys cancel to 0. Diagonals are not normalised here: up and right together give (1,
    // 1).
    const float h = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    const float v = (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f);
    keyAxes_ = engine::Vec2(h, v);
    applyMove();
}

void WindowGame::applyMove() {
    // The keys' axes stay stored while the stick overrules them, so a key still held takes over as
    // soon as the stick returns to exact zero, without a new key event.
    const engine::Vec2 axes = padAxes_ != engine::Vec2(0.0f) ? padAxes_ : keyAxes_;
    engine_->input().setHeldAxes(axes.x, axes.y);
}

void WindowGame::setPadMove(float horizontal, float vertical) {
    const engine::Vec2 axes(horizontal, vertical);
    if (axes == padAxes_) return;
    padAxes_ = axes;
    applyMove();
}

// Only stored: a stick held still sends no new events, yet the view has to go on turning, so
// frame() applies the value each time.
void WindowGame::setPadLook(float horizontal, float vertical) { padLook_ = engine::Vec2(horizontal, vertical); }

// The right stick is a thumb held on the look area and slid at the stick's
// speed, so the look turns exactly as a drag of the same length would.
void WindowGame::applyPadLook() {
    if (padLook_ == engine::Vec2(0.0f)) {
        if (padLooking_) events_->pointerUp(kPadLookPointer, padLookAt_);
        padLooking_ = false;
        return;
    }
    if (!padLooking_) {
        // With no look area, padLooking_ stays false and the next frame tries again.
        if (!centreOf(controls().look, padLookAt_)) return;
        events_->pointerDown(kPadLookPointer, padLookAt_);
        padLooking_ = true;
    }
    // The frame before stands for this one; a long stall must not spin the view.
    const float dt = std::min(static_cast<float>(engine_->timeState().unscaledDeltaTime), 0.1f);
    // A full stick at 60 frames a second drags 900 / 60 = 15 pixels a frame; the cap on dt limits
    // one frame to 90.
    padLookAt_ += padLook_ * (kPadLookSpeed * dt);
    events_->pointerMove(kPadLookPointer, padLookAt_);
}

void WindowGame::setPadFire(bool held) {
    if (held == padFiring_) return;
    engine::Vec2 fire;
    if (held) {
        // padFiring_ stays false here, so the matching release is ignored too.
        if (!centreOf(controls().fire, fire)) return;  // nothing to fire here
        events_->pointerDown(kPadFirePointer, fire);
    } else {
        // The release must go out even when the button is gone, so the origin stands in for its
        // place.
        if (!centreOf(controls().fire, fire)) fire = engine::Vec2(0.0f);
        events_->pointerUp(kPadFirePointer, fire);
    }
    padFiring_ = held;
}

void WindowGame::padButton(PadButton b) {
    engine::Input& input = engine_->input();
    // Each direction both moves the menu focus and taps the arrow key. Screen y grows downwards,
    // so up is -1.
    auto arrow = [&](engine::Key key, engine::Vec2 direction) {
        events_->moveFocus(direction);
        input.queueKeyTap(key);
    };
    switch (b) {
        case PadButton::A:
            if (events_->focused()) {
                events_->submitFocus();
            } else {
                input.queueKeyTap(engine::Key::Return);
                (void)tap(controls().action);
            }
            break;
        case PadButton::B: input.queueKeyTap(engine::Key::Escape); break;
        case PadButton::X: (void)tap(controls().reload); break;
        case PadButton::Start: (void)tap(controls().pause); break;
        case PadButton::Up: arrow(engine::Key::Up, engine::Vec2(0, -1)); break;
        case PadButton::Down: arrow(engine::Key::Down, engine::Vec2(0, 1)); break;
        case PadButton::Left: arrow(engine::Key::Left, engine::Vec2(-1, 0)); break;
        case PadButton::Right: arrow(engine::Key::Right, engine::Vec2(1, 0)); break;
    }
}

// Null when there is no audio system or it runs on another backend; pausing and resuming then
// leave the sound alone.
static engine::OpenAlBackend* openAl() {
    auto* audio = engine::AudioSystem::find();
    return audio ? dynamic_cast<engine::OpenAlBackend*>(&audio->backend()) : nullptr;
}

void WindowGame::pauseForBackground() {
    // Released first, so neither the look drag nor a held shot lasts into the pause.
    releasePointer();
    const engine::ControlBindings& c = controls();
    const bool paused = !c.pausePanel.empty() && engine_->scene().find(c.pausePanel);
    // The pause press is lifted after the next frame(). If focus loss and backgrounding both call
    // this before then, the second tap adds nothing.
    if (!paused) (void)tap(c.pause);  // a scene without a pause button has nothing to pause
    if (auto* al = openAl()) al->pauseAll();
}

void WindowGame::resumeFromBackground() {
    // The game stays paused behind its panel; only the sound comes back.
    if (auto* al = openAl()) al->resumeAll();
}

}  // namespace app
