/*
 * Checks when and in what order the engine calls a component's hooks, and how objects and
 * components are found while scenes change. Recording components append "<object>.<hook>" to one
 * global log; a test builds a scene through the fixture, advances it by whole frames and compares
 * the log. Tests often clear the log halfway, so that it holds just the frames under test. The
 * later sections cover components picked by the hooks they override, and lookups by type that must
 * keep up with changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Component;
using engine::GameObject;
using testing_support::EngineFixture;

// Shared by the recording components of the whole file. Lookups adds to it without clearing, which
// does no harm because LifecycleTest empties it in SetUp.
std::vector<std::string> g_log;

// Records every hook it receives as "<object>.<hook>".
class Recorder : public Component {
public:
    std::string label() const { return gameObject().name; }
    void awake() override { g_log.push_back(label() + ".awake"); }
    void onEnable() override { g_log.push_back(label() + ".onEnable"); }
    void start() override { g_log.push_back(label() + ".start"); }
    void fixedUpdate() override { g_log.push_back(label() + ".fixedUpdate"); }
    void update() override { g_log.push_back(label() + ".update"); }
    void lateUpdate() override { g_log.push_back(label() + ".lateUpdate"); }
    void onDisable() override { g_log.push_back(label() + ".onDisable"); }
    void onDestroy() override { g_log.push_back(label() + ".onDestroy"); }
};

// Reads the field set by the scene builder in awake.
class NeedsField : public Component {
public:
    int configured = 0;
    // Starts at -1 so that an awake that never ran can be told from one that saw the default 0.
    int seenInAwake = -1;
    void awake() override { seenInAwake = configured; }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    EngineFixture f;
};

TEST_F(LifecycleTest, FirstFrameRunsAwakeEnableStartThenTheFrameStages) {
    f.scene(0, [](engine::Scene& s) { s.createObject("a").addComponent<Recorder>(); });
    // Loading the scene already runs awake and onEnable; start waits for the first frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.awake", "a.onEnable"}));
    g_log.clear();
    f.frames(2);  // 2/60 s: the second frame owes the first 0.02 s fixed step
    // One frame gives 0.0167 s, short of a step; two give 0.0333 s, which holds one. The step runs
    // before the update of its frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.start", "a.update", "a.lateUpdate", "a.fixedUpdate",
                                               "a.update", "a.lateUpdate"}));
}

TEST_F(LifecycleTest, BuilderFieldsAreSetBeforeAwake) {
    NeedsField* c = nullptr;
    f.scene(0, [&](engine::Scene& s) {
        c = &s.createObject("a").addComponent<NeedsField>();
        // Set after addComponent has returned: had awake run inside that call, it would have seen
        // 0.
        c->configured = 42;
    });
    EXPECT_EQ(c->seenInAwake, 42);
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnlyWhenFirstActivated) {
    GameObject* o = nullptr;
    f.scene(0, [&](engine::Scene& s) {
        o = &s.createObject("a");
        o->addComponent<Recorder>();
        // Switched off while the scene is still being built, so awake is held back along with
        // onEnable.
        o->setActive(false);
    });
    f.frames(3);
    EXPECT_TRUE(g_log.empty());
    o->setActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.awake", "a.onEnable"}));
    g_log.clear();
    f.frames(1);
    EXPECT_EQ(g_log.front(), "a.start");
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabledAndOnlyOnce) {
    Recorder* r = nullptr;
    f.scene(0, [&](engine::Scene& s) {
        r = &s.createObject("a").addComponent<Recorder>();
        r->setEnabled(false);
    });
    f.frames(2);
    // Unlike a component on an inactive object, a disabled one on an active object still gets its
    // awake; onEnable and start are what wait.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.awake"}));
    r->setEnabled(true);
    f.frames(1);
    // Switching off and on again must repeat onEnable but not start, hence the counts of 2 and 1
    // below.
    r->setEnabled(false);
    r->setEnabled(true);
    f.frames(1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a.start"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a.onEnable"), 2);
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenAndStopsTheirUpdates) {
    GameObject *parent = nullptr, *child = nullptr;
    f.scene(0, [&](engine::Scene& s) {
        parent = &s.createObject("p");
        child = &s.createObject("c", &parent->transform());
        child->addComponent<Recorder>();
    });
    f.frames(1);
    g_log.clear();
    parent->setActive(false);
    // activeSelf is the object's own switch, while activeInHierarchy also depends on its parents,
    // so switching off p changes just the second for c.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.onDisable"}));
    g_log.clear();
    f.frames(3);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    // Destroys its target during update; the target still updates in that frame.
    struct Killer : Component {
        engine::Handle<GameObject> target;
        void update() override {
            // A handle turns empty once its object has gone, as the check on victim below shows,
            // so the pointer is tested before use.
            if (auto* t = target.get()) engine::destroy(*t);
        }
    };
    engine::Handle<GameObject> victim;
    f.scene(0, [&](engine::Scene& s) {
        // The killer is created before v, so its update runs first; finding v.update in the log
        // then proves that an object marked for destruction still plays out its frame.
        s.createObject("killer").addComponent<Killer>().target = victim = s.createObject("v");
        victim->addComponent<Recorder>();
        s.createObject("child", &victim->transform()).addComponent<Recorder>();
    });
    f.frames(1);
    EXPECT_FALSE(victim);
    EXPECT_EQ(f.current().find("child"), nullptr);
    // The whole tree is disabled before anything in it is destroyed, with the parent ahead of the
    // child in both rounds.
    const std::vector<std::string> tail(g_log.end() - 4, g_log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"v.onDisable", "child.onDisable", "v.onDestroy", "child.onDestroy"}));
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "v.update"), g_log.end());
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void update() override {
            // Spawns a single object, so the second frame's log holds the hooks of that one alone.
            if (done) return;
            done = true;
            engine::Scene& s = gameObject().scene();
            s.createObject("late").addComponent<Recorder>();
        }
    };
    f.scene(0, [](engine::Scene& s) { s.createObject("spawner").addComponent<Spawner>(); });
    f.frames(1);
    // lateUpdate comes after the update that spawned the component, yet it is missing here too: a
    // component gets no frame hooks until it has started.
    EXPECT_EQ(g_log, (std::vector<std::string>{"late.awake", "late.onEnable"}));
    g_log.clear();
    f.frames(1);
    EXPECT_EQ(g_log.front(), "late.start");
}

TEST_F(LifecycleTest, SceneLoadTakesEffectAfterTheFrameThatAskedIsDrawnAndDestroysTheOldSceneFirst) {
    struct Loader : Component {
        bool ranAfterLoadCall = false;
        void update() override {
            engine::SceneManager::loadScene(1);
            ranAfterLoadCall = true;
        }
    };
    Loader* loader = nullptr;
    // With false the scene is registered but not loaded; its builder runs when loadScene(1) is
    // served, which is when new.awake appears.
    f.scene(1, [](engine::Scene& s) { s.createObject("new").addComponent<Recorder>(); }, false);
    f.scene(0, [&](engine::Scene& s) {
        s.createObject("old").addComponent<Recorder>();
        loader = &s.createObject("loader").addComponent<Loader>();
    });
    // Tells whether the loader still exists; the raw pointer dangles once the old scene has been
    // destroyed, so it is read only while the handle holds.
    engine::Handle<Loader> h(loader);
    g_log.clear();
    f.frames(1);
    // Between frames, where the host draws: the frame that asked, whole, in the old scene.
    ASSERT_TRUE(h);
    // loadScene files a request and returns, so the rest of the calling update still runs.
    EXPECT_TRUE(loader->ranAfterLoadCall);
    EXPECT_EQ(f.engine->scene().buildIndex(), 0);
    EXPECT_TRUE(f.engine->loadPending());
    EXPECT_EQ(g_log, (std::vector<std::string>{"old.start", "old.update", "old.lateUpdate"}));
    g_log.clear();
    f.frames(1);
    EXPECT_FALSE(h);
    EXPECT_FALSE(f.engine->loadPending());
    EXPECT_EQ(f.engine->scene().buildIndex(), 1);
    // The old scene goes before the new one is built, and the new one plays this very frame.
    const std::vector<std::string> expected{"old.onDisable", "old.onDestroy", "new.awake",     "new.onEnable",
                                            "new.start",     "new.fixedUpdate", "new.update", "new.lateUpdate"};
    // new.fixedUpdate shows that time owed to fixed steps carries over the change of scene: the
    // old scene's frame and this one add up to 0.0333 s, enough for one step of 0.02 s.
    EXPECT_EQ(g_log, expected);
}

TEST_F(LifecycleTest, TheTimeASceneTakesToBuildIsNoGameTime) {
    f.scene(1, [&](engine::Scene&) { f.clock->advance(0.5); }, false);  // a slow build
    f.scene(0, [](engine::Scene&) {});
    f.frames(1);
    f.engine->loadScene(1);
    // Both clocks are read after the request but before the frame that serves it, so the build
    // falls between the two readings. Real time then grows by one frame plus 0.5 s, game time by
    // the frame alone.
    const double gameTime = engine::Time::time();
    const double realTime = engine::Time::realtimeSinceStartup();
    f.frames(1);
    EXPECT_EQ(f.engine->scene().buildIndex(), 1);
    EXPECT_NEAR(engine::Time::time() - gameTime, EngineFixture::kFrame, 1e-9);
    EXPECT_NEAR(engine::Time::realtimeSinceStartup() - realTime, EngineFixture::kFrame + 0.5, 1e-9);
}

TEST_F(LifecycleTest, InstantiatedTemplateAwakesAfterItsTreeIsBuilt) {
    NeedsField* made = nullptr;
    f.scene(0, [](engine::Scene&) {});
    engine::Template tmpl = [&](engine::Scene& s) -> GameObject& {
        GameObject& root = s.createObject("box");
        made = &s.createObject("inner", &root.transform()).addComponent<NeedsField>();
        // Awake has to wait until the template has returned its root; run any earlier, inside
        // addComponent, it would see 0.
        made->configured = 5;
        return root;
    };
    GameObject& o = engine::instantiate(tmpl, {1, 2, 3}, engine::quatFromEuler({0, 90, 0}));
    EXPECT_EQ(made->seenInAwake, 5);
    EXPECT_NEAR(o.transform().position().y, 2.0f, 1e-5f);
    // The turn is given to the root and inner sets none of its own, so 90 degrees here shows that
    // the parent's rotation reaches the child.
    EXPECT_NEAR(made->transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST(Lookups, ByNamePathTagAndType) {
    EngineFixture f;
    f.scene(0, [](engine::Scene& s) {
        GameObject& ui = s.createObject("UI");
        GameObject& panel = s.createObject("Panel", &ui.transform());
        s.createObject("Button", &panel.transform()).tag = "Player";
        // A second Button, at the root and switched off, so the lookups by name below must pass it
        // over.
        GameObject& hidden = s.createObject("Button");
        hidden.addComponent<Recorder>();
        hidden.setActive(false);
    });
    engine::Scene& s = f.current();
    ASSERT_NE(s.find("Button"), nullptr);
    EXPECT_EQ(s.find("Button")->path(), "UI/Panel/Button");
    // A path may begin below the root, so the shorter form finds the same object.
    EXPECT_EQ(s.find("Panel/Button"), s.find("UI/Panel/Button"));
    // The parents named must match too: a Button exists, but none under an Other.
    EXPECT_EQ(s.find("Other/Button"), nullptr);
    EXPECT_EQ(s.findWithTag("Player"), s.find("Button"));
    // The one Recorder sits on the inactive object, so it is found only when true asks for
    // inactive ones as well.
    EXPECT_EQ(s.findObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(s.findObjectOfType<Recorder>(true), nullptr);
    // Searched from a transform, the path is relative to it and leaves out UI itself.
    EXPECT_NE(s.find("UI")->transform().find("Panel/Button"), nullptr);
}

}  // namespace

namespace {

// Frame hooks are walked only over the components whose type overrides them;
// these cover the ways a type can override one.
class UpdateOnly : public Component {
public:
    void update() override { g_log.push_back(gameObject().name + ".update"); }
};
class LateOnly : public Component {
public:
    void lateUpdate() override { g_log.push_back(gameObject().name + ".lateUpdate"); }
};
// Inherits its update from a base that overrides it.
class UpdateFromBase : public UpdateOnly {};
// Overrides in a private section, where `&T::fixedUpdate` cannot be named.
class PrivateFixed : public Component {
    void fixedUpdate() override { g_log.push_back(gameObject().name + ".fixedUpdate"); }
};
class NoHooks : public Component {};

// The hook mask of a type is known at compile time, so a mistake here stops the build instead of
// failing a test.
static_assert(engine::frameHooksOf<NoHooks>() == 0);
static_assert(engine::frameHooksOf<UpdateOnly>() == engine::kHookUpdate);
static_assert(engine::frameHooksOf<UpdateFromBase>() == engine::kHookUpdate);
static_assert(engine::frameHooksOf<PrivateFixed>() == engine::kHookFixedUpdate);

TEST_F(LifecycleTest, EachFrameHookReachesItsOverridersInCreationOrder) {
    GameObject* gone = nullptr;
    f.scene(0, [&](engine::Scene& s) {
        s.createObject("a").addComponent<UpdateOnly>();
        s.createObject("b").addComponent<LateOnly>();
        s.createObject("c").addComponent<Recorder>();
        s.createObject("d").addComponent<UpdateFromBase>();
        s.createObject("e").addComponent<PrivateFixed>();
        s.createObject("f").addComponent<NoHooks>();
        gone = &s.createObject("g");
        gone->addComponent<UpdateOnly>();
        gone->addComponent<LateOnly>();
    });
    // Gets the starts out of the way; at 0.0167 s it owes no fixed step yet.
    f.frames(1);
    g_log.clear();
    // Asked for between frames, so g still receives its hooks throughout the next frame and goes
    // at its end.
    engine::destroy(*gone);
    f.frames(1);  // a 0.02 s step falls due in this frame and the next
    // Two frames make 0.0333 s and hold one step, three make 0.05 s and hold two, so each of these
    // frames runs one. The log is grouped by hook, and within a hook the objects follow creation
    // order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.fixedUpdate", "e.fixedUpdate", "a.update", "c.update", "d.update",
                                               "g.update", "b.lateUpdate", "c.lateUpdate", "g.lateUpdate"}));
    g_log.clear();
    f.frames(1);  // g has gone from every list
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.fixedUpdate", "e.fixedUpdate", "a.update", "c.update", "d.update", "b.lateUpdate", "c.lateUpdate"}));
}

}  // namespace

namespace {

class Base : public Component {};
class Derived : public Base {};
class Other : public Component {};

// Keeps the order of the lookup, so comparing the names also checks creation order.
std::vector<std::string> namesOf(const std::vector<Base*>& found) {
    std::vector<std::string> out;
    for (const Base* b : found) out.push_back(b->gameObject().name);
    return out;
}

// Lookups by type are answered from lists kept per type once asked: they must
// follow components made, destroyed and switched off after the first lookup,
// in creation order, with derived types counted as their base.
TEST(SceneLookupByType, FollowsComponentsThatComeAndGoAfterTheFirstLookup) {
    EngineFixture f;
    f.scene(0, [](engine::Scene& s) {
        s.createObject("a").addComponent<Base>();
        s.createObject("b").addComponent<Other>();
    });
    engine::Scene& s = f.current();
    // Has to come before the changes below, which test how the list is kept up rather than how it
    // is first filled.
    ASSERT_EQ(namesOf(s.findObjectsOfType<Base>()), (std::vector<std::string>{"a"}));

    GameObject& c = s.createObject("c");
    c.addComponent<Derived>();
    GameObject& d = s.createObject("d");
    d.addComponent<Base>();
    EXPECT_EQ(namesOf(s.findObjectsOfType<Base>()), (std::vector<std::string>{"a", "c", "d"}));
    // Derived is asked for here for the first time, after c was made, so components that already
    // exist must be counted.
    EXPECT_NE(s.findObjectOfType<Derived>(), nullptr);

    // Destroys the component and not object a; it drops out of the lookups once the frame below
    // has ended.
    engine::destroy(*s.find("a")->getComponent<Base>());
    d.setActive(false);
    f.frames(1);
    EXPECT_EQ(namesOf(s.findObjectsOfType<Base>()), (std::vector<std::string>{"c"}));
    // d is inactive but alive, so it shows up when inactive objects are asked for.
    EXPECT_EQ(namesOf(s.findObjectsOfType<Base>(true)), (std::vector<std::string>{"c", "d"}));
    engine::destroy(c);
    f.frames(1);
    EXPECT_EQ(s.findObjectOfType<Derived>(), nullptr);
    // With a's component and c gone, d holds the first Base left, and true is needed because d is
    // inactive.
    EXPECT_EQ(s.findObjectOfType<Base>(true), d.getComponent<Base>());

    // A component made while the lookup walks is met by the same walk.
    int seen = 0;
    // The walk begins with d alone, reached because of the final true. Its call makes e, whose
    // component brings seen to 2; the test for 1 keeps e from making yet another and the walk from
    // running on.
    s.forEachObjectOfType<Base>(
        [&](Base& b) {
            if (++seen == 1) s.createObject("e").addComponent<Base>();
            (void)b;
        },
        true);
    EXPECT_EQ(seen, 2);
}

}  // namespace
