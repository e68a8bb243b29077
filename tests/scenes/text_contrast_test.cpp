// Every label the game shows must stay readable on what is drawn under it:
// a WCAG contrast ratio of at least 4.5:1 between the text colour and the
// background blended under the label's centre, in every scene and panel.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <variant>

#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using engine::UiDrawList;
using engine::Vec4;

// Turns an sRGB channel in 0 to 1 into linear light: a straight line near black and a power curve
// above. A mid grey of 0.5 becomes about 0.214.
float linear(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float luminance(const Vec4& c) { return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b); }
// The lighter colour goes on top, so the order of the arguments does not matter. The 0.05 keeps
// the divisor above zero: black on white gives 1.05 / 0.05 = 21.
float contrast(const Vec4& a, const Vec4& b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
bool inside(const UiDrawList::Rect& r, float x, float y) {
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

// The labels under 4.5:1 on the images drawn below them, one a line.
std::string lowContrastLabels(engine::EventSystem& events) {
    const UiDrawList list = engine::buildUiDrawList(events);
    std::ostringstream out;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const auto* run = std::get_if<UiDrawList::TextRun>(&list.items[i]);
        if (!run) continue;
        const float cx = run->rect.x + run->rect.width / 2, cy = run->rect.y + run->rect.height / 2;
        Vec4 bg{0, 0, 0, 1};
        bool onImage = false;
        // The list is in drawing order, so only the items before the label can lie under it.
        for (size_t j = 0; j < i; ++j) {
            const auto* q = std::get_if<UiDrawList::Quad>(&list.items[j]);
            // Quads with a picture are passed over, as their colour alone does not tell which
            // pixels are shown.
            if (!q || !q->pictureFile.empty() || !inside(q->rect, cx, cy)) continue;
            const float a = q->color.a;
            // Each quad is laid over the result so far by its alpha: white at 0.5 over the black
            // start gives 0.5, and black at 0.5 over that gives 0.25.
            bg = {bg.r * (1 - a) + q->color.r * a, bg.g * (1 - a) + q->color.g * a, bg.b * (1 - a) + q->color.b * a, 1};
            onImage = true;
        }
        // With no plain quad beneath the centre the background is unknown, so the label is not
        // judged.
        if (!onImage) continue;
        const float ratio = contrast(run->color, bg);
        if (ratio < 4.5f) out << '"' << run->text << "\" " << ratio << ":1\n";
    }
    return out.str();
}

TEST(TextContrast, EveryLabelOnAnImageHasAtLeastFourAndAHalfToOne) {
    struct Case {
        const char* what;
        const char* script;
    };
    for (const Case c : {Case{"menu", ""}, Case{"menu settings", "open settings\n"}, Case{"shop", "load 4\n"},
                         Case{"shooter", "load 3\n"}, Case{"pause panel", "load 3\nkey escape\n"},
                         Case{"pause settings", "load 3\nkey escape\nopen settings\n"}}) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir data;
        testing_support::SimRun sim(data.path);
        ASSERT_EQ(sim.run(std::string(c.script) + "frames 2\n"), 0) << sim.err.str();
        auto* events = sim.driver->engine().findSystem<engine::EventSystem>();
        ASSERT_NE(events, nullptr);
        // Comparing with an empty string makes a failure print the offending labels and their
        // ratios.
        EXPECT_EQ(lowContrastLabels(*events), "");
    }
}

}  // namespace
