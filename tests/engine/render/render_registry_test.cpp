/*
 * Checks that the registry's lists of cameras, renderers and lights, and the main camera, follow
 * components as they are enabled, disabled, destroyed or unloaded with their scene. Enabling and
 * activity changes are expected to show at once, while destroying an object or loading a scene is
 * followed by a frame before the lists are read. The last test runs an Engine of its own, without
 * the fixture, to show that render settings start afresh with each scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/render_settings.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::MeshRenderer;
using engine::Renderer;
using engine::Scene;
using render_test::RenderFixture;
using render_test::renderer;

using RenderRegistryTest = RenderFixture;

// Keeps the order of the list, so one vector comparison checks both who is listed and in which
// order.
std::vector<std::string> names(const std::vector<Renderer*>& rs) {
    std::vector<std::string> out;
    for (Renderer* r : rs) out.push_back(r->gameObject().name);
    return out;
}

TEST_F(RenderRegistryTest, ListsFollowEnablingActivityAndDestroyInCreationOrder) {
    GameObject *a = nullptr, *b = nullptr, *c = nullptr;
    load([&](Scene& s) {
        a = &addBox(s, "a", {0, 0, 5});
        b = &addBox(s, "b", {0, 0, 5});
        c = &addBox(s, "c", {0, 0, 5});
    });
    engine::RenderRegistry& registry = engine::RenderRegistry::install(*engine);
    EXPECT_EQ(names(registry.renderers().items()), (std::vector<std::string>{"a", "b", "c"}));

    // Two different ways out of the list: disabling the component and deactivating its object. No
    // frame runs in between, so the list must already be right when it is read.
    renderer(*a).setEnabled(false);
    b->setActive(false);
    EXPECT_EQ(names(registry.renderers().items()), (std::vector<std::string>{"c"}));

    // Back in the order they were made, not the order they came back in.
    b->setActive(true);
    renderer(*a).setEnabled(true);
    EXPECT_EQ(names(registry.renderers().items()), (std::vector<std::string>{"a", "b", "c"}));

    engine::destroy(*b);
    // Destruction is completed by running a frame; the remaining entries must keep their relative
    // order.
    runFrames(1);
    EXPECT_EQ(names(registry.renderers().items()), (std::vector<std::string>{"a", "c"}));
}

TEST_F(RenderRegistryTest, MainCameraKeepsCreationOrderWhenCamerasComeBack) {
    Camera *first = nullptr, *second = nullptr;
    load([&](Scene& s) {
        first = &addCamera(s, "first", {0, 0, 0});
        second = &addCamera(s, "second", {0, 0, 0});
    });
    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // Appending the returning camera at the end would leave the second one as main; it has to go
    // back to its place in front.
    first->setEnabled(true);
    EXPECT_EQ(Camera::main(), first);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{first, second}));
}

TEST_F(RenderRegistryTest, AnUnloadedSceneLeavesNothingListed) {
    load([&](Scene& s) {
        addCamera(s, "eye", {0, 0, 0});
        addBox(s, "box", {0, 0, 5});
        s.createObject("lamp").addComponent<engine::Light>();
    });
    engine::RenderRegistry& registry = engine::RenderRegistry::install(*engine);
    // Confirms that the light was listed before, so the zero after the load shows a removal.
    EXPECT_EQ(registry.lights().size(), 1u);
    engine->registerScene(1, [](Scene& s) { s.createObject("empty"); });
    // Takes effect in the frame that follows, so the registry is read after it.
    engine->loadScene(1);
    runFrames(1);
    EXPECT_EQ(registry.cameras().size(), 0u);
    EXPECT_EQ(registry.renderers().size(), 0u);
    EXPECT_EQ(registry.lights().size(), 0u);
    EXPECT_EQ(Camera::main(), nullptr);
}

// Without the visibility system too: the settings belong to the scene.
TEST(RenderSettingsOfAScene, StartFromTheDefaultsInEachNewScene) {
    engine::Engine runtime(std::make_unique<engine::ManualClock>());
    runtime.registerScene(0, [](Scene& s) {
        engine::RenderSettings& look = engine::renderSettings(s);
        look.fogEnabled = true;
        look.fogEndDistance = 20;
        look.ambientColor = {1, 0, 0, 1};
    });
    runtime.registerScene(1, [](Scene& s) { s.createObject("empty"); });
    runtime.loadSceneNow(0);
    EXPECT_TRUE(engine::renderSettings(runtime.scene()).fogEnabled);

    // Goes from the customised scene to the plain one, back, and to the plain one again. This
    // shows that settings do not leak into the next scene and that scene 0 gets its own values
    // again on a repeated load.
    for (int scene : {1, 0, 1}) {
        runtime.loadSceneNow(scene);
        const engine::RenderSettings& look = engine::renderSettings(runtime.scene());
        // Expected values come from a fresh object, so changing a default does not break the test.
        const engine::RenderSettings defaults;
        EXPECT_EQ(look.fogEnabled, scene == 0) << "scene " << scene;
        EXPECT_EQ(look.fogEndDistance, scene == 0 ? 20 : defaults.fogEndDistance) << "scene " << scene;
        EXPECT_EQ(look.ambientColor, scene == 0 ? engine::Vec4(1, 0, 0, 1) : defaults.ambientColor);
    }
}

}  // namespace
