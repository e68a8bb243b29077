// Makes the game's surface textures from noise at build time: plaster walls,
// wooden floors, concrete, bark, grass and rusted metal, each a tiling colour
// texture and its normal map, the soft ring the floor circles are drawn
// with, and the static a broken TV shows. Every picture is a function of its name only, so a build makes the
// same files each time.
//
//   grisk-make-textures OUT_DIR
#define STB_PERLIN_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_perlin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Big enough for a phone to show grain on a wall at arm's length; the mip chain does the rest.
constexpr int kSize = 256;

using Rgb = std::array<float, 3>;

Rgb mix(const Rgb& a, const Rgb& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
Rgb scale(const Rgb& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Perlin noise that tiles over the texture: (u, v) in 0..1, `cells` noise
// cells across (a power of two, so stb_perlin can wrap it), -1..1.
float tiled(float u, float v, int cells, int seed, float stretchV = 1) {
    const int cellsV = std::max(1, static_cast<int>(static_cast<float>(cells) * stretchV));
    return stb_perlin_noise3_seed(u * static_cast<float>(cells), v * static_cast<float>(cellsV),
                                  static_cast<float>(seed) * 7.31f, cells, cellsV, 0, seed);
}

// Octaves of tiled noise, each twice as fine and half as strong: -1..1 roughly.
float fbm(float u, float v, int cells, int octaves, int seed, float stretchV = 1) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves && cells <= kSize; ++o, cells *= 2, amp *= 0.5f) {
        sum += amp * tiled(u, v, cells, seed + o, stretchV);
        norm += amp;
    }
    return sum / norm;
}

struct Surface {
    std::string name;
    // Colour (sRGB 0..1) and height (0..1) at (u, v).
    std::function<Rgb(float, float)> color;
    std::function<float(float, float)> height;
    float bump;  // how steep the normal map makes the height
};

std::vector<Surface> surfaces() {
    return {
        {"plaster",
         [](float u, float v) {
             const float blotch = fbm(u, v, 4, 3, 11);
             const float stain = smooth(0.25f, 0.6f, fbm(u, v, 2, 3, 12));
             Rgb c = mix({0.80f, 0.77f, 0.71f}, {0.70f, 0.66f, 0.58f}, 0.5f + 0.5f * blotch);
             c = mix(c, {0.52f, 0.46f, 0.36f}, stain * 0.45f);
             return scale(c, 0.95f + 0.05f * fbm(u, v, 64, 2, 13));
         },
         [](float u, float v) { return 0.5f + 0.5f * fbm(u, v, 32, 3, 14); }, 1.5f},
        {"wood_floor",
         [](float u, float v) {
             // Four planks across, each its own shade, with grain along them and dark seams.
             const int plank = static_cast<int>(v * 4);
             const float inPlank = v * 4 - static_cast<float>(plank);
             const float shade = 0.75f + 0.5f * (0.5f + 0.5f * tiled(static_cast<float>(plank) * 0.25f + 0.1f, 0.37f, 4, 21));
             // Grain runs along the plank: noise slow along u, quick across it.
             const float grain = 0.5f + 0.5f * std::sin((inPlank * 7.0f + fbm(u, v, 2, 3, 22, 8) * 2.0f) * 3.14159f);
             const float fibre = 0.5f + 0.5f * fbm(u, v, 4, 3, 24, 32);
             Rgb c = mix({0.40f, 0.25f, 0.13f}, {0.58f, 0.39f, 0.22f}, grain * 0.6f + fibre * 0.4f);
             c = scale(c, shade);
             const float seam = smooth(0.04f, 0.0f, std::min(inPlank, 1 - inPlank));
             return mix(c, {0.12f, 0.07f, 0.04f}, seam);
         },
         [](float u, float v) {
             const float inPlank = v * 4 - std::floor(v * 4);
             const float seam = smooth(0.04f, 0.0f, std::min(inPlank, 1 - inPlank));
             return 0.7f - 0.6f * seam + 0.1f * fbm(u, v, 16, 2, 23, 0.25f);
         },
         2.5f},
        {"concrete",
         [](float u, float v) {
             const float mottle = fbm(u, v, 8, 4, 31);
             const float pit = smooth(0.55f, 0.7f, tiled(u, v, 64, 32));
             Rgb c = mix({0.40f, 0.40f, 0.39f}, {0.56f, 0.55f, 0.53f}, 0.5f + 0.5f * mottle);
             return mix(c, {0.22f, 0.22f, 0.22f}, pit * 0.7f);
         },
         [](float u, float v) { return 0.6f + 0.3f * fbm(u, v, 16, 4, 33) - 0.4f * smooth(0.55f, 0.7f, tiled(u, v, 64, 32)); },
         2.0f},
        {"bark",
         [](float u, float v) {
             // Ridges running up the trunk: noise stretched along v, folded.
             const float ridge = 1 - std::abs(fbm(u, v, 16, 3, 41, 0.25f));
             Rgb c = mix({0.12f, 0.08f, 0.05f}, {0.36f, 0.28f, 0.20f}, ridge * ridge);
             return mix(c, {0.30f, 0.33f, 0.22f}, 0.3f * smooth(0.3f, 0.7f, fbm(u, v, 4, 2, 42)));
         },
         [](float u, float v) {
             const float ridge = 1 - std::abs(fbm(u, v, 16, 3, 41, 0.25f));
             return ridge * ridge;
         },
         4.0f},
        {"grass",
         [](float u, float v) {
             const float blades = 0.5f + 0.5f * fbm(u, v, 64, 2, 51, 0.25f);
             const float patch = 0.5f + 0.5f * fbm(u, v, 4, 3, 52);
             Rgb c = mix({0.10f, 0.22f, 0.06f}, {0.28f, 0.42f, 0.14f}, blades);
             return mix(c, {0.36f, 0.34f, 0.16f}, smooth(0.6f, 0.9f, patch) * 0.6f);
         },
         [](float u, float v) { return 0.5f + 0.5f * fbm(u, v, 64, 2, 51, 0.25f); }, 2.0f},
        {"rusted_metal",
         [](float u, float v) {
             const float rust = smooth(-0.1f, 0.25f, fbm(u, v, 4, 5, 61));
             const float streak = 0.5f + 0.5f * fbm(u, v, 32, 2, 62, 0.125f);
             Rgb metal = mix({0.36f, 0.37f, 0.38f}, {0.50f, 0.51f, 0.52f}, streak);
             Rgb rusty = mix({0.33f, 0.14f, 0.06f}, {0.55f, 0.27f, 0.10f}, 0.5f + 0.5f * fbm(u, v, 32, 3, 63));
             return mix(metal, rusty, rust);
         },
         [](float u, float v) {
             const float rust = smooth(-0.1f, 0.25f, fbm(u, v, 4, 5, 61));
             return 0.4f + 0.4f * rust * (0.5f + 0.5f * fbm(u, v, 64, 2, 64));
         },
         3.0f},
    };
}

bool write(const std::filesystem::path& file, int w, int h, const std::vector<unsigned char>& rgba) {
    if (stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4)) return true;
    std::fprintf(stderr, "grisk-make-textures: cannot write %s\n", file.c_str());
    return false;
}

unsigned char byte(float v) { return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f)); }

bool make(const Surface& s, const std::filesystem::path& dir) {
    std::vector<float> height(static_cast<size_t>(kSize) * kSize);
    std::vector<unsigned char> color, normal;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
            const Rgb c = s.color(u, v);
            color.insert(color.end(), {byte(c[0]), byte(c[1]), byte(c[2]), 255});
            height[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] = s.height(u, v);
        }
    // Slopes of the height across the wrapped edges, so the normal map tiles as the colour does.
    auto h = [&](int x, int y) {
        return height[static_cast<size_t>((y + kSize) % kSize) * kSize + static_cast<size_t>((x + kSize) % kSize)];
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (h(x + 1, y) - h(x - 1, y)) * s.bump, dy = (h(x, y + 1) - h(x, y - 1)) * s.bump;
            // Rows run down the picture while the tangent frame's v runs up it.
            float n[3] = {-dx, dy, 1};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            normal.insert(normal.end(), {byte(0.5f + 0.5f * n[0] / len), byte(0.5f + 0.5f * n[1] / len),
                                         byte(0.5f + 0.5f * n[2] / len), 255});
        }
    return write(dir / (s.name + ".png"), kSize, kSize, color) && write(dir / (s.name + "_n.png"), kSize, kSize, normal);
}

// White, its alpha a ring with soft edges: the painted circles on the floor, tinted by their sprite's colour.
bool makeCircle(const std::filesystem::path& dir) {
    constexpr int kCircle = 128;
    std::vector<unsigned char> px;
    for (int y = 0; y < kCircle; ++y)
        for (int x = 0; x < kCircle; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kCircle * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / kCircle * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float ring = smooth(0.70f, 0.78f, r) * smooth(0.98f, 0.90f, r);
            // Paint on a floor is never even.
            const float wear = 0.8f + 0.2f * tiled(dx * 0.5f + 0.5f, dy * 0.5f + 0.5f, 16, 71);
            px.insert(px.end(), {255, 255, 255, byte(ring * wear)});
        }
    return write(dir / "circle.png", kCircle, kCircle, px);
}

// A dead channel's snow: grey grain, each scan line a little brighter or
// darker than the next, and a few torn bands where the picture slips. It
// tiles, so the TV can slide it about while it glitches.
bool makeNoise(const std::filesystem::path& dir) {
    constexpr int kNoise = 256;
    std::vector<unsigned char> px;
    // A hash rather than Perlin noise: snow has no smooth patches.
    auto hash = [](uint32_t x) {
        x ^= x >> 16;
        x *= 0x7feb352dU;
        x ^= x >> 15;
        x *= 0x846ca68bU;
        x ^= x >> 16;
        return static_cast<float>(x & 0xffffU) / 65535.0f;
    };
    for (int y = 0; y < kNoise; ++y) {
        const float line = 0.85f + 0.15f * hash(static_cast<uint32_t>(y) * 7919U + 17U);
        // Bands of rows torn sideways and lifted, as when the signal drops.
        const float band = smooth(0.55f, 0.75f, 0.5f + 0.5f * tiled(0.5f, (static_cast<float>(y) + 0.5f) / kNoise, 8, 81));
        const int tear = static_cast<int>(band * 23.0f);
        for (int x = 0; x < kNoise; ++x) {
            const int sx = (x + tear) % kNoise;
            const float grain = hash(static_cast<uint32_t>(y * kNoise + sx) * 2654435761U);
            const float v = clamp01((0.18f + 0.62f * grain) * line + 0.18f * band);
            // A faint blue cast, as an old tube's white had.
            px.insert(px.end(), {byte(v * 0.94f), byte(v * 0.97f), byte(v), 255});
        }
    }
    return write(dir / "noise.png", kNoise, kNoise, px);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: grisk-make-textures OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "grisk-make-textures: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    bool ok = makeCircle(dir) && makeNoise(dir);
    for (const Surface& s : surfaces()) ok = make(s, dir) && ok;
    return ok ? 0 : 1;
}
