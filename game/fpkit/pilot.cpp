#include "game/fpkit/pilot.hpp"

namespace game {

Pilot::Pilot(std::string lookArea) : lookArea_(std::move(lookArea)) {}
void Pilot::walkTo(const std::string& name, double seconds) { begin(Op::Walk, name, seconds); }
void Pilot::face(const std::string& name, double seconds) { begin(Op::Face, name, seconds); }
void Pilot::press(const std::string& name, double seconds) { begin(Op::Press, name, seconds); }
void Pilot::begin(Op op, const std::string& name, double seconds) {
    op_ = op;
    target_ = name;
    limit_ = seconds;
    started_ = -1;
    last_ = PilotResult::running();
}
PilotResult Pilot::step(engine::Engine&, engine::EventSystem&) { return PilotResult::failed("not yet"); }
void Pilot::release(engine::Engine&, engine::EventSystem&) { op_ = Op::None; }

}  // namespace game
