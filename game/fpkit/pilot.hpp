// Drives the first-person player for bots and scripts the way a player's thumbs
// would: the move joystick, drags on the look area and taps on buttons, never
// by moving the body or the camera itself. One operation at a time; call
// step() once per frame before the frame runs (a DriverBot's beforeFrame).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class Engine;
class EventSystem;
class GameObject;
}  // namespace engine

namespace game {

struct PilotResult {
    enum class State { Running, Done, Failed };
    State state = State::Running;
    std::string reason;  // one line, when Failed

    static PilotResult running() { return {}; }
    static PilotResult done() { return {State::Done, {}}; }
    static PilotResult failed(std::string why) { return {State::Failed, std::move(why)}; }
    bool isRunning() const { return state == State::Running; }
    bool isDone() const { return state == State::Done; }
    bool isFailed() const { return state == State::Failed; }
};

class Pilot {
public:
    static constexpr double kDefaultWalkSeconds = 60;
    static constexpr double kDefaultFaceSeconds = 10;
    static constexpr double kDefaultPressSeconds = 10;
    // How close to the object's centre the view must point, yaw and pitch.
    static constexpr float kFaceToleranceDegrees = 3;

    // `lookArea` names the UI element whose drags turn the view
    // (the game's ControlBindings::look).
    explicit Pilot(std::string lookArea = "LookArea");

    // Each starts a new operation, dropping the one before (its controls are
    // let go at the next step). Limits are seconds of game time.
    //
    // Walks until the player's body stands inside the trigger volume of the
    // object NAME, along the scene's navmesh, re-planning when it gets stuck.
    void walkTo(const std::string& name, double seconds = kDefaultWalkSeconds);
    // Turns the view until the centre of the object NAME is within
    // kFaceToleranceDegrees of the view's centre.
    void face(const std::string& name, double seconds = kDefaultFaceSeconds);
    // Taps the button NAME once it is active and can be pressed.
    void press(const std::string& name, double seconds = kDefaultPressSeconds);

    // Works the controls for this frame. Idle (no operation) reads Done.
    // Running until the operation ends; the result then stays until the next
    // operation starts.
    PilotResult step(engine::Engine& engine, engine::EventSystem& events);
    // Lets go of the joystick and any pointer the pilot holds; the operation is dropped.
    void release(engine::Engine& engine, engine::EventSystem& events);

    // Straight-line distance from the body to the walk's goal, as of the last step.
    float distanceLeft() const { return distanceLeft_; }

private:
    enum class Op { None, Walk, Face, Press };

    PilotResult stepWalk(engine::Engine& engine, engine::EventSystem& events);
    PilotResult stepFace(engine::Engine& engine, engine::EventSystem& events);
    PilotResult stepPress(engine::Engine& engine, engine::EventSystem& events);
    PilotResult finish(engine::Engine& engine, engine::EventSystem& events, PilotResult result);
    void begin(Op op, const std::string& name, double seconds);
    void stopLooking(engine::EventSystem& events);
    void letGo(engine::Engine& engine, engine::EventSystem& events);
    bool plan(engine::Engine& engine, const engine::Vec3& from, std::string& why);
    bool timeUp() const;

    std::string lookArea_;
    Op op_ = Op::None;
    std::string target_;
    double limit_ = 0;
    double started_ = -1;  // game time of the first step; -1 before it
    PilotResult last_ = PilotResult::done();
    bool releasePending_ = false;

    // Walking.
    std::vector<engine::Vec3> corners_;
    size_t corner_ = 0;
    engine::Vec3 goal_{0};
    float lastProgressDistance_ = 0;
    double lastProgressTime_ = 0;
    float distanceLeft_ = 0;
    bool walking_ = false;  // the pilot holds the joystick

    // Facing: how far off the view still points, as of the last step.
    float errorDegrees_ = 0;
    // Pressing: the tap's pointer is down and lifts at the next step.
    bool tapDown_ = false;
    engine::Vec2 tapAt_{0};

    // Looking: a drag held on the look area, moved a little each frame.
    bool lookDown_ = false;
    engine::Vec2 lookAt_{0};
};

}  // namespace game
