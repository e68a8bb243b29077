// Makes the pictures of the on-screen controls at build time: the move
// stick's ring and knob, the round pause, reload, fire and action buttons,
// the reload progress ring, the crosshair's bars, the hit marker and the
// brightness calibration's symbol. Each is
// drawn from signed distances, so every edge is anti-aliased at the picture's
// own size, and each is a function of its name only: a build makes the same
// files each time.
//
//   grisk-make-icons OUT_DIR
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

struct Rgba {
    float r, g, b, a;
};

// The look every button shares: a dark glass disc that lets the level show
// through, a light rim so its edge reads on dark walls, and a glyph with a
// dark edge of its own so it reads on bright ones.
constexpr Rgba kDisc{0.05f, 0.05f, 0.06f, 0.55f};
constexpr Rgba kFireDisc{0.42f, 0.04f, 0.04f, 0.62f};
constexpr Rgba kRim{0.93f, 0.91f, 0.88f, 0.85f};
constexpr Rgba kGlyph{0.96f, 0.95f, 0.92f, 1.0f};
constexpr Rgba kEdge{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Rgba kGold{1.0f, 0.84f, 0.35f, 1.0f};

struct Vec {
    float x, y;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float length(Vec a) { return std::sqrt(dot(a, a)); }

// A shape as its signed distance at a point: negative inside, in pixels.
using Shape = std::function<float(Vec)>;

Shape circle(Vec c, float r) {
    return [=](Vec p) { return length(p - c) - r; };
}
Shape ring(Vec c, float r, float halfWidth) {
    return [=](Vec p) { return std::abs(length(p - c) - r) - halfWidth; };
}
// A stroke from a to b with round ends.
Shape capsule(Vec a, Vec b, float halfWidth) {
    return [=](Vec p) {
        const Vec pa = p - a, ba = b - a;
        const float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
        return length(pa - ba * h) - halfWidth;
    };
}
// An axis-aligned box with rounded corners, centre c and half extents e.
Shape roundBox(Vec c, Vec e, float radius) {
    return [=](Vec p) {
        const Vec q{std::abs(p.x - c.x) - e.x + radius, std::abs(p.y - c.y) - e.y + radius};
        const Vec out{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return length(out) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}
// A stroke along the circle of radius r about c, from angle a0 to a1 (radians,
// screen angles: 0 right, growing clockwise on screen), with round ends.
Shape arc(Vec c, float r, float a0, float a1, float halfWidth) {
    const Vec e0 = c + Vec{std::cos(a0), std::sin(a0)} * r, e1 = c + Vec{std::cos(a1), std::sin(a1)} * r;
    return [=](Vec p) {
        const Vec d = p - c;
        float a = std::atan2(d.y, d.x);
        while (a < a0) a += 2 * kPi;
        if (a <= a1) return std::abs(length(d) - r) - halfWidth;
        return std::min(length(p - e0), length(p - e1)) - halfWidth;
    };
}
// A filled triangle (the exact distance, so its edges anti-alias like the rest).
Shape triangle(Vec a, Vec b, Vec c) {
    return [=](Vec p) {
        const Vec e0 = b - a, e1 = c - b, e2 = a - c;
        const Vec v0 = p - a, v1 = p - b, v2 = p - c;
        auto toEdge = [](Vec v, Vec e) { return v - e * std::clamp(dot(v, e) / dot(e, e), 0.0f, 1.0f); };
        const Vec pq0 = toEdge(v0, e0), pq1 = toEdge(v1, e1), pq2 = toEdge(v2, e2);
        const float s = e0.x * e2.y - e0.y * e2.x > 0 ? 1.0f : -1.0f;
        const float d = std::min({dot(pq0, pq0), dot(pq1, pq1), dot(pq2, pq2)});
        const float inside = std::min({s * (v0.x * e0.y - v0.y * e0.x), s * (v1.x * e1.y - v1.y * e1.x),
                                       s * (v2.x * e2.y - v2.y * e2.x)});
        return std::sqrt(d) * (inside > 0 ? -1.0f : 1.0f);
    };
}
Shape unite(std::vector<Shape> parts) {
    return [parts = std::move(parts)](Vec p) {
        float d = 1e9f;
        for (const Shape& s : parts) d = std::min(d, s(p));
        return d;
    };
}
Shape grown(Shape s, float by) {
    return [s = std::move(s), by](Vec p) { return s(p) - by; };
}

class Picture {
public:
    Picture(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height, {0, 0, 0, 0}) {}

    // Paints `colour` over what is there, where `shape` covers each pixel:
    // coverage from the distance at the pixel's centre, one pixel of ramp.
    void fill(const Shape& shape, Rgba colour) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const float d = shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                over(at(x, y), colour, std::clamp(0.5f - d, 0.0f, 1.0f));
            }
    }
    // The same, the colour's alpha fading from the centre to the rim of the
    // shape's bounding circle about c: a soft light on a knob.
    void fillShaded(const Shape& shape, Rgba centre, Rgba rim, Vec c, float r) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Vec p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const float t = std::clamp(length(p - c) / r, 0.0f, 1.0f);
                const Rgba k{centre.r + (rim.r - centre.r) * t, centre.g + (rim.g - centre.g) * t,
                             centre.b + (rim.b - centre.b) * t, centre.a + (rim.a - centre.a) * t};
                over(at(x, y), k, std::clamp(0.5f - shape(p), 0.0f, 1.0f));
            }
    }

    // Straight alpha is filtered by the GPU with the colour of the clear
    // pixels around a shape; giving those its edge colour keeps a dark fringe
    // off every scaled-down edge.
    void bleedEdges() {
        for (int pass = 0; pass < 4; ++pass) {
            std::vector<Rgba> next = px_;
            for (int y = 0; y < h_; ++y)
                for (int x = 0; x < w_; ++x) {
                    if (at(x, y).a > 0) continue;
                    float r = 0, g = 0, b = 0, n = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                            const Rgba& q = at(nx, ny);
                            if (q.a <= 0 && !(q.r > 0 || q.g > 0 || q.b > 0)) continue;
                            r += q.r, g += q.g, b += q.b, n += 1;
                        }
                    if (n > 0) next[static_cast<size_t>(y) * w_ + x] = {r / n, g / n, b / n, 0};
                }
            px_ = std::move(next);
        }
    }

    bool write(const std::filesystem::path& file) const {
        std::vector<unsigned char> bytes;
        bytes.reserve(px_.size() * 4);
        auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (const Rgba& p : px_) bytes.insert(bytes.end(), {byte(p.r), byte(p.g), byte(p.b), byte(p.a)});
        return stbi_write_png(file.string().c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
    }

    // Lightens (or, below 0, darkens) one pixel's colour by `by`, leaving its alpha.
    void tint(int x, int y, float by) {
        Rgba& q = at(x, y);
        q = {std::clamp(q.r + by, 0.0f, 1.0f), std::clamp(q.g + by, 0.0f, 1.0f), std::clamp(q.b + by, 0.0f, 1.0f), q.a};
    }

    int width() const { return w_; }
    int height() const { return h_; }

private:
    Rgba& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    const Rgba& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    static void over(Rgba& dst, Rgba src, float coverage) {
        const float a = src.a * coverage;
        if (a <= 0) return;
        const float out = a + dst.a * (1 - a);
        auto mixed = [&](float s, float d) { return (s * a + d * dst.a * (1 - a)) / out; };
        dst = {mixed(src.r, dst.r), mixed(src.g, dst.g), mixed(src.b, dst.b), out};
    }

    int w_, h_;
    std::vector<Rgba> px_;
};

// A glyph over its own dark edge, so it reads over a bright wall too.
void glyph(Picture& p, const Shape& s, float edge, Rgba colour = kGlyph) {
    p.fill(grown(s, edge), kEdge);
    p.fill(s, colour);
}

// The round face of a button: disc and rim, sized to the picture.
void buttonFace(Picture& p, Rgba disc) {
    const float n = static_cast<float>(p.width());
    const Vec c{n / 2, n / 2};
    p.fill(circle(c, n * 0.48f), {0, 0, 0, 0.35f});  // a soft dark halo under the rim
    p.fill(circle(c, n * 0.46f), disc);
    p.fill(ring(c, n * 0.44f, n * 0.018f), kRim);
}

constexpr int kButton = 256;

Picture pauseButton() {
    Picture p(kButton, kButton);
    buttonFace(p, kDisc);
    const float n = kButton;
    glyph(p, unite({roundBox({n * 0.41f, n / 2}, {n * 0.055f, n * 0.17f}, n * 0.02f),
                    roundBox({n * 0.59f, n / 2}, {n * 0.055f, n * 0.17f}, n * 0.02f)}),
          n * 0.02f);
    return p;
}

// A circular arrow: three quarters of a ring turning clockwise, its head at the top.
Picture reloadButton() {
    Picture p(kButton, kButton);
    buttonFace(p, kDisc);
    const float n = kButton, r = n * 0.21f;
    const Vec c{n / 2, n / 2};
    const float start = -kPi / 2 + 0.55f, end = start + 2 * kPi - 1.25f;
    const Vec tip = c + Vec{std::cos(start), std::sin(start)} * r;
    // The head points along the turn at the arc's start, where the stroke arrives.
    const Vec along{-std::sin(start), std::cos(start)}, out{std::cos(start), std::sin(start)};
    const Vec point = tip + along * (-n * 0.11f);
    const Shape head = triangle(point, tip + out * (n * 0.1f) + along * (n * 0.03f), tip - out * (n * 0.1f) + along * (n * 0.03f));
    glyph(p, unite({arc(c, r, start + 0.2f, end, n * 0.04f), head}), n * 0.02f);
    return p;
}

// A crosshair on the red face: the shot.
Picture fireButton() {
    Picture p(kButton, kButton);
    buttonFace(p, kFireDisc);
    const float n = kButton;
    const Vec c{n / 2, n / 2};
    const float w = n * 0.022f;
    glyph(p, unite({ring(c, n * 0.19f, w), capsule({c.x, c.y - n * 0.31f}, {c.x, c.y - n * 0.12f}, w),
                    capsule({c.x, c.y + n * 0.12f}, {c.x, c.y + n * 0.31f}, w),
                    capsule({c.x - n * 0.31f, c.y}, {c.x - n * 0.12f, c.y}, w),
                    capsule({c.x + n * 0.12f, c.y}, {c.x + n * 0.31f, c.y}, w), circle(c, n * 0.04f)}),
          n * 0.02f);
    return p;
}

// An open hand, palm out: what reaches for the thing in front of the player.
Picture actionButton() {
    Picture p(kButton, kButton);
    buttonFace(p, kDisc);
    const float n = kButton;
    const float fw = n * 0.036f;  // half a finger
    const Shape palm = roundBox({n * 0.5f, n * 0.6f}, {n * 0.13f, n * 0.12f}, n * 0.06f);
    const Shape fingers = unite({capsule({n * 0.41f, n * 0.52f}, {n * 0.40f, n * 0.33f}, fw),
                                 capsule({n * 0.48f, n * 0.50f}, {n * 0.48f, n * 0.27f}, fw),
                                 capsule({n * 0.555f, n * 0.50f}, {n * 0.56f, n * 0.29f}, fw),
                                 capsule({n * 0.615f, n * 0.54f}, {n * 0.63f, n * 0.37f}, fw * 0.9f)});
    const Shape thumb = capsule({n * 0.40f, n * 0.64f}, {n * 0.29f, n * 0.50f}, fw * 1.05f);
    glyph(p, unite({palm, fingers, thumb}), n * 0.02f);
    return p;
}

// The progress of a reload, swept by a radial fill over the reload button.
Picture reloadRing() {
    Picture p(kButton, kButton);
    const float n = kButton;
    p.fill(ring({n / 2, n / 2}, n * 0.445f, n * 0.045f), kGold);
    return p;
}

// The move stick's ring, where the thumb landed: a faint well with a clear rim.
Picture stickRing() {
    Picture p(kButton, kButton);
    const float n = kButton;
    const Vec c{n / 2, n / 2};
    p.fill(circle(c, n * 0.47f), {0, 0, 0, 0.22f});
    p.fill(ring(c, n * 0.455f, n * 0.02f), {0, 0, 0, 0.35f});
    p.fill(ring(c, n * 0.45f, n * 0.011f), {0.95f, 0.95f, 0.95f, 0.7f});
    return p;
}

// The knob under the thumb: a lit disc with a dark edge.
Picture stickKnob() {
    constexpr int kSize = 128;
    Picture p(kSize, kSize);
    const float n = kSize;
    const Vec c{n / 2, n / 2};
    p.fill(circle(c, n * 0.47f), {0, 0, 0, 0.45f});
    p.fillShaded(circle(c, n * 0.43f), {1, 1, 1, 0.85f}, {0.75f, 0.75f, 0.78f, 0.7f}, {n * 0.42f, n * 0.38f}, n * 0.5f);
    return p;
}

// The brief X over the crosshair when a bullet strikes a Grisk: four strokes
// clear of the centre, so the target stays in sight.
Picture hitMarker() {
    constexpr int kSize = 128;
    Picture p(kSize, kSize);
    const float n = kSize, w = n * 0.035f;
    std::vector<Shape> strokes;
    for (int i = 0; i < 4; ++i) {
        const float a = kPi / 4 + static_cast<float>(i) * kPi / 2;
        const Vec d{std::cos(a), std::sin(a)};
        strokes.push_back(capsule(Vec{n / 2, n / 2} + d * (n * 0.16f), Vec{n / 2, n / 2} + d * (n * 0.42f), w));
    }
    glyph(p, unite(strokes), n * 0.025f, {1, 1, 1, 1});
    return p;
}

// A bar of the crosshair: white with a dark edge, for either direction.
Picture aimBar(bool horizontal) {
    const int w = horizontal ? 64 : 16, h = horizontal ? 16 : 64;
    Picture p(w, h);
    const Vec c{static_cast<float>(w) / 2, static_cast<float>(h) / 2};
    const Vec e = horizontal ? Vec{29, 4} : Vec{4, 29};
    glyph(p, roundBox(c, e, 2.5f), 2.5f, {1, 1, 1, 1});
    return p;
}

// The thin line either side of the wave's title: white, faded at its ends
// (tinted by the image it is drawn on).
Picture titleRule() {
    Picture p(256, 16);
    p.fillShaded(roundBox({128, 8}, {124, 2.5f}, 2.5f), {1, 1, 1, 1}, {1, 1, 1, 0}, {128, 8}, 128);
    return p;
}

// The brightness calibration's symbol: an open eye, white (tinted by its
// image to the grey the calibration draws it at), with no edge of its own,
// so only its grey against the black screen decides whether it is seen.
Picture calibrationMark() {
    Picture p(256, 256);
    const Vec c{128, 128};
    // The eye's outline: where two large discs overlap, a lens pointed at both corners.
    const float r = 150;
    const Shape lens = [=](Vec q) {
        return std::max(circle(c + Vec{0, 96}, r)(q), circle(c - Vec{0, 96}, r)(q));
    };
    const Shape iris = circle(c, 44);
    p.fill([=](Vec q) { return std::max(lens(q), -iris(q) - 10); }, {1, 1, 1, 1});
    p.fill(circle(c, 24), {1, 1, 1, 1});
    return p;
}

// The HUD's little pictures beside its numbers, in their own colours with a
// dark edge so they read over the level: a gold coin with a stamped ring, a
// red heart, and the Grisk's head (a long skull with two glowing eyes).
Picture coinIcon() {
    Picture p(128, 128);
    const Vec c{64, 64};
    p.fill(circle(c, 56), kEdge);
    p.fill(circle(c, 52), {0.78f, 0.58f, 0.16f, 1});
    p.fill(circle(c, 44), kGold);
    p.fill(ring(c, 34, 3.5f), {0.78f, 0.58f, 0.16f, 1});
    p.fill(roundBox(c, {6, 18}, 3), {0.78f, 0.58f, 0.16f, 1});
    p.fill(ring({46, 44}, 10, 3), {1, 0.95f, 0.7f, 0.7f});  // a glint
    return p;
}

Picture heartIcon() {
    Picture p(128, 128);
    const Shape heart = unite({circle({44, 48}, 26), circle({84, 48}, 26), triangle({20, 58}, {108, 58}, {64, 110})});
    glyph(p, heart, 5, {0.86f, 0.12f, 0.12f, 1});
    p.fill(circle({40, 42}, 8), {1, 0.6f, 0.6f, 0.6f});
    return p;
}

Picture griskIcon() {
    Picture p(128, 128);
    const Shape skull = unite({roundBox({64, 54}, {30, 40}, 26), roundBox({64, 96}, {18, 18}, 8)});
    glyph(p, skull, 5, {0.82f, 0.8f, 0.76f, 1});
    for (float x : {50.0f, 78.0f}) p.fill(roundBox({x, 62}, {9, 6}, 5), {1.0f, 0.18f, 0.08f, 1});
    for (int i = 0; i < 4; ++i) p.fill(roundBox({52 + 8.0f * static_cast<float>(i), 100}, {2, 8}, 1.5f), kEdge);
    return p;
}

// Grain for the pictures that are surfaces, not shapes: a hash of the pixel, 0..1.
float grain(int x, int y, unsigned seed) {
    unsigned h = static_cast<unsigned>(x) * 374761393U + static_cast<unsigned>(y) * 668265263U + seed * 2246822519U;
    h = (h ^ (h >> 13)) * 1274126177U;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffU) / 65535.0f;
}

// The face of every text button, drawn sliced (its 24-pixel frame kept
// sharp at any size): a dark, worn red-brown plate with a grain, a light
// bevel along its top, a dark one along its bottom, and a thin rim of dull
// brass inside a black edge.
Picture buttonFrame() {
    const int w = 256, h = 96;
    Picture p(w, h);
    const Vec c{w / 2.0f, h / 2.0f};
    p.fill(roundBox(c, {w / 2.0f - 1, h / 2.0f - 1}, 10), {0.02f, 0.015f, 0.015f, 1});
    p.fill(roundBox(c, {w / 2.0f - 4, h / 2.0f - 4}, 8), {0.55f, 0.42f, 0.26f, 1});  // the brass rim
    p.fill(roundBox(c, {w / 2.0f - 7, h / 2.0f - 7}, 6), {0.16f, 0.1f, 0.09f, 1});
    // The plate's grain and its bevels, pixel by pixel over the face drawn above.
    for (int y = 7; y < h - 7; ++y)
        for (int x = 7; x < w - 7; ++x) {
            const float g = grain(x / 2, y, 7) * 0.05f - 0.025f + grain(x, y / 3, 9) * 0.03f;
            const float top = y < 16 ? (16 - static_cast<float>(y)) / 9 * 0.09f : 0;
            const float bottom = y > h - 17 ? (static_cast<float>(y) - (h - 17)) / 10 * -0.07f : 0;
            p.tint(x, y, g + top + bottom);
        }
    return p;
}

// The title: GRISK in strokes like paint dragged by a finger, each letter
// leaning a little its own way, with drops running from their feet. Blood
// red over a black edge; no font, so it is the same on every device.
Picture title() {
    const int w = 880, h = 320;
    Picture p(w, h);
    const float top = 70, bottom = 230, stroke = 15;
    std::vector<Shape> strokes;
    auto line = [&](Vec a, Vec b, float width = 15) { strokes.push_back(capsule(a, b, width)); };
    auto bow = [&](Vec c, float r, float a0, float a1) { strokes.push_back(arc(c, r, a0, a1, stroke)); };
    // G
    bow({150, 150}, 78, 0.08f * kPi, 1.8f * kPi);
    line({160, 160}, {228, 162});
    line({228, 162}, {224, 222});
    // R
    line({300, top}, {296, bottom});
    bow({330, 112}, 42, -0.5f * kPi, 0.5f * kPi);
    line({300, 70}, {330, 70});
    line({300, 154}, {330, 154});
    line({326, 154}, {392, bottom});
    // I
    line({480, top - 4}, {474, bottom + 4});
    // S
    bow({590, 111}, 41, 0.5f * kPi, 1.9f * kPi);
    bow({586, 193}, 41, -0.5f * kPi, 0.92f * kPi);
    // K
    line({700, top}, {704, bottom});
    line({790, top}, {708, 156});
    line({730, 140}, {800, bottom});
    // Drops from the letters' feet, long and short.
    for (const auto& [x, y, len] : std::vector<std::array<float, 3>>{
             {150, 230, 40}, {296, 232, 62}, {392, 232, 30}, {474, 236, 52}, {600, 234, 24}, {704, 232, 44}, {800, 232, 66}}) {
        strokes.push_back(capsule({x, y}, {x + 1, y + len}, 6));
        strokes.push_back(circle({x + 1, y + len}, 9));
    }
    const Shape letters = unite(strokes);
    p.fill(grown(letters, 7), {0, 0, 0, 0.85f});
    p.fill(letters, {0.62f, 0.04f, 0.03f, 1});
    // Lighter where the paint is thick, in the middle of each stroke.
    p.fill(grown(letters, -8), {0.85f, 0.12f, 0.08f, 0.6f});
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: grisk-make-icons OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "grisk-make-icons: cannot make %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    const std::array<std::pair<const char*, std::function<Picture()>>, 17> pictures{{
        {"pause", pauseButton},
        {"reload", reloadButton},
        {"fire", fireButton},
        {"action", actionButton},
        {"reload_ring", reloadRing},
        {"stick_ring", stickRing},
        {"stick_knob", stickKnob},
        {"hit_marker", hitMarker},
        {"aim_bar_h", [] { return aimBar(true); }},
        {"aim_bar_v", [] { return aimBar(false); }},
        {"title_rule", titleRule},
        {"calibration_mark", calibrationMark},
        {"icon_coin", coinIcon},
        {"icon_heart", heartIcon},
        {"icon_grisk", griskIcon},
        {"button_frame", buttonFrame},
        {"title", title},
    }};
    for (const auto& [name, make] : pictures) {
        Picture p = make();
        p.bleedEdges();
        const auto file = out / (std::string(name) + ".png");
        if (!p.write(file)) {
            std::fprintf(stderr, "grisk-make-icons: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
