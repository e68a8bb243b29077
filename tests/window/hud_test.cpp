// The controls as a phone shows them: their pictures are made by the build
// and are real pictures; the shooter's HUD, drawn at 4:3, 16:9 and 21:9,
// keeps every control on the screen, apart from the others and within reach
// of its thumb; and labels read over a bright view and a dark one alike.

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window_game.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"
#include "scenes/game.hpp"
#include "scenes/game_content.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/window/drawing_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Rect;
using engine::Vec2;
using window_test::Picture;

TEST(ControlPictures, EveryPictureIsMadeByTheBuildAndShowsAShapeOnClearGround) {
    const fs::path dir = scenes::GameContent::directory() / "ui";
    for (const char* name : {"pause", "reload", "fire", "action", "reload_ring", "stick_ring", "stick_knob",
                             "hit_marker", "aim_bar_h", "aim_bar_v", "title_rule"}) {
        SCOPED_TRACE(name);
        const fs::path file = dir / (std::string(name) + ".png");
        const auto sprite = engine::loadSprite("ui/" + std::string(name) + ".png");
        ASSERT_NE(sprite, nullptr);
        EXPECT_GE(std::min(sprite->width, sprite->height), 16);
        int w = 0, h = 0, channels = 0;
        unsigned char* rgba = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
        ASSERT_NE(rgba, nullptr);
        int clear = 0, solid = 0, edge = 0;
        for (int i = 0; i < w * h; ++i) {
            const int a = rgba[i * 4 + 3];
            clear += a == 0;
            solid += a >= 200;
            edge += a > 0 && a < 200;
        }
        stbi_image_free(rgba);
        // A shape with room around it, and soft edges: drawn anti-aliased, not blank and not a block.
        EXPECT_GT(clear, w * h / 50) << "no clear ground around the shape";
        EXPECT_GT(solid, w * h / 50) << "no solid shape";
        EXPECT_GT(edge, 0) << "no anti-aliased edge";
    }
}

// One hidden window as large as the biggest screen drawn, and its GL
// context; each screen is drawn into its bottom-left corner.
class Hud : public ::testing::Test {
protected:
    static constexpr int kMaxW = 1280, kMaxH = 720;

    void SetUp() override {
        static SDL_Window* window = nullptr;
        static SDL_GLContext context = nullptr;
        static const std::string why = [] {
            if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("no display: ") + SDL_GetError();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
            window = SDL_CreateWindow("grisk hud test", 0, 0, kMaxW, kMaxH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (!window || !(context = SDL_GL_CreateContext(window)))
                return std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
            return std::string();
        }();
        if (!why.empty()) GTEST_SKIP() << why;
        SDL_GL_MakeCurrent(window, context);
        const engine::gl::GlResult ready = renderer_.init(engine::gl::GlRenderer::kDefaultFont);
        ASSERT_TRUE(ready.ok()) << ready.error;
    }
    void TearDown() override { game_.reset(); }

    app::WindowGame& start(int scene, int width, int height) {
        game_.reset();  // one engine at a time
        game_ = std::make_unique<app::WindowGame>(scenes::gameDefinition(), data_.path / "data");
        game_->engine().screen().setSize(width, height);
        game_->engine().loadSceneNow(scene);
        for (int i = 0; i < 3; ++i) game_->frame();
        return *game_;
    }

    Picture draw(int width, int height) {
        const engine::UiDrawList ui = engine::buildUiDrawList(game_->events());
        renderer_.render(game_->engine(), &ui, width, height);
        Picture p;
        p.width = width;
        p.height = height;
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int y = height - 1; y >= 0; --y)  // GL's rows run bottom to top
            for (int x = 0; x < width; ++x) {
                const unsigned char* q = &rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
                p.rgb.insert(p.rgb.end(), {q[0], q[1], q[2]});
            }
        return p;
    }

    Rect rectOf(const std::string& name) {
        engine::GameObject* o = game_->engine().scene().find(name);
        auto* rt = o ? o->getComponent<engine::RectTransform>() : nullptr;
        EXPECT_NE(rt, nullptr) << "no element " << name;
        return rt ? rt->screenRect() : Rect{};
    }

    testing_support::TempDir data_;
    engine::gl::GlRenderer renderer_;
    std::unique_ptr<app::WindowGame> game_;
};

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST_F(Hud, TheShootersControlsStayOnTheScreenApartAndWithinReachAtEveryAspectRatio) {
    struct Screen {
        const char* name;
        int width, height;
    };
    // What a phone held sideways gives, from an old tablet-like 4:3 to a tall 21:9.
    const Screen screens[] = {{"4:3", 960, 720}, {"16:9", 1280, 720}, {"21:9", 1260, 540}};
    // The thumbs' controls, each with the bottom corner its thumb rests in.
    struct Control {
        const char* name;
        bool right;
    };
    const Control thumbs[] = {{"MoveArea/Ring", false}, {"FireButton", true}, {"ReloadButton", true}};
    // Everything of the HUD that must not cover another.
    const char* shown[] = {"MoveArea/Ring", "FireButton", "ReloadButton", "BulletsCount", "PauseButton",
                           "Counters",      "WaveTextLayout", "Captions"};
    for (const Screen& sc : screens) {
        SCOPED_TRACE(sc.name);
        start(3, sc.width, sc.height);
        const Picture picture = draw(sc.width, sc.height);
        const float w = static_cast<float>(sc.width), h = static_cast<float>(sc.height);

        std::vector<Rect> rects;
        for (const char* name : shown) {
            const Rect r = rectOf(name);
            rects.push_back(r);
            EXPECT_GT(r.width, 0.0f) << name;
            EXPECT_GE(r.x, 0.0f) << name << " leaves the screen on the left";
            EXPECT_GE(r.y, 0.0f) << name << " leaves the screen at the top";
            EXPECT_LE(r.x + r.width, w) << name << " leaves the screen on the right";
            EXPECT_LE(r.y + r.height, h) << name << " leaves the screen at the bottom";
        }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(overlap(rects[i], rects[j])) << shown[i] << " overlaps " << shown[j];

        // A thumb resting in its corner reaches about 0.6 of the screen's height.
        for (const Control& c : thumbs) {
            const Vec2 corner{c.right ? w : 0.0f, h};
            EXPECT_LT(distance(rectOf(c.name).center(), corner), 0.6f * h) << c.name << " is out of the thumb's reach";
        }
        // The pause button keeps to its own corner, where no thumb presses it by chance.
        EXPECT_LT(distance(rectOf("PauseButton").center(), {w, 0}), 0.25f * h);
        // Clear of the very edges, where a phone's corners and gestures are.
        EXPECT_GE(rectOf("FireButton").x + rectOf("FireButton").width, 0.0f);
        EXPECT_LE(rectOf("FireButton").x + rectOf("FireButton").width, w * 0.97f) << "the fire button hugs the edge";
        EXPECT_GE(rectOf("MoveArea/Ring").x, w * 0.03f) << "the stick hugs the edge";

        // Each control is drawn as its picture: a lit rim and a glyph over darker glass.
        for (const char* name : {"FireButton", "ReloadButton", "PauseButton", "MoveArea/Ring"}) {
            const Rect r = rectOf(name);
            EXPECT_GT(picture.variance(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                                       static_cast<int>(r.y + r.height)),
                      300.0f)
                << name << " is not drawn as a picture";
        }
    }
}

// A label over a white wall and over the black of the night, at each text size.
class Labels : public Hud {
protected:
    // Draws `text` at `fontSize` canvas units over a full-screen backdrop of `backdrop`.
    Picture drawLabel(const std::string& text, int fontSize, float backdrop, float textScale, Rect& where) {
        constexpr int kBuild = 97;
        start(0, kW, kH);
        game_->engine().registerScene(kBuild, [&](engine::Scene& s) {
            s.createObject("Camera").addComponent<engine::Camera>().backgroundColor = {0, 0, 0, 1};
            engine::GameObject& canvas = s.createObject("Canvas");
            canvas.addComponent<engine::RectTransform>();
            canvas.addComponent<engine::Canvas>();
            engine::GameObject& back = s.createObject("Backdrop", &canvas.transform());
            auto& br = back.addComponent<engine::RectTransform>();
            br.anchorMin = {0, 0};
            br.anchorMax = {1, 1};
            br.sizeDelta = {0, 0};
            back.addComponent<engine::Image>().color = {backdrop, backdrop, backdrop, 1};
            engine::GameObject& label = s.createObject("Label", &canvas.transform());
            auto& lr = label.addComponent<engine::RectTransform>();
            lr.sizeDelta = {1600, 300};
            auto& t = label.addComponent<engine::Text>();
            t.text = text;
            t.fontSize = fontSize;
            t.alignment = engine::Text::Alignment::MiddleCenter;
            t.color = {0.92f, 0.90f, 0.86f, 1};
        });
        game_->engine().loadSceneNow(kBuild);
        game_->events().textScale = textScale;
        game_->frame();
        where = rectOf("Label");
        return draw(kW, kH);
    }
    static constexpr int kW = 1280, kH = 720;
};

TEST_F(Labels, ALabelReadsOverBrightAndDarkAtEverySizeAndTextSize) {
    // From the smallest label the game draws on a small phone to a title.
    for (int fontSize : {22, 40, 96}) {
        for (float textScale : {1.0f, 1.25f, 1.5f}) {
            for (float backdrop : {0.0f, 1.0f}) {
                SCOPED_TRACE(testing::Message() << "size " << fontSize << ", text size " << textScale
                                                << ", backdrop " << backdrop);
                Rect r;
                const Picture p = drawLabel("WAVE 12 kills: 7", fontSize, backdrop, textScale, r);
                int light = 0, dark = 0;
                for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
                    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                        const float l = p.luminance(x, y);
                        light += l > 150.0f;
                        dark += l < 100.0f;
                    }
                // The strokes stay light even when small (not greyed into the
                // dark), and a dark edge follows them, so both backdrops show
                // the text as light on dark.
                if (backdrop > 0.5f) EXPECT_GT(dark, fontSize * 8) << "no dark outline on the white wall";
                else EXPECT_GT(light, fontSize * 4) << "the strokes are washed out";
            }
        }
    }
}

// A ranking row of the world leaderboard with a nickname in each script a
// player may write: every letter is a glyph of some shipped font, none the
// missing-glyph box. Drawn against the same row with as many code points that
// no font has (each the box), which it would equal if the letters were boxes.
TEST_F(Labels, ANicknameInAnyScriptDrawsItsLettersNotBoxes) {
    const auto boxes = [](const std::string& name) {
        std::string out;
        for (size_t i = 0; i < name.size(); ++i)
            if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) out += "\xEE\x80\x80";  // U+E000, in no font
        return out;
    };
    for (const std::string name : {"Мира", "Ελένη", "さくら", "سارا", "देवी", "สมชาย"}) {
        SCOPED_TRACE(name);
        Rect r;
        const Picture row = drawLabel("1. ru " + name + " kills: 500", 40, 0.0f, 1.0f, r);
        const Picture boxed = drawLabel("1. ru " + boxes(name) + " kills: 500", 40, 0.0f, 1.0f, r);
        int differ = 0, ink = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                differ += std::abs(row.luminance(x, y) - boxed.luminance(x, y)) > 60.0f;
                ink += row.luminance(x, y) > 150.0f;
            }
        EXPECT_GT(ink, 400) << "the row is not drawn";
        EXPECT_GT(differ, 150) << "the nickname is drawn as missing-glyph boxes";
    }
}

}  // namespace
