#include "tools/models/furniture.hpp"

namespace tools {

namespace {

const Vec4 kFabric{0.32f, 0.2f, 0.3f, 1}, kCushion{0.38f, 0.25f, 0.35f, 1}, kTeak{0.38f, 0.24f, 0.14f, 1},
    kDarkTeak{0.24f, 0.15f, 0.09f, 1}, kBrass{0.62f, 0.5f, 0.25f, 1}, kEnamel{0.86f, 0.87f, 0.85f, 1},
    kChrome{0.6f, 0.62f, 0.65f, 1}, kIron{0.12f, 0.12f, 0.13f, 1};

// Three seats under a back and two arms, on short dark feet; 3.2 m long.
void sofa(ModelKit& k) {
    const int fabric = k.material("sofa_fabric", kFabric), cushion = k.material("sofa_cushion", kCushion),
              feet = k.material("sofa_feet", kDarkTeak);
    k.use(fabric).box({0, 0.28f, -0.05f}, {3.0f, 0.26f, 0.9f}, 0.04f);        // the base
    k.box({0, 0.55f, -0.38f}, {3.0f, 0.5f, 0.24f}, 0.06f);                    // the back
    for (float x : {-1.5f, 1.5f}) k.box({x, 0.42f, -0.05f}, {0.22f, 0.44f, 0.9f}, 0.06f);  // arms
    k.use(cushion);
    for (int i = 0; i < 3; ++i) {
        const float x = -0.93f + 0.93f * static_cast<float>(i);
        k.box({x, 0.46f, 0.05f}, {0.9f, 0.12f, 0.66f}, 0.05f);             // seat cushions
        k.box({x, 0.64f, -0.22f}, {0.88f, 0.34f, 0.14f}, 0.05f, at({x, 0.64f, -0.22f}, {-12, 0, 0}) * at(-Vec3(x, 0.64f, -0.22f)));
    }
    k.use(feet);
    for (float x : {-1.45f, 1.45f})
        for (float z : {-0.42f, 0.32f}) k.tube({x, 0.15f, z}, {x, 0, z}, 0.035f, 0.025f, 8);
}

// A top on four turned legs, with an apron under its edge.
void table(ModelKit& k) {
    const int wood = k.material("table_wood", kTeak), dark = k.material("table_legs", kDarkTeak);
    k.use(wood).box({0, 0.73f, 0}, {1.4f, 0.05f, 0.9f}, 0.012f);
    k.use(dark).box({0, 0.66f, 0}, {1.26f, 0.09f, 0.76f}, 0.006f);
    for (float x : {-0.62f, 0.62f})
        for (float z : {-0.36f, 0.36f})
            k.lathe({{0.0f, 0.0f}, {0.03f, 0.0f}, {0.022f, 0.25f}, {0.036f, 0.42f}, {0.028f, 0.71f}, {0.0f, 0.71f}}, 8,
                    at({x, 0, z}));
}

// A low cupboard: two doors with brass handles, a plinth, a top that overhangs.
void cabinet(ModelKit& k) {
    const int wood = k.material("cabinet_wood", kTeak), dark = k.material("cabinet_trim", kDarkTeak),
              brass = k.material("cabinet_brass", kBrass);
    k.use(wood).box({0, 0.42f, 0}, {1.56f, 0.7f, 0.46f}, 0.01f);
    k.use(dark).box({0, 0.79f, 0.01f}, {1.6f, 0.04f, 0.5f}, 0.01f);   // top
    k.box({0, 0.035f, -0.01f}, {1.5f, 0.07f, 0.42f});                // plinth
    for (float x : {-0.39f, 0.39f}) k.box({x, 0.42f, 0.235f}, {0.72f, 0.6f, 0.015f}, 0.006f);  // doors
    k.use(brass);
    for (float x : {-0.06f, 0.06f}) k.tube({x, 0.38f, 0.245f}, {x, 0.5f, 0.245f}, 0.008f, 0.008f, 6);
}

// Open shelves, five boards between two sides, with books along them.
void shelves(ModelKit& k) {
    const int wood = k.material("shelves_wood", kTeak), spine1 = k.material("shelves_book_red", {0.45f, 0.1f, 0.08f, 1}),
              spine2 = k.material("shelves_book_green", {0.12f, 0.25f, 0.16f, 1}),
              spine3 = k.material("shelves_book_sand", {0.6f, 0.52f, 0.36f, 1});
    k.use(wood);
    for (float x : {-1.08f, 1.08f}) k.box({x, 1.0f, 0}, {0.04f, 2.0f, 0.6f});
    k.box({0, 1.0f, -0.29f}, {2.2f, 2.0f, 0.02f});  // the back
    for (int i = 0; i < 5; ++i) k.box({0, 0.02f + 0.48f * static_cast<float>(i), 0}, {2.16f, 0.03f, 0.58f});
    // Books: a run on each of the four lower boards, heights and colours varied by a fixed pattern.
    const int spines[] = {spine1, spine2, spine3};
    for (int shelf = 0; shelf < 4; ++shelf) {
        float x = -1.0f;
        for (int b = 0; x < 0.9f; ++b) {
            const int n = shelf * 7 + b;
            const float w = 0.05f + 0.02f * static_cast<float>(n % 3), h = 0.26f + 0.04f * static_cast<float>(n % 4);
            k.use(spines[n % 3]).box({x + w / 2, 0.035f + 0.48f * static_cast<float>(shelf) + h / 2, 0.0f}, {w, h, 0.4f}, 0.004f);
            x += w + (n % 5 == 0 ? 0.12f : 0.005f);
        }
    }
}

// A bathtub with rolled rim on clawed feet, its long side along Z.
void bath(ModelKit& k) {
    const int enamel = k.material("bath_enamel", kEnamel), inside = k.material("bath_inside", {0.7f, 0.74f, 0.74f, 1}),
              chrome = k.material("bath_chrome", kChrome);
    k.use(enamel).box({0, 0.34f, 0}, {0.8f, 0.5f, 1.7f}, 0.1f);
    k.use(inside).box({0, 0.56f, 0}, {0.66f, 0.06f, 1.56f}, 0.08f);  // the water line, seen from above
    k.use(enamel);
    for (float x : {-0.4f, 0.4f}) k.tube({x, 0.6f, -0.85f}, {x, 0.6f, 0.85f}, 0.03f, 0.03f, 8);  // rim
    for (float x : {-0.3f, 0.3f})
        for (float z : {-0.7f, 0.7f}) k.ellipsoid({x, 0.06f, z}, {0.05f, 0.07f, 0.05f}, 6, 8);
    k.use(chrome).tube({0, 0.6f, -0.82f}, {0, 0.78f, -0.82f}, 0.02f, 0.02f, 8);  // the tap
    k.tube({0, 0.78f, -0.82f}, {0, 0.76f, -0.7f}, 0.02f, 0.015f, 8);
}

// A basin on a pedestal with its tap.
void sink(ModelKit& k) {
    const int enamel = k.material("sink_enamel", kEnamel), chrome = k.material("sink_chrome", kChrome);
    k.use(enamel).lathe({{0.0f, 0.0f}, {0.16f, 0.0f}, {0.1f, 0.1f}, {0.09f, 0.6f}, {0.2f, 0.72f}, {0.0f, 0.72f}}, 12);
    k.box({0, 0.8f, 0}, {0.8f, 0.16f, 0.55f}, 0.06f);
    k.use(chrome).tube({0, 0.88f, -0.2f}, {0, 0.98f, -0.2f}, 0.018f, 0.018f, 8);
    k.tube({0, 0.98f, -0.2f}, {0, 0.96f, -0.08f}, 0.018f, 0.014f, 8);
}

// An old enamel cooker: oven door, four rings, knobs along its front.
void stove(ModelKit& k) {
    const int enamel = k.material("stove_enamel", {0.78f, 0.76f, 0.7f, 1}), iron = k.material("stove_iron", kIron),
              chrome = k.material("stove_chrome", kChrome);
    k.use(enamel).box({0, 0.45f, 0}, {0.96f, 0.88f, 0.76f}, 0.02f);
    k.use(iron).box({0, 0.38f, 0.385f}, {0.7f, 0.45f, 0.02f}, 0.01f);  // the oven's glass
    k.box({0, 0.895f, 0}, {0.9f, 0.015f, 0.7f});
    for (float x : {-0.22f, 0.22f})
        for (float z : {-0.17f, 0.17f}) k.tube({x, 0.9f, z}, {x, 0.92f, z}, 0.12f, 0.1f, 12);
    k.use(chrome).box({0, 0.66f, 0.4f}, {0.6f, 0.02f, 0.02f});  // the handle
    for (int i = 0; i < 4; ++i) k.tube({-0.3f + 0.2f * static_cast<float>(i), 0.8f, 0.38f}, {-0.3f + 0.2f * static_cast<float>(i), 0.8f, 0.42f}, 0.025f, 0.02f, 8);
}

// A hall bench: a slatted seat on two legs boards.
void bench(ModelKit& k) {
    const int wood = k.material("bench_wood", kDarkTeak);
    k.use(wood);
    for (int i = 0; i < 4; ++i) k.box({0, 0.47f, -0.3f + 0.2f * static_cast<float>(i)}, {2.0f, 0.04f, 0.17f}, 0.01f);
    for (float x : {-0.85f, 0.85f}) k.box({x, 0.23f, 0}, {0.06f, 0.46f, 0.72f}, 0.01f);
    k.box({0, 0.12f, 0}, {1.7f, 0.05f, 0.05f});
}

// A ceiling lamp's shade: a fabric drum round a bulb that glows when lit.
void ceilingLamp(ModelKit& k) {
    const int shade = k.material("lamp_shade", {0.9f, 0.82f, 0.62f, 1}), brass = k.material("lamp_brass", kBrass);
    k.use(shade).lathe({{0.16f, 0.0f}, {0.25f, 0.0f}, {0.25f, 0.02f}, {0.16f, 0.22f}, {0.14f, 0.22f}}, 16);
    k.use(brass).tube({0, 0.22f, 0}, {0, 0.25f, 0}, 0.03f, 0.03f, 8);
    k.ellipsoid({0, 0.1f, 0}, {0.07f, 0.09f, 0.07f}, 6, 10);
}

// A window in the wall, 2 m wide and 1.5 m tall: a painted frame with a
// mullion and a transom round panes that hold the moonlight (they glow a
// little of their own, so the window reads from across a dark room), and a
// sill standing out into the room (+Z).
void windowFrame(ModelKit& k) {
    const int frame = k.material("window_frame", {0.72f, 0.7f, 0.64f, 1}),
              glass = k.material("window_glass", {0.2f, 0.24f, 0.32f, 1}, {0.12f, 0.15f, 0.23f}),
              sill = k.material("window_sill", kDarkTeak);
    k.use(glass).box({0, 0.75f, 0}, {1.84f, 1.34f, 0.02f});
    k.use(frame);
    for (float x : {-0.96f, 0.96f}) k.box({x, 0.75f, 0}, {0.08f, 1.5f, 0.1f}, 0.01f);
    for (float y : {0.04f, 1.46f}) k.box({0, y, 0}, {2.0f, 0.08f, 0.1f}, 0.01f);
    k.box({0, 0.75f, 0.01f}, {0.05f, 1.34f, 0.06f});  // mullion
    k.box({0, 1.05f, 0.01f}, {1.84f, 0.05f, 0.06f});  // transom
    k.use(sill).box({0, -0.02f, 0.08f}, {2.1f, 0.05f, 0.24f}, 0.01f);
}

// The architrave round a doorway, 2 m across and 2.7 m tall, wrapping the
// wall's edge: two jambs and a head, with a plinth block at each foot.
void doorFrame(ModelKit& k) {
    const int wood = k.material("door_frame_wood", {0.34f, 0.24f, 0.16f, 1});
    k.use(wood);
    for (float x : {-0.95f, 0.95f}) {
        k.box({x, 1.35f, 0}, {0.1f, 2.7f, 0.26f}, 0.01f);
        k.box({x, 0.1f, 0}, {0.12f, 0.2f, 0.28f}, 0.01f);
    }
    k.box({0, 2.65f, 0}, {2.0f, 0.1f, 0.26f}, 0.01f);
}

}  // namespace

const std::vector<ModelRecipe>& furnitureRecipes() {
    static const std::vector<ModelRecipe> recipes = {
        {"sofa", sofa},   {"table", table}, {"cabinet", cabinet}, {"shelves", shelves}, {"bath", bath},
        {"sink", sink},   {"stove", stove}, {"bench", bench},     {"ceiling_lamp", ceilingLamp},
        {"window_frame", windowFrame}, {"door_frame", doorFrame},
    };
    return recipes;
}

}  // namespace tools
