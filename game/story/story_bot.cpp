/*
 * Works through a fixed list of steps, one at a time, from the hook called before each frame.
 * begin hands the current step to the pilot, later frames step the pilot until it is done, and
 * finishStep reports and moves on to the next. Until steps bypass the pilot and poll a condition
 * against a time limit. Reaching the end, a wait that runs out, or a pilot failure not excused by
 * the following wait sets over_, after which later frames do nothing.
 */
#include "game/story/story_bot.hpp"

#include <cstdio>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "game/fpkit/player.hpp"
#include "game/story/open_doors.hpp"
#include "game/story/rolling_open_door.hpp"

namespace game {

namespace {

using Kind = StoryBot::Step::Kind;

// A hinged door is open once it heads for its open end or its one-shot
// component is gone; a sliding door once it heads for the fixed part.
bool doorOpen(engine::Engine& engine, const std::string& name) {
    engine::GameObject* door = engine.scene().find(name);
    // A door that cannot be found, or has neither component, counts as open, so the bot does not
    // press a button for it.
    if (!door) return true;
    if (auto* d = door->getComponent<openDoors>()) return d->opened;
    if (auto* d = door->getComponent<RollingOpenDoor>()) return d->opened;
    return true;
}

const Player* story() { return Player::get(); }

// Frames the bot waits after pressing a door before it walks through.
constexpr int kDoorSwingFrames = 90;

// Three steps in this order: the prop is walked to and faced before the action button is pressed.
void take(std::vector<StoryBot::Step>& r, const std::string& prop) {
    r.push_back({Kind::Walk, prop, {}});
    r.push_back({Kind::Face, prop, {}});
    r.push_back({Kind::Press, "ActionButton", {}});
}

StoryBot::Step until(const std::string& what, std::function<bool(engine::Engine&)> done, double seconds) {
    return {Kind::Until, what, std::move(done), seconds};
}

}  // namespace

// Order matters: the panel and the safe are each visited twice, with the crowbar or the book
// fetched in between. Steps other than Until leave done empty, and beforeFrame calls it for Until
// steps only.
std::vector<StoryBot::Step> StoryBot::route() {
    std::vector<Step> r;
    r.push_back(until("intro", [](engine::Engine& e) {
        engine::GameObject* controls = e.scene().find("ControlsCanvas");
        auto* canvas = controls ? controls->getComponent<engine::Canvas>() : nullptr;
        return canvas && canvas->enabled();
    }, 30));
    r.push_back({Kind::Door, "BathroomDoor", {}});
    take(r, "Flashlight");
    r.push_back({Kind::Door, "HallDoor", {}});
    take(r, "Note");  // pinned in the hall, read on the way
    r.push_back({Kind::Press, "NoteImage", {}});
    take(r, "Panel");  // stuck without the crowbar
    r.push_back({Kind::Door, "KitchenDoor", {}});
    take(r, "Crowbar");
    take(r, "Panel");  // forced open
    r.push_back({Kind::Press, "ActionButton", {}});  // the lever
    r.push_back(until("electric screamer", [](engine::Engine& e) {
        return !e.scene().find("ElectricScreamer", true);
    }, 20));
    r.push_back({Kind::Door, "StudyDoor", {}});
    take(r, "Safe");  // no password yet
    take(r, "Book");
    r.push_back({Kind::Press, "BookImage", {}});
    take(r, "Safe");
    // SafeScreamer sets this flag in its closing routine, which itself starts with a three-second
    // wait.
    r.push_back(until("safe screamer", [](engine::Engine&) {
        const Player* p = story();
        return p && p->safeScreamerPassed;
    }, 30));
    r.push_back({Kind::Walk, "ForestTrigger", {}});
    take(r, "Paper");
    r.push_back({Kind::Press, "ReceiptButton", {}});
    r.push_back({Kind::Press, "ReceiptImage", {}});
    r.push_back({Kind::Walk, "DoorBack", {}});
    // Must stay right behind the DoorBack walk: beforeFrame looks one step ahead to this condition
    // when that walk fails.
    r.push_back(until("the house", [](engine::Engine& e) { return e.scene().find("Circles") != nullptr; }, 10));
    take(r, "Doll");
    r.push_back({Kind::Door, "StudyDoor", {}});
    take(r, "Photo4");
    for (const char* item : {"Candle", "Photo1", "Photo2", "Photo3", "Ginger", "Knife"}) take(r, item);
    r.push_back({Kind::Walk, "Circles", {}});
    r.push_back({Kind::Press, "ActionButton", {}});
    r.push_back(until("end animation", [](engine::Engine& e) {
        engine::GameObject* door = e.scene().find("LastDoor");
        auto* d = door ? door->getComponent<openDoors>() : nullptr;
        return d && d->enabled();
    }, 30));
    r.push_back({Kind::Door, "LastDoor", {}});
    r.push_back(until("menu", [](engine::Engine& e) { return e.scene().buildIndex() == 0; }, 30));
    return r;
}

StoryBot::StoryBot() : steps_(route()) {}

void StoryBot::release(engine::Engine& engine, engine::EventSystem& events) { pilot_.release(engine, events); }

void StoryBot::finishStep(const std::string& how) {
    const Step& s = steps_[next_];
    // Indexed by Kind, so the order must match the enum. A finished line reads like "door
    // KitchenDoor opened after 4.20 s".
    static const char* kinds[] = {"walk-to", "face", "press", "door", "wait"};
    char at[32];
    std::snprintf(at, sizeof at, " after %.2f s", ::engine::Time::time() - startedAt_);
    if (say) say(std::string(kinds[static_cast<int>(s.kind)]) + " " + s.name + " " + how + at);
    running_ = false;
    ++next_;
}

void StoryBot::begin() {
    const Step& s = steps_[next_];
    startedAt_ = ::engine::Time::time();
    running_ = true;
    doorWaitFrames_ = 0;
    // Only walks and doors pass their time limit to the pilot; an Until step's limit is checked in
    // beforeFrame, and that of a Face or Press step is not handed on.
    switch (s.kind) {
        case Kind::Walk: pilot_.walkTo(s.name, s.seconds); break;
        case Kind::Face: pilot_.face(s.name); break;
        case Kind::Press: pilot_.press(s.name); break;
        case Kind::Door: pilot_.walkTo(s.name, s.seconds); break;
        case Kind::Until: break;
    }
}

void StoryBot::beforeFrame(engine::Engine& engine, engine::EventSystem& events) {
    if (over_) return;
    if (next_ >= steps_.size()) {
        over_ = true;
        pilot_.release(engine, events);
        if (say) say("story finished");
        return;
    }
    if (!running_) begin();
    Step& s = steps_[next_];
    if (s.kind == Kind::Until) {
        // Checked before the time limit, so a condition met on the last frame still counts.
        if (s.done(engine)) return finishStep("done");
        if (::engine::Time::time() - startedAt_ > s.seconds) {
            over_ = true;
            if (say) say("wait " + s.name + " failed: not over in time");
        }
        return;
    }
    // doorWaitFrames_ has three states: 0 while walking to the door, -1 while the pilot presses
    // its button, and above 0 while counting down the swing.
    if (s.kind == Kind::Door && doorWaitFrames_ > 0) {
        // Pressed: let the door swing before walking on.
        if (--doorWaitFrames_ == 0) finishStep("opened");
        return;
    }
    const PilotResult r = pilot_.step(engine, events);
    if (r.isRunning()) return;
    if (r.isFailed()) {
        // A walk that ends the world it walks in (the door back) leaves no
        // object to reach: the wait that follows tells whether it worked.
        if (next_ + 1 < steps_.size() && steps_[next_ + 1].kind == Kind::Until && steps_[next_ + 1].done(engine))
            return finishStep("done");
        over_ = true;
        pilot_.release(engine, events);
        if (say) say(s.name + " failed: " + r.reason);
        return;
    }
    if (s.kind == Kind::Door) {
        if (pilot_.distanceLeft() >= 0 && doorWaitFrames_ == 0 && !doorOpen(engine, s.name)) {
            pilot_.press("doorButton");
            doorWaitFrames_ = -1;  // pressing
            return;
        }
        // The press is done. Set to 90 here, the counter reaches 0 on the 90th frame after this
        // one, and the step then finishes as opened.
        if (doorWaitFrames_ == -1) {
            doorWaitFrames_ = kDoorSwingFrames;
            return;
        }
        return finishStep("was open");
    }
    finishStep("done");
}

}  // namespace game
