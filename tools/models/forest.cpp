#include "tools/models/forest.hpp"

#include <cmath>

namespace tools {

namespace {

constexpr float kPi = 3.14159265358979f;

const Vec4 kBark{0.22f, 0.16f, 0.11f, 1}, kGreyBark{0.3f, 0.28f, 0.25f, 1}, kNeedles{0.07f, 0.18f, 0.09f, 1},
    kFrond{0.12f, 0.26f, 0.1f, 1}, kStraw{0.3f, 0.32f, 0.14f, 1};

// A tall spruce: a slim trunk under five narrowing cones of needles.
void spruce(ModelKit& k) {
    const int bark = k.material("spruce_bark", kBark), needles = k.material("spruce_needles", kNeedles);
    k.use(bark).lathe({{0.0f, 0.0f}, {0.22f, 0.0f}, {0.14f, 0.3f}, {0.1f, 3.0f}, {0.04f, 7.4f}, {0.0f, 7.6f}}, 8);
    for (int i = 0; i < 5; ++i) {
        const float y = 1.6f + 1.1f * static_cast<float>(i), r = 1.7f - 0.3f * static_cast<float>(i);
        k.use(needles).lathe({{0.0f, y}, {r, y + 0.25f}, {0.0f, y + 1.9f}}, 9);
    }
}

// A dead tree: a grey trunk that forks, its bare branches reaching out and up.
void deadTree(ModelKit& k) {
    const int bark = k.material("dead_bark", kGreyBark);
    k.use(bark).lathe({{0.0f, 0.0f}, {0.3f, 0.0f}, {0.2f, 0.4f}, {0.15f, 3.0f}, {0.08f, 5.5f}, {0.0f, 5.7f}}, 8);
    // Branches round the trunk, each turned a fixed step further, thinning towards the top.
    for (int i = 0; i < 7; ++i) {
        const float a = static_cast<float>(i) * 2.4f, y = 1.6f + 0.55f * static_cast<float>(i);
        const float reach = 1.6f - 0.15f * static_cast<float>(i);
        const Vec3 from{0, y, 0}, to{std::cos(a) * reach, y + 0.9f, std::sin(a) * reach};
        k.tube(from, to, 0.07f - 0.006f * static_cast<float>(i), 0.015f, 5);
        // A twig off each branch's end.
        k.tube(to, to + Vec3(std::cos(a + 0.8f) * 0.5f, 0.5f, std::sin(a + 0.8f) * 0.5f), 0.015f, 0.005f, 4);
    }
}

// A fern: fronds arching out from its middle, each a thin leaf bent in two.
void fern(ModelKit& k) {
    const int frond = k.material("fern_frond", kFrond);
    k.use(frond);
    for (int i = 0; i < 7; ++i) {
        const float a = static_cast<float>(i) * 2.0f * kPi / 7;
        const float ca = std::cos(a), sa = std::sin(a);
        const Vec3 mid{ca * 0.25f, 0.3f, sa * 0.25f}, tip{ca * 0.55f, 0.12f, sa * 0.55f};
        // Yaw so the box's length (+Z) points out along the frond; pitch up, then down.
        const float deg = std::atan2(ca, sa) * 180 / kPi;
        const Vec3 inner = mid * 0.5f, outer = (mid + tip) * 0.5f;
        k.box(inner, {0.08f, 0.01f, 0.36f}, 0, at(inner, {-40, deg, 0}) * at(-inner));
        k.box(outer, {0.07f, 0.01f, 0.34f}, 0, at(outer, {30, deg, 0}) * at(-outer));
    }
}

// A tuft of long grass: blades leaning out from one root.
void grassTuft(ModelKit& k) {
    const int straw = k.material("grass_straw", kStraw);
    k.use(straw);
    for (int i = 0; i < 9; ++i) {
        const float a = static_cast<float>(i) * 2.39996f, lean = 0.12f + 0.03f * static_cast<float>(i % 3);
        const float h = 0.35f + 0.05f * static_cast<float>(i % 4);
        k.tube({0, 0, 0}, {std::cos(a) * lean, h, std::sin(a) * lean}, 0.012f, 0.002f, 3);
    }
}

}  // namespace

const std::vector<ModelRecipe>& forestRecipes() {
    static const std::vector<ModelRecipe> recipes = {
        {"tree_spruce", spruce}, {"tree_dead", deadTree}, {"fern", fern}, {"grass_tuft", grassTuft},
    };
    return recipes;
}

}  // namespace tools
