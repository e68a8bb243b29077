// What the story looks like drawn: the dark house in the carried flashlight's
// cone, and the other world's forest under its moon. The game runs headless
// on the driver's clock and the renderer draws its frames into this
// process's hidden window.

#include <stb_image_write.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/sim_driver.hpp"
#include "engine/anim/animation_system.hpp"
#include "engine/anim/animator.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/render_settings.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "scenes/game.hpp"
#include "scenes/game_content.hpp"
#include "scenes/model_look.hpp"
#include "tests/window/drawing_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using window_test::Picture;

class StoryLook : public window_test::Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        if (IsSkipped()) return;
        engine_.reset();  // the driver's engine is the one drawn
        dir_ = fs::temp_directory_path() / ("grisk-story-look-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        renderer_.setTextureFolder("textures");
        sim_ = std::make_unique<app::SimDriver>(app::SimOptions{scenes::gameDefinition(), dir_ / "data", 1, false}, out_);
        sim_->engine().screen().setSize(kW, kH);
        // Past the intro: the lamp has broken and the house is dark.
        run("load 1\nwait 12\n");
    }
    void TearDown() override {
        sim_.reset();
        Drawing::TearDown();
        fs::remove_all(dir_);
    }

    void run(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream err;
        ASSERT_EQ(sim_->run(in, err), 0) << err.str();
    }
    engine::GameObject* object(const std::string& name) { return sim_->engine().scene().find(name, true); }
    // Puts the player's feet at `at` (the controller off while it moves, as the
    // story moves them) and turns the view onto `target`.
    void stand(const engine::Vec3& at, const engine::Vec3& target) {
        engine::GameObject* body = object("Player");
        ASSERT_NE(body, nullptr);
        auto* controller = body->getComponent<engine::CharacterController>();
        if (controller) controller->setEnabled(false);
        body->transform().setPosition(at);
        if (controller) controller->setEnabled(true);
        sim_->runFrames(2);
        auto* look = body->getComponentInChildren<game::PlayerCamController>();
        ASSERT_NE(look, nullptr);
        look->lookAt(target);
        sim_->runFrames(2);
    }
    // The frame as a phone at medium quality draws it (shadows on).
    Picture frame(const std::string& name) {
        renderer_.render(sim_->engine(), nullptr, kW, kH,
                         engine::gl::RenderOptions::of(engine::DisplayOptions{}, engine::Quality::Medium));
        Picture p = readBack();
        // Kept where a failure's message says, to look at.
        last_ = fs::temp_directory_path() / ("grisk-story-look-" + name + ".png");
        stbi_write_png(last_.c_str(), p.width, p.height, 3, p.rgb.data(), p.width * 3);
        return p;
    }
    static float mean(const Picture& p, int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += p.luminance(x, y);
        return static_cast<float>(sum / ((x1 - x0) * (y1 - y0)));
    }

    fs::path dir_, last_;
    std::ostringstream out_;
    std::unique_ptr<app::SimDriver> sim_;
};

TEST_F(StoryLook, TheFlashlightsConeLightsTheStudysBackWallBrighterThanTheDarkAroundIt) {
    // In the study, two metres from its back wall, the safe below the view.
    engine::GameObject* torch = object("PlayerFlashlight");
    ASSERT_NE(torch, nullptr);
    stand({20, 6.45f, -37.6f}, {20, 6.4f, -40});
    ASSERT_FALSE(torch->activeInHierarchy()) << "the flashlight is on before it is picked up";
    const Picture dark = frame("house-dark");
    torch->setActive(true);
    sim_->runFrames(1);
    const Picture lit = frame("house-lit");

    const int cx = kW / 2, cy = kH / 2;
    const float cone = mean(lit, cx - 20, cy - 15, cx + 20, cy + 15);
    // The corners: outside the cone, where only the glow and the fog reach.
    const float corners = (mean(lit, 0, 0, 30, 25) + mean(lit, kW - 30, 0, kW, 25)) / 2;
    EXPECT_GT(cone, 60) << "the wall in the cone is not lit: " << last_;
    EXPECT_GT(cone, corners * 2 + 10) << "the cone is no brighter than around it: " << last_;
    EXPECT_GT(lit.variance(0, 0, kW, kH), 50) << "a flat picture: " << last_;
    // Switched on, it is what lights the wall.
    EXPECT_GT(cone, mean(dark, cx - 20, cy - 15, cx + 20, cy + 15) + 30) << "the flashlight adds nothing";
    // Before it, the glow still shows the room: not black.
    EXPECT_GT(dark.variance(0, 0, kW, kH), 2) << "the house without the flashlight is blank";
    EXPECT_GT(mean(dark, 0, 0, kW, kH), 4) << "the house without the flashlight is black";
}

TEST_F(StoryLook, TheForestUnderItsMoonIsNotBlank) {
    // The house gone and the other world in, as the safe's screamer leaves it.
    engine::GameObject *world = object("AnotherWorld"), *house = object("Environment"),
                       *landing = object("ForestLanding"), *tree = object("Tree11");
    ASSERT_TRUE(world && house && landing && tree);
    world->setActive(true);
    house->setActive(false);
    engine::renderSettings(sim_->engine().scene()).fogEndDistance = 25;
    const engine::Vec3 feet = landing->transform().position();
    // Level, at the trunk of a tree a few metres off.
    stand(feet, {tree->transform().position().x, feet.y + 0.7f, tree->transform().position().z});
    const Picture p = frame("forest");
    EXPECT_GT(p.variance(0, 0, kW, kH), 20) << "the forest is a flat picture: " << last_;
    EXPECT_GT(mean(p, 0, 0, kW, kH), 8) << "the forest is black: " << last_;
    // The ground below the horizon is lit, not only the fog's colour.
    EXPECT_GT(mean(p, 0, kH * 3 / 4, kW, kH), 10) << "the forest floor is not lit: " << last_;
}

}  // namespace

namespace {

// A skinned caster in a spot light's beam: its shadow on the wall takes the
// pose the colour pass draws, not the pose it was modelled in.
class SkinnedShadow : public window_test::Drawing {};

TEST_F(SkinnedShadow, TheGrisksShadowTakesItsAnimatedPose) {
    const auto model = scenes::gameModel("grisk");
    ASSERT_NE(model->skeleton, nullptr) << "no skinned Grisk in the build's content";
    engine::AnimationSystem::install(*engine_);
    engine::Animator* animator = nullptr;
    const Picture standing = draw(
        [&](engine::Scene& s) {
            s.find("Sun")->getComponent<engine::Light>()->setEnabled(false);
            engine::renderSettings(s).ambientColor = {0.01f, 0.01f, 0.01f, 1};
            engine::GameObject& wall = box(s, {0, 0, 6}, {0.8f, 0.8f, 0.8f, 1});
            wall.transform().setLocalScale({40, 40, 1});
            // From the right, so the shadow falls on the middle of the wall and
            // the Grisk itself stands at the right of the view.
            engine::GameObject& lamp = s.createObject("Lamp");
            lamp.transform().setPosition({3, 0, 0});
            lamp.transform().setRotation(glm::quatLookAtLH(glm::normalize(engine::Vec3(-3, 0, 6)), engine::Vec3(0, 1, 0)));
            auto& l = lamp.addComponent<engine::Light>();
            l.type = engine::Light::Type::Spot;
            l.spotAngle = 70;
            l.range = 20;
            l.intensity = 4;
            engine::GameObject& grisk = s.createObject("Grisk");
            grisk.transform().setPosition({1.5f, -1, 3});
            animator = &scenes::addSkinnedLook(grisk, *model);
            animator->addSkeletalState("die", model->clip("die"));
            animator->play("die");
        },
        {.shadowMapSize = 1024});
    ASSERT_NE(animator, nullptr);
    // Shadowed pixels of the lit wall left of the Grisk, where only its
    // shadow falls (the Grisk itself stands further right).
    auto shadowed = [](const Picture& p, int x, int y) { return p.luminance(x, y) < 60; };
    constexpr int x0 = 100, x1 = 190, y0 = 30, y1 = 150;
    // Some seconds into its clip the Grisk's limbs are elsewhere, and so is their shadow.
    for (int i = 0; i < 240; ++i) {
        clock_->advance(1.0 / 60);
        engine_->frame();
    }
    const Picture fallen = redraw([](engine::Scene&) {});
    int before = 0, after = 0, changed = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            before += shadowed(standing, x, y) ? 1 : 0;
            after += shadowed(fallen, x, y) ? 1 : 0;
            changed += shadowed(standing, x, y) != shadowed(fallen, x, y) ? 1 : 0;
        }
    ASSERT_GT(before, 400) << "the Grisk casts no shadow on the wall";
    EXPECT_GT(after, 400) << "the posed Grisk casts no shadow";
    EXPECT_GT(changed, 300) << "the shadow kept the pose the Grisk was modelled in";
}

}  // namespace
