#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_mesh_source.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/visibility_system.hpp"
#include "game/stalker/grisk.hpp"
#include "game/stalker/grisk_part.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;

// A Grisk with a renderer, two parts and an audio source on a flat floor with
// a navmesh, a camera at the origin looking along +Z and a player to chase.
struct GriskScene : ::testing::Test {
    testing_support::EngineFixture f{testing_support::EngineFixture::Log::Captured};
    game::Grisk* grisk = nullptr;
    engine::GameObject* body = nullptr;
    engine::GameObject* partA = nullptr;
    engine::GameObject* partB = nullptr;
    engine::GameObject* player = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::AudioSource* voice = nullptr;

    void SetUp() override {
        engine::NavigationSystem::install(*f.engine);
        engine::VisibilitySystem::install(*f.engine);
        engine::AudioSystem::install(*f.engine);
        f.scene(0, [&](engine::Scene& s) {
            auto& floor = s.createObject("Floor");
            floor.addComponent<engine::NavMeshSource>().setMesh({{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}},
                                                                {0, 1, 2, 0, 2, 3});
            auto& cam = s.createObject("Camera");
            cam.transform().setPosition({0, 1, -5});
            cam.addComponent<engine::Camera>();

            player = &s.createObject("Player");
            player->transform().setPosition({-3, 0, -5});

            body = &s.createObject("Grisk");
            body->transform().setPosition({0, 0, 5});
            body->addComponent<engine::MeshRenderer>().mesh = engine::Mesh::box();
            voice = &body->addComponent<engine::AudioSource>();
            agent = &body->addComponent<engine::NavMeshAgent>();
            agent->speed = 0;  // stays put, so only its destination moves
            partA = &s.createObject("PartA", &body->transform());
            partB = &s.createObject("PartB", &body->transform());
            grisk = &body->addComponent<game::Grisk>();
            grisk->player = &player->transform();
            grisk->griskParts = {*partA, *partB};
        });
        f.frame();
    }
};

TEST_F(GriskScene, StartTakesTheAgentAndTheAudioSource) {
    EXPECT_EQ(grisk->griskAgent.get(), agent);
    EXPECT_EQ(grisk->audioSource.get(), voice);
    EXPECT_TRUE(f.log().contains("agent Grisk"));
}

TEST_F(GriskScene, SetVisibleShowsAndHidesEveryPartAndTheVoice) {
    for (const bool visible : {false, true, false}) {
        grisk->setVisible(visible);
        EXPECT_EQ(grisk->griskEnabled, visible);
        EXPECT_EQ(voice->enabled(), visible);
        EXPECT_EQ(partA->activeSelf(), visible);
        EXPECT_EQ(partB->activeSelf(), visible);
    }
}

TEST_F(GriskScene, OnlyASightingWhileShownCounts) {
    // On screen from the first frame, but hidden then: the report does not count.
    f.frames(2);
    EXPECT_FALSE(grisk->userSeeGrisk);
    // Shown while already on screen: no new report, still not seen.
    grisk->setVisible(true);
    f.frames(3);
    EXPECT_FALSE(grisk->userSeeGrisk);
    // Off screen, then back: that report counts.
    body->transform().setPosition({0, 0, -15});
    f.frames(2);
    EXPECT_FALSE(grisk->userSeeGrisk);
    body->transform().setPosition({0, 0, 5});
    f.frames(2);
    EXPECT_TRUE(grisk->userSeeGrisk);
    // Leaving the screen clears it even while shown.
    body->transform().setPosition({0, 0, -15});
    f.frames(2);
    EXPECT_FALSE(grisk->userSeeGrisk);
}

TEST_F(GriskScene, ChasesWhereThePlayerIsEveryHalfSecond) {
    auto destinationNear = [&](Vec3 p) { return glm::distance(agent->destination(), p) < 0.3f; };
    f.seconds(0.4);
    EXPECT_FALSE(destinationNear({-3, 0, -5}));
    f.seconds(0.15);
    EXPECT_TRUE(destinationNear({-3, 0, -5}));
    player->transform().setPosition({6, 0, 2});
    f.seconds(0.35);  // the next destination is due 0.5 s after the last
    EXPECT_TRUE(destinationNear({-3, 0, -5}));
    f.seconds(0.15);
    EXPECT_TRUE(destinationNear({6, 0, 2}));
}

}  // namespace

namespace {

// A Grisk whose only renderer is on its shown part: the player sees it only
// while it is shown and in view, wherever it was hidden before.
TEST(GriskPart, TheShownPartInViewIsWhatThePlayerSees) {
    testing_support::EngineFixture f{testing_support::EngineFixture::Log::Captured};
    engine::VisibilitySystem::install(*f.engine);
    engine::AudioSystem::install(*f.engine);
    game::Grisk* grisk = nullptr;
    engine::GameObject* root = nullptr;
    f.scene(0, [&](engine::Scene& s) {
        auto& cam = s.createObject("Camera");
        cam.transform().setPosition({0, 1, -5});
        cam.addComponent<engine::Camera>();
        root = &s.createObject("Grisk");
        root->transform().setPosition({0, 0, 5});  // in view while hidden
        auto& part = s.createObject("Body", &root->transform());
        part.addComponent<engine::MeshRenderer>().mesh = engine::Mesh::box();
        part.addComponent<game::GriskPart>();
        grisk = &root->addComponent<game::Grisk>();
        grisk->griskParts = {part};
        part.setActive(false);
    });
    f.frames(2);
    EXPECT_FALSE(grisk->userSeeGrisk);

    grisk->setVisible(true);
    f.frames(2);
    EXPECT_TRUE(grisk->userSeeGrisk) << "shown where the camera looks";

    grisk->setVisible(false);
    f.frames(2);
    EXPECT_FALSE(grisk->userSeeGrisk) << "hidden";

    root->transform().setPosition({1, 0, 6});
    grisk->setVisible(true);
    f.frames(2);
    EXPECT_TRUE(grisk->userSeeGrisk) << "shown again in view after it was hidden there";

    root->transform().setPosition({0, 0, -40});  // behind the camera
    f.frames(2);
    EXPECT_FALSE(grisk->userSeeGrisk);
}

}  // namespace
