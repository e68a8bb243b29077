// Draws the shop's picture of each weapon from the same code that models it:
// the weapon's triangles, turned to a three-quarter side view with the
// barrel to the right, flat-shaded by a light from the upper left with a
// pale rim, into a picture with clear ground. A small software rasteriser
// (a depth buffer at twice the size, averaged down) does it, so the build
// needs no GPU.
//
//   grisk-make-weapon-icons OUT_DIR
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tools/models/props.hpp"

namespace {

using tools::Vec3;

constexpr int kW = 384, kH = 192, kSuper = 2;
constexpr const char* kWeapons[] = {"pistol", "uzi", "xm", "ak", "machine_gun"};

struct Triangle {
    Vec3 a, b, c;
    Vec3 color;
};

// The view: the barrel (+Z) to the right of the picture, turned a little
// towards the viewer and seen a little from above.
Vec3 view(Vec3 p) {
    const float yaw = 0.35f, pitch = 0.25f;
    // The model's +Z becomes the picture's +X; its +X comes towards the viewer.
    const Vec3 side{p.z, p.y, -p.x};
    const Vec3 turned{side.x * std::cos(yaw) - side.z * std::sin(yaw), side.y, side.x * std::sin(yaw) + side.z * std::cos(yaw)};
    return {turned.x, turned.y * std::cos(pitch) - turned.z * std::sin(pitch),
            turned.y * std::sin(pitch) + turned.z * std::cos(pitch)};
}

std::vector<Triangle> triangles(const tools::ModelRecipe& recipe) {
    tools::ModelKit kit;
    recipe.build(kit);
    std::vector<Triangle> out;
    for (size_t m = 0; m < kit.materials().size(); ++m) {
        const auto& v = kit.vertices()[m];
        const auto& idx = kit.indices()[m];
        const engine::Vec4 c = kit.materials()[m].color;
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
            out.push_back({view(v[idx[i]].position), view(v[idx[i + 1]].position), view(v[idx[i + 2]].position),
                           {c.r, c.g, c.b}});
    }
    return out;
}

float edge(float ax, float ay, float bx, float by, float px, float py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); }

bool draw(const std::string& name, const std::vector<Triangle>& tris, const std::filesystem::path& file) {
    const int w = kW * kSuper, h = kH * kSuper;
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Triangle& t : tris)
        for (const Vec3& p : {t.a, t.b, t.c}) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    // Fitted with a margin, the same scale both ways.
    const float margin = 0.08f;
    const float scale = std::min(w * (1 - 2 * margin) / (hi.x - lo.x), h * (1 - 2 * margin) / (hi.y - lo.y));
    const float ox = w * 0.5f - (lo.x + hi.x) * 0.5f * scale, oy = h * 0.5f + (lo.y + hi.y) * 0.5f * scale;
    std::vector<float> depth(static_cast<size_t>(w) * h, std::numeric_limits<float>::max());
    std::vector<std::array<float, 4>> px(static_cast<size_t>(w) * h, {0, 0, 0, 0});
    const Vec3 light = glm::normalize(Vec3(-0.5f, 0.8f, -0.6f));
    for (const Triangle& t : tris) {
        Vec3 n = glm::cross(t.b - t.a, t.c - t.a);
        if (glm::length(n) < 1e-12f) continue;
        n = glm::normalize(n);
        if (n.z > 0) n = -n;  // the side facing the viewer (who looks along +Z)
        const float lambert = std::max(0.0f, glm::dot(n, light));
        const float rim = std::pow(1 - std::abs(n.z), 3.0f);
        // Gunmetal is near black: lifted so its shape reads on a dark card.
        const float shade = 0.55f + 1.1f * lambert;
        Vec3 color = glm::min(Vec3(1), t.color * shade + Vec3(0.16f) + Vec3(0.35f) * rim);
        const float x0 = t.a.x * scale + ox, y0 = oy - t.a.y * scale, x1 = t.b.x * scale + ox, y1 = oy - t.b.y * scale,
                    x2 = t.c.x * scale + ox, y2 = oy - t.c.y * scale;
        const float area = edge(x0, y0, x1, y1, x2, y2);
        if (std::abs(area) < 1e-6f) continue;
        const int minX = std::max(0, static_cast<int>(std::floor(std::min({x0, x1, x2}))));
        const int maxX = std::min(w - 1, static_cast<int>(std::ceil(std::max({x0, x1, x2}))));
        const int minY = std::max(0, static_cast<int>(std::floor(std::min({y0, y1, y2}))));
        const int maxY = std::min(h - 1, static_cast<int>(std::ceil(std::max({y0, y1, y2}))));
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                const float w0 = edge(x1, y1, x2, y2, cx, cy) / area, w1 = edge(x2, y2, x0, y0, cx, cy) / area;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * t.a.z + w1 * t.b.z + w2 * t.c.z;
                const size_t i = static_cast<size_t>(y) * w + x;
                if (z >= depth[i]) continue;
                depth[i] = z;
                px[i] = {color.r, color.g, color.b, 1};
            }
    }
    // Down to size, each pixel the average of its block; colour averaged over the covered samples only.
    std::vector<unsigned char> out;
    out.reserve(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSuper; ++sy)
                for (int sx = 0; sx < kSuper; ++sx) {
                    const auto& p = px[static_cast<size_t>(y * kSuper + sy) * w + static_cast<size_t>(x * kSuper + sx)];
                    r += p[0] * p[3], g += p[1] * p[3], b += p[2] * p[3], a += p[3];
                }
            auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            const float n = static_cast<float>(kSuper * kSuper);
            out.insert(out.end(), {byte(a > 0 ? r / a : 0.5f), byte(a > 0 ? g / a : 0.5f), byte(a > 0 ? b / a : 0.5f), byte(a / n)});
        }
    if (stbi_write_png(file.string().c_str(), kW, kH, 4, out.data(), kW * 4)) return true;
    std::fprintf(stderr, "grisk-make-weapon-icons: cannot write %s (%s)\n", file.string().c_str(), name.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: grisk-make-weapon-icons OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    bool ok = true;
    for (const char* name : kWeapons) {
        const auto& recipes = tools::propRecipes();
        const auto it = std::find_if(recipes.begin(), recipes.end(), [&](const tools::ModelRecipe& r) { return r.name == name; });
        if (it == recipes.end()) {
            std::fprintf(stderr, "grisk-make-weapon-icons: no model %s\n", name);
            ok = false;
            continue;
        }
        ok = draw(name, triangles(*it), out / ("weapon_" + std::string(name) + ".png")) && ok;
    }
    return ok ? 0 : 1;
}
