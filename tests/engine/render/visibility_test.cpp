/*
 * Runs frames with cameras and renderers in various places and checks when a renderer counts as
 * visible and which reports the components on its object receive. A test loads a scene, runs
 * frames so that the visibility stage updates, changes something, runs more frames and then
 * compares the counts kept by the probe. Reports mark changes from unseen to seen and back, so the
 * counts must not grow while nothing changes. The number of frames run before a check is part of
 * what is tested.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using render_test::probe;
using render_test::RenderFixture;
using render_test::renderer;
using render_test::VisibilityProbe;

class VisibilityTest : public RenderFixture {
protected:
    // One camera at the origin looking along +Z, and a box 10 m behind it.
    void loadCameraAndBoxBehind() {
        load([this](Scene& s) {
            eye = &addCamera(s, "eye", {0, 0, 0});
            box = &addBox(s, "box", {0, 0, -10});
        });
    }
    // Sets the whole rotation, so yaw is absolute: 180 faces the box behind and 0 looks ahead
    // again.
    void face(Camera& c, float yaw) { c.transform().setEulerAngles({0, yaw, 0}); }

    // Both point into the loaded scene and must not be used once another scene has replaced it.
    Camera* eye = nullptr;
    GameObject* box = nullptr;
};

TEST_F(VisibilityTest, TurningTowardsAndAwayReportsOnceEach) {
    loadCameraAndBoxBehind();
    runFrames(3);
    EXPECT_FALSE(renderer(*box).isVisible());
    EXPECT_EQ(probe(*box).visible, 0);

    face(*eye, 180);
    runFrames(5);
    EXPECT_TRUE(renderer(*box).isVisible());
    EXPECT_EQ(probe(*box).visible, 1);
    EXPECT_EQ(probe(*box).invisible, 0);

    face(*eye, 0);
    runFrames(5);
    EXPECT_FALSE(renderer(*box).isVisible());
    // Comparing the whole history also shows that the unseen frames at the start produced no
    // report of their own.
    EXPECT_EQ(probe(*box).order, (std::vector<std::string>{"visible", "invisible"}));
}

TEST_F(VisibilityTest, ReportComesInTheFrameTheCameraTurns) {
    loadCameraAndBoxBehind();
    runFrames(1);
    face(*eye, 180);
    // A single frame has to be enough: visibility must be worked out after the turn and reported
    // within the same frame.
    runFrames(1);
    EXPECT_EQ(probe(*box).visible, 1);
}

TEST_F(VisibilityTest, InvisibleOnlyOnceNeitherCameraSeesIt) {
    Camera* other = nullptr;
    load([&](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        // From x = 5 the box lies about 27 degrees off the view axis, which is still inside this
        // camera's view.
        other = &addCamera(s, "other", {5, 0, 0});
        box = &addBox(s, "box", {0, 0, 10});
    });
    runFrames(2);
    EXPECT_EQ(probe(*box).visible, 1) << "two cameras seeing it is still one report";

    face(*eye, 180);
    // State is kept per renderer across all cameras, so losing one of two views is no change.
    runFrames(3);
    EXPECT_EQ(probe(*box).invisible, 0) << "the other camera still sees it";
    EXPECT_TRUE(renderer(*box).isVisible());

    face(*other, 180);
    runFrames(3);
    EXPECT_EQ(probe(*box).invisible, 1);

    // One camera turning back is enough for a second report, though the first still looks away.
    face(*other, 0);
    runFrames(2);
    EXPECT_EQ(probe(*box).visible, 2);
}

TEST_F(VisibilityTest, DisabledOrInactiveCameraSeesNothing) {
    GameObject* second = nullptr;
    load([&](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        second = &addCamera(s, "second", {0, 0, 0}).gameObject();
        box = &addBox(s, "box", {0, 0, 10});
    });
    runFrames(2);
    // One camera is switched off as a component and the other through its object. Both must stop
    // counting, or the box would remain visible.
    eye->setEnabled(false);
    second->setActive(false);
    runFrames(2);
    EXPECT_EQ(probe(*box).invisible, 1);
    EXPECT_FALSE(renderer(*box).isVisible());
}

// The renderer stops being drawn while visible; its object hears of it when still active.
struct LossCase {
    const char* name;
    // Plain function pointers, so the lambdas given below cannot capture anything and get the box
    // as an argument.
    void (*lose)(GameObject& box);
    void (*restore)(GameObject& box);  // null: cannot come back
    // Reports expected after the loss; 0 when the object itself is inactive and cannot receive
    // one.
    int invisibleReports;
};

class VisibilityLossTest : public VisibilityTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(VisibilityLossTest, ReportsAsNoLongerSeen) {
    const LossCase& c = GetParam();
    load([this](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        box = &addBox(s, "box", {0, 0, 10});
    });
    runFrames(2);
    ASSERT_EQ(probe(*box).visible, 1);

    c.lose(*box);
    runFrames(3);
    EXPECT_EQ(probe(*box).invisible, c.invisibleReports);
    // The renderer must leave the list even in the case where nobody receives a report.
    EXPECT_TRUE(visibility->visibleRenderers().empty());

    // Ends here for the destroyed renderer, because the checks below would look it up on the box.
    if (!c.restore) return;
    c.restore(*box);
    runFrames(2);
    EXPECT_EQ(probe(*box).visible, 2) << "seen again, reported again";
    EXPECT_TRUE(renderer(*box).isVisible());
}

// The last argument names each test after its case, so the names have to be unique and valid as
// GoogleTest names, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibilityLossTest,
    ::testing::Values(
        LossCase{"RendererDisabled", [](GameObject& b) { renderer(b).setEnabled(false); },
                 [](GameObject& b) { renderer(b).setEnabled(true); }, 1},
        // Its object is inactive, so nobody is there to hear it.
        LossCase{"ObjectDeactivated", [](GameObject& b) { b.setActive(false); },
                 [](GameObject& b) { b.setActive(true); }, 0},
        LossCase{"RendererDestroyed", [](GameObject& b) { engine::destroy(renderer(b)); }, nullptr, 1},
        LossCase{"MeshRemoved", [](GameObject& b) { renderer(b).mesh = nullptr; },
                 [](GameObject& b) { renderer(b).mesh = engine::Mesh::box(); }, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(VisibilityTest, ObjectBeingDestroyedHearsNothingMore) {
    // Counted in the test itself, because the probe is gone after the frames below and can no
    // longer be asked.
    int invisible = 0;
    load([this](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        box = &addBox(s, "box", {0, 0, 10});
    });
    runFrames(2);
    // Its components live until the end of the next frame, past its render stage.
    probe(*box).whenInvisible = [&] { ++invisible; };
    engine::destroy(*box);
    runFrames(3);
    EXPECT_EQ(invisible, 0);
    EXPECT_TRUE(visibility->visibleRenderers().empty());
}

TEST_F(VisibilityTest, ReportsReachOnlyEnabledComponents) {
    VisibilityProbe* off = nullptr;
    load([&](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        box = &addBox(s, "box", {0, 0, 10});
        off = &box->addComponent<VisibilityProbe>();
        off->setEnabled(false);
    });
    runFrames(2);
    // Both probes sit on the same object and see the same event; the enabled one shows that a
    // report was really sent.
    EXPECT_EQ(probe(*box).visible, 1);
    EXPECT_EQ(off->visible, 0);
}

TEST_F(VisibilityTest, EachRendererOfAnObjectReportsOnItsOwn) {
    load([this](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        box = &addBox(s, "box", {0, 0, 10});
        auto& sprite = box->addComponent<engine::SpriteRenderer>();
        sprite.sprite = "eyes";
    });
    runFrames(2);
    // The mesh and the sprite each become visible, so one probe hears two reports in total.
    EXPECT_EQ(probe(*box).visible, 2);
    box->getComponent<engine::SpriteRenderer>()->setEnabled(false);
    runFrames(2);
    EXPECT_EQ(probe(*box).invisible, 1) << "the mesh is still seen";
    EXPECT_TRUE(renderer(*box).isVisible());
}

TEST_F(VisibilityTest, ChangesMadeInAReportTakeEffectNextFrame) {
    load([this](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        box = &addBox(s, "box", {0, 0, 10});
    });
    // A monster that hides the moment it is seen.
    probe(*box).whenVisible = [this] { renderer(*box).setEnabled(false); };
    // The callback disables the renderer while reports are being sent. The loss must wait for the
    // next frame, so that no visible and invisible report are mixed within one frame.
    runFrames(1);
    EXPECT_EQ(probe(*box).visible, 1);
    EXPECT_EQ(probe(*box).invisible, 0);
    runFrames(1);
    EXPECT_EQ(probe(*box).invisible, 1);
}

TEST_F(VisibilityTest, RendererWithoutGeometryIsNeverSeen) {
    GameObject* empty = nullptr;
    load([&](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        empty = &addBox(s, "empty", {0, 0, 10});
        // The renderer stays enabled and in front of the camera; having no mesh is the sole reason
        // it is unseen.
        renderer(*empty).mesh = nullptr;
    });
    runFrames(2);
    EXPECT_EQ(probe(*empty).visible, 0);
}

TEST_F(VisibilityTest, DistanceAgainstTheClipPlanes) {
    struct Case {
        float z;       // box centre along the view; the box is 1 m deep
        bool visible;
    };
    // The box reaches 0.5 either way from its centre. At 0.1 it spans -0.4 to 0.6 and crosses the
    // near plane at 0.3; at 999.8 it ends at 1000.3, past the far plane at 1000; at 1000.6 it
    // starts at 1000.1. Boxes in front do not hide those behind, so all cases can share one scene.
    const Case cases[] = {
        {5, true},
        {-5, false},       // behind
        {0.1f, true},      // around the eye: its far half crosses the near plane
        {999.8f, true},    // crosses the far plane
        {1000.6f, false},  // wholly beyond it
    };
    std::vector<GameObject*> boxes;
    load([&](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        // Filled in the order of the cases, so the same index fits both lists below.
        for (const Case& c : cases) boxes.push_back(&addBox(s, "box", {0, 0, c.z}));
    });
    runFrames(1);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(renderer(*boxes[i]).isVisible(), cases[i].visible) << "box at z=" << cases[i].z;
}

TEST_F(VisibilityTest, SmallThingInsideTheNearPlaneIsNotSeen) {
    load([this](Scene& s) {
        eye = &addCamera(s, "eye", {0, 0, 0});
        box = &addBox(s, "speck", {0, 0, 0.15f});
        box->transform().setLocalScale(Vec3(0.1f));  // spans z 0.10..0.20, all nearer than 0.3
    });
    runFrames(1);
    EXPECT_FALSE(renderer(*box).isVisible());
    // Moving the near plane in front of the speck, which starts at 0.10, makes it visible without
    // moving anything.
    eye->setNearClipPlane(0.05f);
    runFrames(1);
    EXPECT_TRUE(renderer(*box).isVisible());
}

TEST_F(VisibilityTest, SceneReloadDropsStateWithoutReportsAndResetsFog) {
    load([this](Scene& s) {
        engine::renderSettings(s).fogEnabled = true;
        engine::renderSettings(s).fogEndDistance = 20;
        eye = &addCamera(s, "eye", {0, 0, 0});
        box = &addBox(s, "box", {0, 0, 10});
    });
    runFrames(2);
    ASSERT_EQ(probe(*box).visible, 1);
    scene(1, [](Scene& s) { s.createObject("empty"); }, false);
    engine->loadScene(1);
    // The load is carried out in this frame; afterwards box and eye are dangling and are not used
    // again.
    runFrames(1);
    EXPECT_FALSE(engine::renderSettings(engine->scene()).fogEnabled);
    // The end distance is back at its default of 300, not the 20 set by the first scene.
    EXPECT_EQ(engine::renderSettings(engine->scene()).fogEndDistance, 300);
    EXPECT_TRUE(visibility->visibleRenderers().empty());
    runFrames(2);  // the old scene's renderers are gone: nothing may touch them (ASan watches)
}

TEST_F(VisibilityTest, InstallingTwiceKeepsOneSystem) {
    EXPECT_EQ(&engine::VisibilitySystem::install(*engine), visibility);
    EXPECT_EQ(engine::VisibilitySystem::find(), visibility);
    loadCameraAndBoxBehind();
    face(*eye, 180);
    runFrames(2);
    // A second system would send its own report and make this 2.
    EXPECT_EQ(probe(*box).visible, 1);
}

}  // namespace
