// What the renderer makes of the scenes the story and survival build: the
// flashlight's cone and its shadow in a dark room, textures and their
// drifting offset, swapped materials, world sprites, fog and the screen
// effects changing from one frame to the next.

#include <stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/analog_glitch.hpp"
#include "engine/render/film_grain.hpp"
#include "engine/render/full_screen_pass.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/support/content_root.hpp"
#include "tests/support/log_capture.hpp"
#include "engine/render/gl/shadow_pass.hpp"
#include "tests/window/drawing_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using window_test::Picture;

class Lighting : public window_test::Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        if (IsSkipped()) return;
        dir_ = fs::temp_directory_path() / ("grisk-lighting-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "textures");
        // The font is loaded by now; the textures, read as they are first drawn, come from here.
        content_.emplace(dir_);
        renderer_.setTextureFolder("textures");
    }
    void TearDown() override {
        Drawing::TearDown();
        content_.reset();
        fs::remove_all(dir_);
    }

    // A PNG in the texture folder, each pixel from `at(x, y)` as rgba.
    template <typename F>
    void writeTexture(const std::string& name, int w, int h, F at) {
        std::vector<unsigned char> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::array<unsigned char, 4> c = at(x, y);
                px.insert(px.end(), c.begin(), c.end());
            }
        ASSERT_TRUE(stbi_write_png((dir_ / "textures" / (name + ".png")).c_str(), w, h, 4, px.data(), w * 4));
    }

    // The Sun out and almost no ambient light: the house with its lamp broken.
    static void darkRoom(engine::Scene& s) {
        s.find("Sun")->getComponent<engine::Light>()->setEnabled(false);
        engine::renderSettings(s).ambientColor = {0.01f, 0.01f, 0.01f, 1};
    }
    static engine::GameObject& wall(engine::Scene& s, float z) {
        engine::GameObject& w = box(s, {0, 0, z}, {0.8f, 0.8f, 0.8f, 1});
        w.transform().setLocalScale({40, 40, 1});
        return w;
    }
    // A spot light on a child of the camera, as the player holds the flashlight.
    static engine::Light& flashlight(engine::Scene& s) {
        engine::GameObject& hand = s.createObject("Flashlight", &s.find("Camera")->transform());
        auto& l = hand.addComponent<engine::Light>();
        l.type = engine::Light::Type::Spot;
        l.spotAngle = 30;
        l.range = 15;
        l.intensity = 3;
        return l;
    }
    // The pixel `degrees` to the right of the middle, on the middle row.
    static int columnAt(float degrees) {
        return kW / 2 + static_cast<int>(std::lround(std::tan(degrees * 3.14159265f / 180) /
                                                      std::tan(30 * 3.14159265f / 180) * (kH / 2)));
    }
    // For each row of [y0, y1), the first column from the left that is red.
    static std::vector<int> redEdges(const Picture& p, int y0, int y1) {
        std::vector<int> edges;
        for (int y = y0; y < y1; ++y) {
            int x = 0;
            while (x < p.width && pixel(p, x, y)[0] < 128) ++x;
            edges.push_back(x);
        }
        return edges;
    }

    fs::path dir_;
    std::optional<testing_support::ContentRoot> content_;
};

TEST_F(Lighting, TheFlashlightLightsASoftEdgedConeInADarkRoomAndNothingWhileOff) {
    engine::Light* torch = nullptr;
    const Picture on = draw([&](engine::Scene& s) {
        darkRoom(s);
        wall(s, 6);
        torch = &flashlight(s);
    });
    const float centre = on.luminance(kW / 2, kH / 2);
    const float edge = on.luminance(columnAt(13), kH / 2);   // inside the cone's soft rim
    const float spill = on.luminance(columnAt(17), kH / 2);  // just outside the cone
    const float outside = on.luminance(columnAt(30), kH / 2);
    EXPECT_GT(centre, 120) << "the cone is not lit";
    EXPECT_GT(centre, edge + 20) << "the cone has no hot middle and soft edge";
    EXPECT_GT(edge, spill + 20) << "the edge is as dark as outside";
    EXPECT_LT(spill, 60) << "the cone is as wide outside its angle";
    EXPECT_LT(outside, 6) << "light reaches far outside the cone";
    // Farther is dimmer: the same cone on a wall twice as far.
    const Picture far = redraw([](engine::Scene& s) { s.find("Box")->transform().setPosition({0, 0, 12}); });
    EXPECT_LT(far.luminance(kW / 2, kH / 2), centre - 30) << "no falloff with distance";

    // Off until picked up: the same room is dark.
    const Picture off = redraw([&](engine::Scene&) { torch->setEnabled(false); });
    EXPECT_LT(off.luminance(kW / 2, kH / 2), 12);
}

TEST_F(Lighting, ABoxInTheSpotLightsBeamShadowsTheWallBehindItUnlessItsMaterialCastsNone) {
    for (const bool casts : {true, false}) {
        SCOPED_TRACE(casts ? "casting" : "casting no shadow");
        restart();
        auto scene = [casts](engine::Scene& s) {
            darkRoom(s);
            wall(s, 6);
            // From the side, so the shadow falls where the camera sees the wall.
            engine::GameObject& lamp = s.createObject("Lamp");
            lamp.transform().setPosition({3, 0, 0});
            lamp.transform().setRotation(glm::quatLookAtLH(glm::normalize(engine::Vec3(-3, 0, 6)), engine::Vec3(0, 1, 0)));
            auto& l = lamp.addComponent<engine::Light>();
            l.type = engine::Light::Type::Spot;
            l.spotAngle = 40;
            l.range = 20;
            l.intensity = 4;
            auto m = engine::Material::create("blocker");
            m->color = {0.8f, 0.8f, 0.8f, 1};
            m->castShadows = casts;
            box(s, {1.5f, 0, 3}, {}, m).transform().setLocalScale({0.6f, 0.6f, 0.6f});
        };
        const Picture lit = draw(scene, {.shadowMapSize = 0});
        EXPECT_EQ(renderer_.stats().shadowMaps, 0);
        restart();
        const Picture shadowed = draw(scene, {.shadowMapSize = 1024});
        EXPECT_EQ(renderer_.stats().shadowMaps, 1);
        ASSERT_GT(lit.luminance(kW / 2, kH / 2), 60) << "the wall is not in the beam";
        if (casts)
            EXPECT_LT(shadowed.luminance(kW / 2, kH / 2), lit.luminance(kW / 2, kH / 2) * 0.3f) << "no shadow";
        else
            EXPECT_NEAR(shadowed.luminance(kW / 2, kH / 2), lit.luminance(kW / 2, kH / 2), 6) << "a shadow all the same";
        // Beside the shadow the wall is lit as before.
        EXPECT_NEAR(shadowed.luminance(kW / 2, kH / 2 - 40), lit.luminance(kW / 2, kH / 2 - 40), 6);
    }
}

TEST_F(Lighting, AMaterialsDriftingOffsetAndASwappedSlotShowTheNextFrame) {
    // Left half red, right half green.
    writeTexture("screen", 64, 64, [](int x, int) {
        return x < 32 ? std::array<unsigned char, 4>{255, 0, 0, 255} : std::array<unsigned char, 4>{0, 255, 0, 255};
    });
    std::shared_ptr<engine::Material> tv = engine::Material::create("tv");
    tv->mainTexture = "screen";
    const Picture first = draw([&](engine::Scene& s) { box(s, {0, 0, 2}, {}, tv).transform().setLocalScale({2, 2, 1}); });
    const int x = 110, y = kH / 2;
    EXPECT_GT(pixel(first, x, y)[0], 150) << "the texture's left half is not on the screen's left";
    EXPECT_LT(pixel(first, x, y)[1], 40);

    const Picture drifted = redraw([&](engine::Scene&) { tv->mainTextureOffset = {0.5f, 0}; });
    EXPECT_GT(pixel(drifted, x, y)[1], 150) << "the offset did not move the picture";
    EXPECT_LT(pixel(drifted, x, y)[0], 40);

    auto glitch = engine::Material::create("glitch");
    glitch->color = {0, 0, 1, 1};
    const Picture swapped = redraw([&](engine::Scene& s) {
        s.find("Box")->getComponent<engine::MeshRenderer>()->materials[0] = glitch;
    });
    EXPECT_GT(pixel(swapped, x, y)[2], 150) << "the swapped material is not drawn";
    EXPECT_LT(pixel(swapped, x, y)[1], 40);
}

TEST_F(Lighting, TheSecondSlotOfATwoPartMeshIsSwappedOnItsOwn) {
    // A phone: its body the left half, its screen the right, each a sub-mesh with a slot of its own.
    const auto phone = twoPartMesh();
    auto body = engine::Material::create("body"), screen2 = engine::Material::create("screen2"),
         screen3 = engine::Material::create("screen3");
    body->color = {1, 0, 0, 1};
    screen2->color = {0, 1, 0, 1};
    screen3->color = {0, 0, 1, 1};
    engine::MeshRenderer* r = nullptr;
    const Picture p = draw([&](engine::Scene& s) {
        engine::GameObject& o = s.createObject("Phone");
        o.transform().setPosition({0, 0, 1.5f});
        r = &o.addComponent<engine::MeshRenderer>();
        r->mesh = phone;
        r->materials = {body, screen2};
    });
    const int left = kW / 2 - 30, right = kW / 2 + 30, y = kH / 2;
    EXPECT_GT(pixel(p, left, y)[0], 150);
    EXPECT_GT(pixel(p, right, y)[1], 150);
    // Read, changed and written back, as the intro's handler does.
    const Picture changed = redraw([&](engine::Scene&) {
        auto slots = r->materials;
        slots[1] = screen3;
        r->materials = slots;
    });
    EXPECT_GT(pixel(changed, right, y)[2], 150) << "the screen did not change";
    EXPECT_GT(pixel(changed, left, y)[0], 150) << "the body changed with it";
}

TEST_F(Lighting, AMinifiedTextureIsDrawnFromItsMipmapsAsItsAverage) {
    // A one-texel checker: without mipmaps a small copy of it is black and white noise.
    writeTexture("checker", 64, 64, [](int x, int y) {
        const unsigned char v = (x + y) % 2 ? 255 : 0;
        return std::array<unsigned char, 4>{v, v, v, 255};
    });
    auto m = engine::Material::create("checker");
    m->mainTexture = "checker";
    const Picture p = draw([&](engine::Scene& s) { box(s, {0, 0, 12}, {}, m); });
    float lo = 255, hi = 0;
    for (int y = kH / 2 - 2; y <= kH / 2 + 2; ++y)
        for (int x = kW / 2 - 2; x <= kW / 2 + 2; ++x) {
            lo = std::min(lo, p.luminance(x, y));
            hi = std::max(hi, p.luminance(x, y));
        }
    EXPECT_LT(hi - lo, 20) << "the small checker is noise, not its average";
    // Averaged in linear light, a half-white checker reads well above sRGB's middle grey.
    EXPECT_GT(lo, 140);
}

TEST_F(Lighting, AnUnreadableTextureIsDrawnAsAPlaceholderWithOneDebugLine) {
    std::FILE* f = std::fopen((dir_ / "textures" / "broken.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("\x89PNG not really", f);
    std::fclose(f);
    testing_support::LogCapture log;
    auto m = engine::Material::create("broken");
    m->mainTexture = "broken";
    const Picture p = draw([&](engine::Scene& s) { box(s, {0, 0, 2}, {}, m).transform().setLocalScale({2, 2, 1}); });
    redraw([](engine::Scene&) {});
    int magenta = 0;
    for (int x = 60; x < 260; ++x) magenta += pixel(p, x, kH / 2)[0] > 150 && pixel(p, x, kH / 2)[2] > 150 ? 1 : 0;
    EXPECT_GT(magenta, 20) << "no placeholder";
    int lines = 0;
    for (const std::string& l : log.lines) lines += l.find("broken.png") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << log.text();
}

TEST_F(Lighting, AWorldSpriteIsDrawnInItsColourBlendedOverWhatIsBehind) {
    // A white disc on a clear ground, as the floor circles are painted.
    writeTexture("disc", 32, 32, [](int x, int y) {
        const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
        const unsigned char a = dx * dx + dy * dy < 14.0f * 14.0f ? 255 : 0;
        return std::array<unsigned char, 4>{255, 255, 255, a};
    });
    engine::SpriteRenderer* sprite = nullptr;
    const Picture p = draw([&](engine::Scene& s) {
        engine::GameObject& o = s.createObject("Circle");
        o.transform().setPosition({0, 0, 3});
        sprite = &o.addComponent<engine::SpriteRenderer>();
        sprite->sprite = "disc";
        sprite->color = {0, 1, 0, 1};
        sprite->size = {2, 2};
    });
    EXPECT_GT(pixel(p, kW / 2, kH / 2)[1], 200) << "the sprite is not drawn in its colour";
    EXPECT_LT(pixel(p, kW / 2, kH / 2)[0], 30);
    // Outside the disc the texture is clear: the background shows.
    EXPECT_NEAR(pixel(p, columnAt(17), kH / 2)[2], 77, 3);

    // Half see-through over a red box: both show.
    const Picture blended = redraw([&](engine::Scene& s) {
        sprite->color = {0, 1, 0, 0.5f};
        box(s, {0, 0, 6}, {1, 0, 0, 1}).transform().setLocalScale({4, 4, 1});
    });
    const unsigned char* mid = pixel(blended, kW / 2, kH / 2);
    EXPECT_GT(mid[0], 80);
    EXPECT_GT(mid[1], 80);
    EXPECT_LT(mid[0], 200);
}

TEST_F(Lighting, FogEndAndColourChangesShowTheNextFrame) {
    const Picture clear = draw([](engine::Scene& s) {
        engine::RenderSettings& look = engine::renderSettings(s);
        look.fogEnabled = true;
        look.fogColor = {0, 0, 0, 1};
        look.fogEndDistance = 100;
        box(s, {0, 0, 5}, {1, 0, 0, 1});
    });
    EXPECT_GT(pixel(clear, kW / 2, kH / 2)[0], 150);
    // The lamp breaks: fog end 3, and the box at 4.5 is gone in the black.
    const Picture foggy = redraw([](engine::Scene& s) { engine::renderSettings(s).fogEndDistance = 3; });
    EXPECT_LT(pixel(foggy, kW / 2, kH / 2)[0], 5);
    // The Grisk comes near: the fog turns dark red, the colour as set.
    const Picture red = redraw([](engine::Scene& s) { engine::renderSettings(s).fogColor = {0.4f, 0, 0, 1}; });
    EXPECT_NEAR(pixel(red, kW / 2, kH / 2)[0], 102, 3);
    EXPECT_LT(pixel(red, kW / 2, kH / 2)[1], 3);
}

TEST_F(Lighting, GrainFollowsItsIntensity) {
    engine::FilmGrain* grain = nullptr;
    float previous = -1;
    draw([&](engine::Scene& s) {
        grain = &s.find("Camera")->addComponent<engine::FilmGrain>();
        grain->intensity = 0;
    });
    for (const float intensity : {0.0f, 0.138f, 0.5f, 1.0f}) {
        SCOPED_TRACE(intensity);
        const Picture p = redraw([&](engine::Scene&) { grain->intensity = intensity; });
        const float v = p.variance(0, 0, kW, kH);
        EXPECT_GT(v, previous + (intensity > 0 ? 0.5f : -1.0f)) << "more intensity, no more grain";
        previous = v;
    }
}

TEST_F(Lighting, ScanLineJitterBreaksAnEdgeAndHorizontalShakeMovesThePicture) {
    engine::AnalogGlitch* glitch = nullptr;
    // A red box whose left edge runs down the middle of the view.
    const Picture still = draw([&](engine::Scene& s) {
        box(s, {1, 0, 3}, {1, 0, 0, 1}).transform().setLocalScale({2, 4, 1});
        glitch = &s.find("Camera")->addComponent<engine::AnalogGlitch>();
    });
    const std::vector<int> straight = redEdges(still, 40, 140);
    ASSERT_EQ(*std::min_element(straight.begin(), straight.end()), *std::max_element(straight.begin(), straight.end()));
    const int edge = straight.front();

    // Real time moves on between frames, and with it the glitch's pattern.
    auto frame = [&] {
        clock_->advance(1.0 / 60);
        return redraw([](engine::Scene&) {});
    };
    glitch->scanLineJitter = 0.8f;
    int broken = 0;
    for (int i = 0; i < 3; ++i) {
        const std::vector<int> rows = redEdges(frame(), 40, 140);
        for (int x : rows) broken += std::abs(x - edge) > 2 ? 1 : 0;
    }
    EXPECT_GT(broken, 10) << "no row jumped";

    glitch->scanLineJitter = 0;
    glitch->horizontalShake = 0.5f;
    int moved = 0;
    for (int i = 0; i < 6; ++i) {
        const std::vector<int> rows = redEdges(frame(), 40, 140);
        // The whole picture moves together: every row by the same amount.
        EXPECT_EQ(*std::min_element(rows.begin(), rows.end()), *std::max_element(rows.begin(), rows.end()));
        moved += std::abs(rows.front() - edge) > 2 ? 1 : 0;
    }
    EXPECT_GE(moved, 3) << "the picture does not shake";
}

TEST_F(Lighting, TheVignetteDarkensTheCornersAndLeavesTheMiddle) {
    auto lit = [](engine::Scene& s) { wall(s, 4); };
    const Picture plain = draw(lit, {.vignette = 0});
    restart();
    const Picture vignetted = draw(lit, {.vignette = 0.6f});
    EXPECT_NEAR(vignetted.luminance(kW / 2, kH / 2), plain.luminance(kW / 2, kH / 2), 2);
    EXPECT_LT(vignetted.luminance(3, 3), plain.luminance(3, 3) * 0.7f);
}

TEST_F(Lighting, AGamePassTintShowsAtEveryQualityLevelTheDamageFlashIncluded) {
    for (const engine::Quality level : {engine::Quality::Low, engine::Quality::Medium, engine::Quality::High}) {
        SCOPED_TRACE(engine::qualityName(level));
        restart();
        const auto options = engine::gl::RenderOptions::of(engine::DisplayOptions{}, level);
        const Picture p = draw(
            [](engine::Scene& s) {
                wall(s, 4);
                auto& flash = s.find("Camera")->addComponent<engine::FullScreenPass>();
                flash.material = engine::Material::create("damage");
                flash.material->color = {1, 0, 0, 0.8f};
            },
            options);
        const unsigned char* mid = pixel(p, kW / 2, kH / 2);
        EXPECT_GT(mid[0], 100);
        EXPECT_LT(mid[1], mid[0] / 2) << "no red flash";
        EXPECT_EQ(renderer_.stats().shadowMaps, level == engine::Quality::Low ? 0 : 1);
    }
}

TEST(ShadowMaps, TheSpotNearestTheEyeAndTheFirstDirectionalLightGetTheMaps) {
    engine::RenderList list;
    list.eye = {0, 0, 0};
    auto light = [&](engine::Light::Type type, engine::Vec3 at, bool shadows = true) {
        engine::LightData l;
        l.type = type;
        l.position = at;
        l.color = engine::Vec3(1);
        l.range = 10;
        l.spotAngle = 30;
        l.shadows = shadows;
        list.lights.push_back(l);
    };
    light(engine::Light::Type::Spot, {5, 0, 0});
    light(engine::Light::Type::Point, {0, 0, 0});
    light(engine::Light::Type::Spot, {0.2f, 0, 0});  // the flashlight, in the player's hand
    light(engine::Light::Type::Spot, {0.1f, 0, 0}, false);
    light(engine::Light::Type::Directional, {0, 50, 0}, false);
    light(engine::Light::Type::Directional, {0, 50, 0});
    light(engine::Light::Type::Directional, {0, 50, 0});
    const engine::gl::ShadowMaps maps = engine::gl::ShadowPass::choose(list);
    EXPECT_EQ(maps.spotLight, 2);
    EXPECT_EQ(maps.sunLight, 5);
    // An unlit torch (off, or at intensity 0) casts nothing.
    list.lights[2].color = engine::Vec3(0);
    EXPECT_EQ(engine::gl::ShadowPass::choose(list).spotLight, 0);
}

}  // namespace
