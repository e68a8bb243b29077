// What a handle names belongs to one engine: two engines in a process keep
// their objects and their id counters apart, a handle resolves only to what
// it was made for, and a caller's mistake at the engine's edge stops the
// program with what went wrong.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Handle;
using testing_support::EngineFixture;

class Marker : public Component {};
class Other : public Component {};

TEST(Identity, TwoEnginesInOneProcessKeepTheirHandlesApart) {
    EngineFixture a;
    a.load([](engine::Scene& s) { s.createObject("InA").addComponent<Marker>(); });
    GameObject* inA = a.current().find("InA");
    ASSERT_NE(inA, nullptr);
    const Handle<GameObject> objectOfA(inA);
    const Handle<Marker> markerOfA(inA->getComponent<Marker>());

    EngineFixture b;  // made last: the one that runs now
    b.load([](engine::Scene& s) { s.createObject("InB").addComponent<Marker>(); });
    GameObject* inB = b.current().find("InB");
    const Handle<GameObject> objectOfB(inB);
    const Handle<Marker> markerOfB(inB->getComponent<Marker>());
    // The same slot in each engine's registry: only the engine tells them apart.
    ASSERT_EQ(objectOfA.id().index, objectOfB.id().index);
    ASSERT_EQ(objectOfA.id().generation, objectOfB.id().generation);

    EXPECT_EQ(objectOfB.get(), inB);
    EXPECT_EQ(markerOfB.get(), inB->getComponent<Marker>());
    EXPECT_EQ(objectOfA.get(), nullptr) << "another engine's handle names nothing here";
    EXPECT_EQ(markerOfA.get(), nullptr);

    a.frame();  // the engine that runs a frame is the current one
    EXPECT_EQ(objectOfA.get(), inA);
    EXPECT_EQ(markerOfA.get(), inA->getComponent<Marker>());
    EXPECT_EQ(objectOfB.get(), nullptr);

    // The ids each engine hands out count on their own.
    const uint64_t voiceA = inA->addComponent<engine::AudioSource>().voiceId();
    b.engine->makeCurrent();
    EXPECT_EQ(inB->addComponent<engine::AudioSource>().voiceId(), voiceA);
    EXPECT_EQ(b.engine->newId<Other>(), 1u);
    EXPECT_EQ(b.engine->newId<Other>(), 2u);
    EXPECT_EQ(a.engine->newId<Other>(), 1u);

    b.engine.reset();  // with B gone, A runs again
    EXPECT_EQ(objectOfA.get(), inA);
    EXPECT_EQ(objectOfB.get(), nullptr);
}

TEST(Identity, AHandleMadeForTheWrongTypeResolvesToNothing) {
    EngineFixture f;
    f.load([](engine::Scene& s) { s.createObject("Thing").addComponent<Marker>(); });
    GameObject& thing = *f.current().find("Thing");
    const engine::HandleId objectId = thing.handleId();
    const engine::HandleId markerId = thing.getComponent<Marker>()->handleId();

    EXPECT_EQ(Handle<GameObject>::fromId(objectId).get(), &thing);
    EXPECT_EQ(Handle<Marker>::fromId(markerId).get(), thing.getComponent<Marker>());
    EXPECT_EQ(Handle<Component>::fromId(markerId).get(), thing.getComponent<Marker>()) << "a base type is its type too";
    EXPECT_EQ(Handle<Other>::fromId(markerId).get(), nullptr);
    EXPECT_EQ(Handle<Marker>::fromId(objectId).get(), nullptr);
    EXPECT_EQ(Handle<GameObject>::fromId(markerId).get(), nullptr);

    // An id whose slot now holds something of another type names nothing either.
    engine::HandleId forged = markerId;
    forged.type = objectId.type;
    EXPECT_EQ(Handle<Component>::fromId(forged).get(), nullptr);
    engine::destroy(*thing.getComponent<Marker>());
    f.frame();
    EXPECT_EQ(Handle<Marker>::fromId(markerId).get(), nullptr);
}

using IdentityDeathTest = ::testing::Test;

TEST_F(IdentityDeathTest, ACallersMistakeAtTheEnginesEdgeStopsWithItsReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            EngineFixture f;
            f.load([](engine::Scene& s) { s.createObject("Doomed"); });
            GameObject& doomed = *f.current().find("Doomed");
            engine::destroy(doomed);
            doomed.addComponent<Marker>();
        },
        "addComponent: the object is being destroyed");
    EXPECT_DEATH(
        {
            EngineFixture a;
            a.load([](engine::Scene& s) { s.createObject("InA"); });
            GameObject& inA = *a.current().find("InA");
            EngineFixture b;
            b.engine->destroy(inA);
        },
        "destroy: the object belongs to another engine");
    EXPECT_DEATH(
        {
            EngineFixture a;
            a.load([](engine::Scene& s) { s.createObject("InA"); });
            GameObject& inA = *a.current().find("InA");
            EngineFixture b;
            b.load([&](engine::Scene& s) { s.createObject("Child", &inA.transform()); });
        },
        "setParent: the parent is an object of another scene or engine");
    EXPECT_DEATH(
        {
            EngineFixture f;
            struct Reentrant : engine::System {
                engine::Engine* e = nullptr;
                void onAfterLateUpdate() override { e->runStage(engine::FrameStage::AfterLateUpdate); }
            } s;
            s.e = f.engine.get();
            f.engine->addSystem(s);
            f.frame();
        },
        "a frame stage was run from inside its own run");
}

}  // namespace
