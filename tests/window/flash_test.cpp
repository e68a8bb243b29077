// Safe flashes on real frames: the shooter's bites flashing red in a quick
// burst and a screamer's black screen switched on and off, drawn by the
// renderer, read back pixel by pixel and counted as a photosensitive player's
// eyes would take them: with the setting off they break the limit of three
// flashes a second, with it on they never do, and what they mean still shows.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_host.hpp"
#include "engine/core/clock.hpp"
#include "engine/render/analog_glitch.hpp"
#include "engine/render/film_grain.hpp"
#include "engine/render/ui_draw_list.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"
#include "game/shooter/damage_effect.hpp"
#include "scenes/game.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/support/flash_count.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/window/drawing_fixture.hpp"

namespace {

using testing_support::FlashCount;
using testing_support::LuminanceReading;
using window_test::Picture;

constexpr double kFrame = 1.0 / 60.0;

float linear(unsigned char c) {
    const float v = static_cast<float>(c) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// What a frame shows, as the flash rule measures it.
struct Seen {
    float luminance = 0;                  // relative, the whole screen
    std::array<float, 4> quarters{};      // relative, each quarter
    float redness = 0;                    // mean red above mean green, 0..255
};
Seen seen(const Picture& p) {
    Seen s;
    double sum = 0, red = 0, green = 0;
    std::array<double, 4> q{};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned char* c = &p.rgb[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3];
            const double l = 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
            sum += l;
            q[static_cast<size_t>((y * 2 / p.height) * 2 + x * 2 / p.width)] += l;
            red += c[0];
            green += c[1];
        }
    const double n = static_cast<double>(p.width) * p.height;
    s.luminance = static_cast<float>(sum / n);
    for (size_t i = 0; i < 4; ++i) s.quarters[i] = static_cast<float>(q[i] / (n / 4));
    s.redness = static_cast<float>((red - green) / n);
    return s;
}

// The frames of a run, as seen, with the most flashes any second of them held.
struct Shown {
    std::vector<Seen> frames;
    std::vector<LuminanceReading> mean;
    std::vector<std::vector<LuminanceReading>> quarters = std::vector<std::vector<LuminanceReading>>(4);
    void add(double t, const Seen& s) {
        frames.push_back(s);
        mean.push_back({t, s.luminance});
        for (size_t i = 0; i < 4; ++i) quarters[i].push_back({t, s.quarters[i]});
    }
    int mostFlashesInASecond() const {
        int most = FlashCount::mostInASecond(mean);
        for (const auto& q : quarters) most = std::max(most, FlashCount::mostInASecond(q));
        return most;
    }
};

// The shooter as the window plays it, on a clock of the test's own so each
// frame is a 60th of a second, drawn by the renderer of the hidden window.
class SafeFlashes : public window_test::Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        if (IsSkipped()) return;
        engine_.reset();  // one engine at a time: the game's
    }
    void TearDown() override {
        host_.reset();
        Drawing::TearDown();
    }

    void startShooter() {
        host_.reset();
        app::GameHostOptions o;
        o.game = scenes::gameDefinition();
        o.dataDir = data_.path / std::to_string(++runs_);
        auto clock = std::make_unique<engine::ManualClock>();
        clock_ = clock.get();
        o.clock = std::move(clock);
        o.houseAds = false;  // no ad over the picture
        host_ = std::make_unique<app::GameHost>(std::move(o));
        host_->engine().screen().setSize(kW, kH);
        host_->engine().loadSceneNow(3);
        time_ = 0;
    }
    engine::Engine& engine() { return host_->engine(); }

    // Plays `seconds`, calling `each(t)` before every frame, and reads back every frame drawn.
    Shown play(double seconds, bool safe, const std::function<void(double)>& each) {
        Shown run;
        engine::gl::RenderOptions options;
        options.safeFlashes = safe;
        engine::UiDrawList ui;
        for (int i = 0; i * kFrame < seconds; ++i) {
            each(i * kFrame);
            clock_->advance(kFrame);
            time_ += kFrame;
            engine().frame();
            engine::buildUiDrawList(host_->events(), ui);
            renderer_.render(engine(), &ui, kW, kH, options);
            run.add(time_, seen(readBack()));
        }
        return run;
    }

    testing_support::TempDir data_;
    int runs_ = 0;
    std::unique_ptr<app::GameHost> host_;
    double time_ = 0;
};

TEST_F(SafeFlashes, ABurstOfBitesBreaksTheFlashLimitUnguardedAndStaysUnderItGuardedStillReddening) {
    // The shooter's own fades pace one bite's flash at 0.6 s; a scene may author
    // quicker ones, and that burst is what the guard has to hold.
    Seen calm;  // the level before the bites
    auto burst = [&](bool safe) {
        startShooter();
        calm = play(0.5, safe, [](double) {}).frames.back();  // the level settles under its HUD
        game::DamageEffect* damage = game::DamageEffect::get();
        EXPECT_NE(damage, nullptr);
        if (!damage) return Shown{};
        damage->startFadeDuration = 0.05f;
        damage->endFadeDuration = 0.1f;
        double next = 0;
        return play(3, safe, [&](double t) {
            if (t < 2 && t >= next) {
                damage->ShowDamageEffect(500);
                next += 0.15;
            }
        });
    };
    const Shown off = burst(false);
    const Shown on = burst(true);
    ASSERT_FALSE(off.frames.empty());
    ASSERT_FALSE(on.frames.empty());
    EXPECT_GT(off.mostFlashesInASecond(), 3) << "unguarded, the burst breaks the limit";
    EXPECT_LE(on.mostFlashesInASecond(), 3);
    float reddest = 0;
    for (const Seen& s : on.frames) reddest = std::max(reddest, s.redness);
    EXPECT_GT(reddest, calm.redness + 20) << "the bites still redden the screen";
    // Once the burst is over the level shows as it did.
    EXPECT_NEAR(on.frames.back().luminance, calm.luminance, 0.002f);
}

// A bright room drawn by the fixture's own engine, with UI shapes over it.
class SafeFlashesOverABrightRoom : public window_test::Drawing {
protected:
    // A plain shape of the UI, as a screamer's black screen is drawn.
    static void addScreen(engine::UiDrawList& ui, engine::UiDrawList::Rect r, engine::Vec4 color) {
        const size_t first = ui.vertices.size();
        const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
        ui.vertices.insert(ui.vertices.end(), {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1},
                                               {x0, y0, 0, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}});
        engine::UiDrawList::Quad q;
        q.rect = r;
        q.color = color;
        q.firstVertex = first;
        q.vertexCount = 6;
        q.clip = {0, 0, static_cast<float>(kW), static_cast<float>(kH)};
        ui.items.emplace_back(q);
    }
    Shown play(double seconds, bool safe, const std::function<void(double, engine::UiDrawList&)>& ui) {
        engine::gl::RenderOptions options;
        options.safeFlashes = safe;
        Shown run;
        engine::UiDrawList list;
        for (int i = 0; i * kFrame < seconds; ++i) {
            list.clear();
            ui(i * kFrame, list);
            clock_->advance(kFrame);
            engine_->frame();
            renderer_.render(*engine_, &list, kW, kH, options);
            run.add(i * kFrame, seen(readBack()));
        }
        return run;
    }
    void brightRoom() {
        restart();
        draw([](engine::Scene& s) {
            s.find("Camera")->getComponent<engine::Camera>()->backgroundColor = {0.8f, 0.8f, 0.8f, 1};
        });
    }
};

TEST_F(SafeFlashesOverABrightRoom, BlackScreensSwitchedFastStayUnderTheLimitAndAHeldOneEndsUpBlack) {
    const float w = static_cast<float>(kW), h = static_cast<float>(kH);
    auto on = [](double t) { return static_cast<int>(t / 0.1) % 2 == 0; };
    struct Case {
        const char* what;
        std::function<void(double, engine::UiDrawList&)> ui;
    };
    const std::vector<Case> cases = {
        // Switched on and off every 0.1 s for 1.5 s, then held on.
        {"a black screen", [&](double t, engine::UiDrawList& ui) {
             if (t >= 1.5 || on(t)) addScreen(ui, {0, 0, w, h}, {0, 0, 0, 1});
         }},
        // Half the screen black, swapping sides: the mean stays level, the halves flash.
        {"black halves swapping", [&](double t, engine::UiDrawList& ui) {
             addScreen(ui, {t < 1.5 && on(t) ? 0 : w / 2, 0, w / 2, h}, {0, 0, 0, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        brightRoom();
        const Shown off = play(4, false, c.ui);
        brightRoom();
        const Shown guarded = play(4, true, c.ui);
        EXPECT_GT(off.mostFlashesInASecond(), 3) << "unguarded, it breaks the limit";
        EXPECT_LE(guarded.mostFlashesInASecond(), 3);
        // Held, it shows in full: the guard only slows it.
        for (size_t q = 0; q < 4; ++q)
            EXPECT_NEAR(guarded.frames.back().quarters[q], off.frames.back().quarters[q], 0.002f) << "quarter " << q;
    }
}

TEST_F(SafeFlashesOverABrightRoom, GrainAndGlitchSurgesAreSoftenedAndTheGuardLeavesASteadyPictureAlone) {
    // What a surge draws guarded is what a mild grain or glitch draws unguarded.
    struct Case {
        const char* what;
        float grain, glitch;       // the surge
        float mildGrain, mildGlitch;  // what it is drawn as
    };
    for (const Case& c : {Case{"grain", 1.0f, 0, 0.35f, 0}, Case{"glitch", 0, 0.9f, 0, 0.3f}}) {
        SCOPED_TRACE(c.what);
        auto picture = [&](float grain, float glitch, bool safe) {
            restart();
            engine::gl::RenderOptions options;
            options.safeFlashes = safe;
            return draw(
                [&](engine::Scene& s) {
                    box(s, {0, 0, 4}, {0.9f, 0.9f, 0.9f, 1});
                    engine::GameObject& cam = *s.find("Camera");
                    cam.addComponent<engine::FilmGrain>().intensity = grain;
                    auto& g = cam.addComponent<engine::AnalogGlitch>();
                    g.scanLineJitter = glitch;
                    g.horizontalShake = glitch;
                },
                options);
        };
        const Picture surge = picture(c.grain, c.glitch, true);
        const Picture mild = picture(c.mildGrain, c.mildGlitch, false);
        const Picture unguarded = picture(c.grain, c.glitch, false);
        int worst = 0, differs = 0;
        for (size_t i = 0; i < surge.rgb.size(); ++i) {
            worst = std::max(worst, std::abs(surge.rgb[i] - mild.rgb[i]));
            differs += surge.rgb[i] != unguarded.rgb[i];
        }
        EXPECT_LE(worst, 1) << "guarded, the surge is drawn as the mild effect, and a steady picture as it is";
        EXPECT_GT(differs, static_cast<int>(surge.rgb.size() / 200)) << "the surge itself is drawn differently";
    }
}

}  // namespace
