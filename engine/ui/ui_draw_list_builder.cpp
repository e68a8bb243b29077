/*
 * Turns the graphics on screen into a flat list of quads and text runs in screen pixels.
 * buildUiDrawList walks the event system's back-to-front list and appends in that order, so later
 * items lie over earlier ones. Images go through fitted() and imageVertices(), which append
 * triangles to one shared vertex array; each quad then records its own stretch of that array. Text
 * is passed on as a string with a pixel size, and the focus frame is appended last.
 */
#include "engine/ui/ui_draw_list_builder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Below this alpha nothing shows, so nothing is listed.
constexpr float kInvisibleAlpha = 0.001f;
// Segments of a full turn of a radial fill: smooth at the reload ring's size.
constexpr int kRadialSteps = 96;
// Text sizes a player can pick; anything else (or no number) draws at 1.
constexpr float kMinTextScale = 0.5f, kMaxTextScale = 3.0f;

float textScaleOf(const EventSystem& events) {
    const float s = events.textScale;
    // Clamp alone would let NaN through, so that is tested first. Finite sizes are held to the
    // limits: 5 draws at 3, 0.1 at 0.5.
    return std::isfinite(s) ? std::clamp(s, kMinTextScale, kMaxTextScale) : 1.0f;
}

using Vertices = std::vector<UiDrawList::Vertex>;

UiDrawList::Rect toList(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

UiDrawList::Alignment toList(Text::Alignment a) {
    using A = UiDrawList::Alignment;
    switch (a) {
        case Text::Alignment::UpperLeft: return A::UpperLeft;
        case Text::Alignment::UpperCenter: return A::UpperCenter;
        case Text::Alignment::UpperRight: return A::UpperRight;
        case Text::Alignment::MiddleLeft: return A::MiddleLeft;
        case Text::Alignment::MiddleCenter: return A::MiddleCenter;
        case Text::Alignment::MiddleRight: return A::MiddleRight;
        case Text::Alignment::LowerLeft: return A::LowerLeft;
        case Text::Alignment::LowerCenter: return A::LowerCenter;
        case Text::Alignment::LowerRight: return A::LowerRight;
    }
    // Reached only by a value that is none of the named ones.
    return A::UpperLeft;
}

// Two triangles that share the diagonal from (x0, y0) to (x1, y1), written out as six vertices
// because the list carries no indices.
void pushQuad(Vertices& v, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    v.insert(v.end(), {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}});
}

// A pie of the rectangle around `pivot`: from `start` degrees (screen angles:
// 0 right, 90 down) through `sweep` degrees, clockwise on screen when positive.
void pushRadial(Vertices& v, const Rect& r, Vec2 pivot, float start, float sweep) {
    // Finds where a ray from the pivot leaves the rectangle: the nearest of the sides it heads
    // towards. From the centre of a 100 by 50 rectangle, 0 degrees gives t = 50 on the right side
    // and 90 degrees t = 25 on the bottom. Directions almost parallel to a side skip it, which
    // avoids dividing by nearly zero, and the final max keeps rounding from stepping backwards
    // when the pivot lies on a side.
    auto edge = [&](float degrees) {
        const float a = degrees * kPi / 180.0f;
        const Vec2 d{std::cos(a), std::sin(a)};
        float t = 1e9f;
        if (d.x > 1e-6f) t = std::min(t, (r.x + r.width - pivot.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (r.x - pivot.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (r.y + r.height - pivot.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (r.y - pivot.y) / d.y);
        return pivot + d * std::max(t, 0.0f);
    };
    auto uv = [&](Vec2 p) { return Vec2((p.x - r.x) / r.width, (p.y - r.y) / r.height); };
    const Vec2 pu = uv(pivot);
    // Steps are in proportion to the sweep, so a slice is about as fine at any fill: 90 degrees
    // takes 24. At least one is kept for a tiny sweep. The sign of the sweep matters only to the
    // angles below.
    const int steps = std::max(1, static_cast<int>(std::ceil(kRadialSteps * std::abs(sweep) / 360.0f)));
    Vec2 prev = edge(start);
    for (int i = 1; i <= steps; ++i) {
        const Vec2 next = edge(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
        const Vec2 a = uv(prev), b = uv(next);
        v.insert(v.end(), {{pivot.x, pivot.y, pu.x, pu.y}, {prev.x, prev.y, a.x, a.y}, {next.x, next.y, b.x, b.y}});
        prev = next;
    }
}

// The rectangle a picture keeps its proportions in: centred, as large as fits.
Rect fitted(const Image& img, Rect r) {
    if (!img.preserveAspect || !img.sprite || img.sprite->width <= 0 || img.sprite->height <= 0 || r.height <= 0)
        return r;
    const float aspect = static_cast<float>(img.sprite->width) / static_cast<float>(img.sprite->height);
    // A 200 by 100 picture (aspect 2) in a 100 by 100 rectangle is limited by width: its height
    // becomes 50 and y moves down 25.
    if (r.width / r.height > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * 0.5f;
        r.width = w;
    } else {
        const float h = r.width / aspect;
        r.y += (r.height - h) * 0.5f;
        r.height = h;
    }
    return r;
}

// Nine quads: the corners at the frame's own size, the edges stretched one
// way, the middle both ways.
void slicedVertices(const Image& img, const Rect& r, Vertices& v) {
    const float pw = static_cast<float>(img.sprite->width), ph = static_cast<float>(img.sprite->height);
    // Held to half the picture's shorter side, so opposite frame edges cannot overlap in the
    // picture.
    const float b = std::min(img.sliceBorder, std::min(pw, ph) * 0.5f);
    // The frame scales with the rectangle's height, and the same thickness serves both axes so
    // corners keep their shape. A 100 by 50 picture with a border of 10 in a 400 by 100 rectangle
    // gets 20 pixels, cut at x offsets 0, 20, 380 and 400 while u runs 0, 0.1, 0.9, 1.
    const float screen = std::min({b * r.height / ph, r.width * 0.5f, r.height * 0.5f});
    const float xs[4] = {r.x, r.x + screen, r.x + r.width - screen, r.x + r.width};
    const float ys[4] = {r.y, r.y + screen, r.y + r.height - screen, r.y + r.height};
    const float us[4] = {0, b / pw, 1 - b / pw, 1}, vs[4] = {0, b / ph, 1 - b / ph, 1};
    // Strips with no width or height are left out, as the middle is when the frame takes up half
    // the rectangle.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                pushQuad(v, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]);
}

// The triangles of the part of `r` a (possibly filled or sliced) image shows.
void imageVertices(const Image& img, const Rect& r, Vertices& v) {
    if (r.width <= 0 || r.height <= 0) return;
    // A sliced image without a usable picture or border falls through to the plain quad below.
    if (img.type == Image::Type::Sliced && img.sprite && img.sprite->width > 0 && img.sprite->height > 0 &&
        img.sliceBorder > 0) {
        slicedVertices(img, r, v);
        return;
    }
    const float f = img.fillAmount();
    if (img.type != Image::Type::Filled || f >= 1.0f) {
        pushQuad(v, r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1);
        return;
    }
    if (f <= 0) return;
    // The remainder of a negative number is negative in C++, so 4 is added to keep the index
    // within the tables below: -1 becomes 3.
    const int origin = ((img.fillOrigin % 4) + 4) % 4;
    switch (img.fillMethod) {
        case Image::FillMethod::Horizontal:
            // Texture coordinates are cropped along with the rectangle, so the picture is
            // uncovered rather than squeezed. A quarter fill from the right covers the last
            // quarter of the width with u from 0.75 to 1.
            if (origin % 2 == 0)
                pushQuad(v, r.x, r.y, r.x + r.width * f, r.y + r.height, 0, 0, f, 1);
            else
                pushQuad(v, r.x + r.width * (1 - f), r.y, r.x + r.width, r.y + r.height, 1 - f, 0, 1, 1);
            return;
        case Image::FillMethod::Vertical:
            if (origin % 2 == 0)
                pushQuad(v, r.x, r.y + r.height * (1 - f), r.x + r.width, r.y + r.height, 0, 1 - f, 1, 1);
            else
                pushQuad(v, r.x, r.y, r.x + r.width, r.y + r.height * f, 0, 0, 1, f);
            return;
        default: break;
    }
    float start = 0, total = 360;
    Vec2 pivot = r.center();
    const Vec2 corners[4] = {{r.x, r.y + r.height}, {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}};
    const Vec2 edges[4] = {{r.center().x, r.y + r.height}, {r.x, r.center().y}, {r.center().x, r.y}, {r.x + r.width, r.center().y}};
    if (img.fillMethod == Image::FillMethod::Radial90) {
        pivot = corners[origin];
        // The quarter turn starts along one side at the corner and ends along the other: from the
        // bottom-left corner, 270 (up) to 360 (right).
        start = 270.0f + 90.0f * static_cast<float>(origin);
        total = 90;
    } else if (img.fillMethod == Image::FillMethod::Radial180) {
        pivot = edges[origin];
        // The half turn runs from one end of the pivot's side to the other: from the bottom
        // middle, 180 (left) over the top to 360 (right).
        start = 180.0f + 90.0f * static_cast<float>(origin);
        total = 180;
    } else {
        // The pivot stays at the centre and the origin picks the first direction: 0 gives 90
        // (down), 2 gives -90 (up).
        start = 90.0f - 90.0f * static_cast<float>(origin);
    }
    // Counter-clockwise starts at the far end and sweeps back. A quarter of Radial360 from the top
    // goes from -90 to 0 clockwise, and from 270 to 180 the other way.
    if (img.fillClockwise)
        pushRadial(v, r, pivot, start, total * f);
    else
        pushRadial(v, r, pivot, start + total, -total * f);
}

// How much of its light a held control keeps.
constexpr float kPressedShade = 0.62f;

// The focus frame: bright enough to find on the dark panels, thick enough to
// see on a phone held at arm's length.
constexpr Vec4 kFocusColor{1.0f, 0.82f, 0.25f, 1.0f};
constexpr float kFocusThickness = 0.06f;  // of the button's shorter side
constexpr float kFocusMinThickness = 3.0f;

void pushFocusFrame(const EventSystem& events, UiDrawList& out) {
    GameObject* f = events.focused();
    if (!f) return;
    auto* rt = f->getComponent<RectTransform>();
    const Rect r = rt->screenRect();
    if (r.width <= 0 || r.height <= 0) return;
    // In screen pixels: a 200 by 40 button would get 2.4, so the minimum of 3 applies. The frame
    // lies outside the button and covers none of it.
    const float t = std::max(kFocusMinThickness, kFocusThickness * std::min(r.width, r.height));
    const float x0 = r.x - t, y0 = r.y - t, x1 = r.x + r.width + t, y1 = r.y + r.height + t;
    UiDrawList::Quad q;
    q.rect = {x0, y0, x1 - x0, y1 - y0};
    q.color = kFocusColor;
    q.firstVertex = out.vertices.size();
    // Measured against the outer rectangle, to agree with q.rect.
    auto uv = [&](float x, float y) { return Vec2((x - x0) / (x1 - x0), (y - y0) / (y1 - y0)); };
    // The top and bottom strips include the corners and the side strips span just the button's
    // height, so the strips never overlap.
    auto strip = [&](float ax, float ay, float bx, float by) {
        const Vec2 a = uv(ax, ay), b = uv(bx, by);
        pushQuad(out.vertices, ax, ay, bx, by, a.x, a.y, b.x, b.y);
    };
    strip(x0, y0, x1, r.y);                          // top
    strip(x0, r.y + r.height, x1, y1);               // bottom
    strip(x0, r.y, r.x, r.y + r.height);             // left
    strip(r.x + r.width, r.y, x1, r.y + r.height);   // right
    q.vertexCount = out.vertices.size() - q.firstVertex;
    const Canvas* canvas = Canvas::of(*f);
    q.clip = toList(canvas ? canvas->rootCanvas().screenRect() : r);
    out.items.emplace_back(std::move(q));
}

}  // namespace

void buildUiDrawList(const EventSystem& events, UiDrawList& out) {
    out.clear();
    const float textScale = textScaleOf(events);
    for (Graphic* g : events.drawList()) {
        RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        Vec4 color = g->color;
        // effectiveAlpha() already includes the colour's own alpha, so it replaces it; multiplying
        // would count it twice.
        color.a = g->effectiveAlpha();
        if (color.a <= kInvisibleAlpha) continue;
        const Rect r = rt->screenRect();
        const Canvas* canvas = Canvas::of(g->gameObject());
        const UiDrawList::Rect clip = toList(canvas ? canvas->rootCanvas().screenRect() : r);
        // A graphic that is neither an Image nor a Text adds nothing to the list.
        if (auto* img = dynamic_cast<Image*>(g)) {
            // A control's own image darkens while it is held down: the press is seen under the finger.
            if (auto* control = img->gameObject().getComponent<Selectable>(); control && control->isPressed())
                color = Vec4(Vec3(color) * kPressedShade, color.a);
            const Rect shown = fitted(*img, r);
            // Taken before the triangles are appended: it marks where this quad's vertices begin
            // and shows below whether there were any.
            const size_t first = out.vertices.size();
            imageVertices(*img, shown, out.vertices);
            // An empty rectangle or a fill of 0 yields no triangles, and so no item.
            if (out.vertices.size() == first) continue;
            UiDrawList::Quad q;
            q.rect = toList(shown);
            q.color = color;
            if (img->sprite) {
                q.pictureFile = img->sprite->file;
                q.pictureWidth = img->sprite->width;
                q.pictureHeight = img->sprite->height;
            }
            q.firstVertex = first;
            q.vertexCount = out.vertices.size() - first;
            q.clip = clip;
            out.items.emplace_back(std::move(q));
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            if (text->text.empty()) continue;
            const float scale = canvas ? canvas->rootCanvas().scaleFactor() : 1.0f;
            UiDrawList::TextRun run;
            run.rect = toList(r);
            run.color = color;
            run.text = text->text;
            // A font size of 14 on a canvas with scale factor 2 and a text scale of 1.5 gives 42
            // pixels.
            run.pixelSize = static_cast<float>(text->fontSize) * scale * textScale;
            run.alignment = toList(text->alignment);
            run.clip = clip;
            run.fit = text->fitToRect;
            out.items.emplace_back(std::move(run));
        }
    }
    // Last, so nothing of the topmost canvas hides it.
    pushFocusFrame(events, out);
}

// Starts from an empty list on each call; the form above refills a list the caller keeps.
UiDrawList buildUiDrawList(const EventSystem& events) {
    UiDrawList out;
    buildUiDrawList(events, out);
    return out;
}

}  // namespace engine
