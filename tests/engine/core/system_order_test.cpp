/*
 * Checks where the engine's systems run within a frame and in what order among themselves. A
 * recording system appends "<name>.<stage>" to a log kept by the fixture class, and a probe
 * component writes its hooks into the same log so that the two can be compared. Apart from the
 * test of frame order, the tests run single stages by hand through stage(), which clears the log
 * first and so returns the entries of that run alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::FrameStage;
using engine::SystemKind;
using testing_support::EngineFixture;

// Records each stage it runs in as "<name>.<stage>"; a test may hang extra
// work on a stage.
class StageRecorder final : public engine::System {
public:
    StageRecorder(SystemKind kind, std::string name, std::vector<std::string>& log)
        : System(kind), name_(std::move(name)), log_(log) {}

    void onInputStage() override { note("input"); }
    void onFixedStep(double) override { note("fixed"); }
    void onAfterRoutines(double) override { note("afterRoutines"); }
    void onAfterLateUpdate() override { note("afterLateUpdate"); }
    void onSceneUnload() override { note("unload"); }

    std::function<void()> onInput;

private:
    // Logs before calling onInput, so the system's own entry comes ahead of whatever the extra
    // work causes.
    void note(const char* stage) {
        log_.push_back(name_ + "." + stage);
        if (std::string(stage) == "input" && onInput) onInput();
    }

    std::string name_;
    std::vector<std::string>& log_;
};

// Puts its hooks in the log next to the systems', to show where the stages fall.
class FrameProbe : public engine::Component {
public:
    // Must be set before the first frame, since the hooks write through it without a check.
    std::vector<std::string>* log = nullptr;
    void fixedUpdate() override { log->push_back("fixedUpdate"); }
    void update() override { log->push_back("update"); }
    void lateUpdate() override { log->push_back("lateUpdate"); }
};

class SystemOrderTest : public ::testing::Test {
protected:
    // The engine owns the system from here on; the reference stays good while the engine keeps it.
    StageRecorder& add(SystemKind kind, const std::string& name) {
        return f.engine->adoptSystem(std::make_unique<StageRecorder>(kind, name, log));
    }
    std::vector<std::string> stage(FrameStage s) {
        log.clear();
        f.engine->runStage(s);
        return log;
    }

    testing_support::LogCapture debug;
    std::vector<std::string> log;
    // Declared after log and so destroyed before it: the systems the engine owns hold a reference
    // to log.
    EngineFixture f;
};

TEST_F(SystemOrderTest, SystemsRunInTheTablesOrderWhateverOrderTheyWereAddedIn) {
    // Added back to front, with a game system first of all.
    add(SystemKind::Game, "game");
    add(SystemKind::UiEvents, "ui");
    add(SystemKind::Navigation, "nav");
    add(SystemKind::Animation, "anim");
    add(SystemKind::Tweens, "tweens");
    add(SystemKind::AdOverlay, "ad");
    const std::vector<std::string> order{"ad", "tweens", "anim", "nav", "ui", "game"};
    const std::pair<FrameStage, const char*> stages[] = {
        {FrameStage::Input, "input"},
        {FrameStage::FixedStep, "fixed"},
        {FrameStage::AfterRoutines, "afterRoutines"},
        {FrameStage::AfterLateUpdate, "afterLateUpdate"},
        {FrameStage::SceneUnload, "unload"},
    };
    for (const auto& [s, name] : stages) {
        std::vector<std::string> expected;
        for (const std::string& system : order) expected.push_back(system + "." + name);
        EXPECT_EQ(stage(s), expected) << name;
    }
}

TEST_F(SystemOrderTest, SystemsOfOneKindKeepTheOrderTheyWereAddedIn) {
    add(SystemKind::Game, "first");
    // Added between the two game systems yet run ahead of both: kind decides first, and the order
    // of adding settles ties.
    add(SystemKind::Tweens, "tweens");
    add(SystemKind::Game, "second");
    EXPECT_EQ(stage(FrameStage::AfterRoutines),
              (std::vector<std::string>{"tweens.afterRoutines", "first.afterRoutines", "second.afterRoutines"}));
}

TEST_F(SystemOrderTest, StagesFallAroundTheComponentsHooksInFrameOrder) {
    add(SystemKind::Game, "s");
    f.scene(0, [this](engine::Scene& sc) { sc.createObject("probe").addComponent<FrameProbe>().log = &log; });
    f.frames(1);  // starts run here
    log.clear();
    f.frames(1);  // 1/60 s after the first: now owes one fixed step
    // The input stage opens the frame, and each later stage follows the component hook it belongs
    // to, such as s.fixed after fixedUpdate.
    EXPECT_EQ(log, (std::vector<std::string>{"s.input", "fixedUpdate", "s.fixed", "update", "s.afterRoutines",
                                             "lateUpdate", "s.afterLateUpdate"}));
}

TEST_F(SystemOrderTest, ASystemAddedDuringAStageRunsFromTheNextOne) {
    StageRecorder& ui = add(SystemKind::UiEvents, "ui");
    // Adding one that sorts before the running system must not run it now, nor run "ui" twice.
    ui.onInput = [this, &ui] {
        ui.onInput = nullptr;
        add(SystemKind::Tweens, "tweens");
    };
    EXPECT_EQ(stage(FrameStage::Input), (std::vector<std::string>{"ui.input"}));
    // From the next run on the new system takes the place its kind gives it, ahead of ui, although
    // it was added later.
    EXPECT_EQ(stage(FrameStage::Input), (std::vector<std::string>{"tweens.input", "ui.input"}));
}

TEST_F(SystemOrderTest, ASystemRemovedDuringAStageByAnEarlierOneDoesNotRun) {
    StageRecorder& first = add(SystemKind::Tweens, "first");
    auto second = std::make_unique<StageRecorder>(SystemKind::UiEvents, "second", log);
    // addSystem leaves ownership with the test, unlike adoptSystem. The removal in the hook below
    // also means that the engine no longer refers to second when the test body destroys it.
    f.engine->addSystem(*second);
    // Tweens sorts before UiEvents, so this runs while second is still waiting for its turn in the
    // same stage.
    first.onInput = [&] { f.engine->removeSystem(*second); };
    EXPECT_EQ(stage(FrameStage::Input), (std::vector<std::string>{"first.input"}));
}

TEST_F(SystemOrderTest, AddingASystemTwiceRunsItOnceAndSaysSo) {
    StageRecorder& s = add(SystemKind::Game, "s");
    // add() has already registered s, so this is the second time; the engine must ignore it and
    // log one line.
    f.engine->addSystem(s);
    EXPECT_EQ(stage(FrameStage::Input), (std::vector<std::string>{"s.input"}));
    EXPECT_EQ(debug.lines, (std::vector<std::string>{"a system was added to the engine twice; it runs once"}));
}

}  // namespace
