/*
 * Builds the props out of ModelKit shapes, one function per kind of model, and lists them by name
 * in propRecipes(). A function registers its materials, then picks one with use(); shapes go to
 * that material until the next use(), so moving a line can change its colour. A turn in `place`
 * swings a shape about the model's origin, since the centre is applied first. Many parts are sunk
 * a little into their neighbours, because faces lying exactly on one another would flicker. No
 * prop adds joints, so they are written without a skin.
 */
#include "tools/models/props.hpp"

#include <cmath>

namespace tools {

namespace {

constexpr float kPi = 3.14159265358979f;

const Vec4 kGunmetal{0.1f, 0.1f, 0.11f, 1}, kSteel{0.42f, 0.43f, 0.45f, 1}, kWood{0.36f, 0.2f, 0.1f, 1},
    kPaleWood{0.55f, 0.4f, 0.24f, 1}, kBlackPlastic{0.05f, 0.05f, 0.05f, 1}, kPaper{0.88f, 0.85f, 0.76f, 1};

// ---- weapons: the barrel along +Z, the grip at the origin ----------------------------------

void pistol(ModelKit& k) {
    const int metal = k.material("gun_slide", kGunmetal), grip = k.material("gun_polymer", kBlackPlastic);
    k.use(metal).box({0, 0.05f, 0.07f}, {0.03f, 0.034f, 0.19f}, 0.004f);
    // The muzzle starts 5 mm inside the slide, whose front is at 0.07 + 0.095 = 0.165, and shows 1
    // cm beyond it.
    k.tube({0, 0.048f, 0.16f}, {0, 0.048f, 0.175f}, 0.007f, 0.007f, 8);
    k.use(grip).box({0, 0.022f, 0.06f}, {0.028f, 0.022f, 0.16f}, 0.003f);
    // The turn is about the gun's origin and not the grip's own middle, so changing the angle also
    // moves the grip's centre along an arc.
    k.box({0, -0.035f, -0.005f}, {0.027f, 0.11f, 0.045f}, 0.006f, at({0, 0, 0}, {-14, 0, 0}));
    k.box({0, -0.002f, 0.045f}, {0.006f, 0.03f, 0.035f});  // trigger guard
    k.use(metal).box({0, 0.07f, 0.15f}, {0.006f, 0.008f, 0.006f});
}

void uzi(ModelKit& k) {
    const int metal = k.material("gun_receiver", kGunmetal), grip = k.material("gun_polymer", kBlackPlastic);
    k.use(metal).box({0, 0.05f, 0.06f}, {0.05f, 0.06f, 0.26f}, 0.006f);
    k.tube({0, 0.05f, 0.19f}, {0, 0.05f, 0.25f}, 0.009f, 0.009f, 8);
    k.box({0, -0.07f, 0.0f}, {0.03f, 0.2f, 0.035f}, 0.004f);  // magazine through the grip
    k.use(grip).box({0, -0.03f, 0.0f}, {0.036f, 0.1f, 0.05f}, 0.006f);
    // Metal must be selected again here, or the stock would take the grip's plastic. Two mirrored
    // rods end at z = -0.25, where the plate joins them.
    k.use(metal).tube({0.02f, 0.06f, -0.07f}, {0.02f, 0.03f, -0.25f}, 0.004f, 0.004f, 6);  // folded stock
    k.tube({-0.02f, 0.06f, -0.07f}, {-0.02f, 0.03f, -0.25f}, 0.004f, 0.004f, 6);
    k.box({0, 0.03f, -0.25f}, {0.045f, 0.04f, 0.01f});
}

void xm(ModelKit& k) {
    const int metal = k.material("gun_receiver", kGunmetal), poly = k.material("gun_polymer", kBlackPlastic);
    k.use(metal).box({0, 0.05f, 0.1f}, {0.045f, 0.07f, 0.3f}, 0.006f);
    k.tube({0, 0.07f, 0.25f}, {0, 0.07f, 0.7f}, 0.011f, 0.011f, 10);  // barrel
    k.tube({0, 0.04f, 0.25f}, {0, 0.04f, 0.62f}, 0.013f, 0.013f, 10);  // magazine tube
    k.use(poly).box({0, 0.04f, 0.42f}, {0.045f, 0.04f, 0.14f}, 0.008f);  // pump
    k.box({0, -0.04f, 0.0f}, {0.035f, 0.11f, 0.05f}, 0.006f, at({0, 0, 0}, {-15, 0, 0}));
    // With its centre 0.2 behind the origin, a 6 degree turn also shifts the stock's height by
    // about 2 cm; changing the angle means checking where it meets the receiver.
    k.box({0, 0.02f, -0.2f}, {0.04f, 0.09f, 0.26f}, 0.01f, at({0, 0, 0}, {6, 0, 0}));  // stock
}

void ak(ModelKit& k) {
    const int metal = k.material("gun_receiver", kGunmetal), wood = k.material("gun_wood", kWood);
    k.use(metal).box({0, 0.05f, 0.08f}, {0.045f, 0.06f, 0.3f}, 0.005f);
    k.tube({0, 0.06f, 0.23f}, {0, 0.06f, 0.6f}, 0.009f, 0.009f, 8);
    k.tube({0, 0.085f, 0.24f}, {0, 0.085f, 0.45f}, 0.008f, 0.008f, 8);  // gas tube
    k.box({0, 0.1f, 0.55f}, {0.006f, 0.04f, 0.01f});                    // front sight
    // The curved magazine, in four tilted blocks.
    for (int i = 0; i < 4; ++i) {
        const float a = 8.0f * static_cast<float>(i);
        // Block centres follow a curve, 5.5 cm further out at each step: for i = 3, a is 24
        // degrees and r 0.165, giving y = -0.186 and z = 0.207. The place matrix then turns the
        // block, centre included, by -a.
        const float r = static_cast<float>(i) * 0.055f;
        k.box({0, -0.035f - r * std::cos(a * kPi / 180), 0.14f + r * std::sin(a * kPi / 180)},
              {0.03f, 0.06f, 0.06f}, 0.004f, at({0, 0, 0}, {-a, 0, 0}));
    }
    k.use(wood).box({0, 0.055f, 0.32f}, {0.05f, 0.05f, 0.16f}, 0.01f);  // handguard
    k.box({0, -0.04f, 0.02f}, {0.032f, 0.1f, 0.045f}, 0.006f, at({0, 0, 0}, {-18, 0, 0}));
    // The quarter turn about Y lays the outline's X along the gun's Z and makes the 4 cm depth its
    // thickness across X. Points go counter-clockwise so the side walls face out.
    k.extrude({{-0.06f, 0.07f}, {-0.32f, 0.02f}, {-0.33f, -0.08f}, {-0.28f, -0.08f}, {-0.06f, 0.03f}}, 0.04f,
              at({0, 0, 0}, {0, -90, 0}));  // the stock, drawn in the side plane
}

void machineGun(ModelKit& k) {
    const int metal = k.material("gun_receiver", kGunmetal), steel = k.material("gun_steel", kSteel),
              poly = k.material("gun_polymer", kBlackPlastic);
    k.use(metal).box({0, 0.06f, 0.08f}, {0.07f, 0.09f, 0.36f}, 0.008f);
    k.tube({0, 0.065f, 0.25f}, {0, 0.065f, 0.8f}, 0.026f, 0.026f, 12);  // barrel shroud
    k.use(steel).tube({0, 0.065f, 0.8f}, {0, 0.065f, 0.88f}, 0.012f, 0.014f, 10);
    // Rings start at z = 0.32, 0.40 and so on to 0.72, each 2 cm long, and stand 4 mm above the
    // shroud (radius 0.03 against 0.026). They are steel, as the muzzle's use() still holds.
    for (int i = 0; i < 6; ++i)  // cooling rings
        k.tube({0, 0.065f, 0.32f + 0.08f * static_cast<float>(i)}, {0, 0.065f, 0.34f + 0.08f * static_cast<float>(i)},
               0.03f, 0.03f, 12);
    k.use(metal).box({-0.07f, 0.03f, 0.1f}, {0.08f, 0.1f, 0.1f}, 0.006f);  // ammunition box
    k.use(steel).tube({0, 0.12f, 0.0f}, {0, 0.12f, 0.18f}, 0.008f, 0.008f, 6);  // carry handle
    k.tube({0, 0.105f, 0.0f}, {0, 0.12f, 0.0f}, 0.007f, 0.007f, 6);
    k.tube({0, 0.105f, 0.18f}, {0, 0.12f, 0.18f}, 0.007f, 0.007f, 6);
    k.tube({0.0f, 0.04f, 0.7f}, {0.06f, -0.12f, 0.75f}, 0.006f, 0.005f, 6);  // bipod
    k.tube({0.0f, 0.04f, 0.7f}, {-0.06f, -0.12f, 0.75f}, 0.006f, 0.005f, 6);
    k.use(poly).box({0, -0.04f, 0.0f}, {0.035f, 0.11f, 0.05f}, 0.006f, at({0, 0, 0}, {-15, 0, 0}));
    k.box({0, 0.04f, -0.22f}, {0.05f, 0.11f, 0.26f}, 0.012f);
}

// ---- crates and boxes -----------------------------------------------------------------------

void crate(ModelKit& k) {
    const int wood = k.material("crate_wood", kPaleWood), edge = k.material("crate_edge", kWood);
    k.use(wood).box({0, 0.5f, 0}, {0.96f, 0.96f, 0.96f});
    k.use(edge);
    // y picks the bottom or top frame and s the opposite sides, making eight battens. Centred on
    // the panel faces at 0.48, they stand 3 cm proud.
    for (float y : {0.03f, 0.97f})
        for (float s : {-1.0f, 1.0f}) {
            k.box({0, y, s * 0.48f}, {1, 0.07f, 0.06f}, 0.01f);
            k.box({s * 0.48f, y, 0}, {0.06f, 0.07f, 1}, 0.01f);
        }
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f}) k.box({x * 0.48f, 0.5f, z * 0.48f}, {0.07f, 1, 0.07f}, 0.01f);
    for (float s : {-1.0f, 1.0f}) {  // the diagonal braces
        k.box({0, 0.5f, s * 0.49f}, {0.07f, 1.25f, 0.03f}, 0, at({0, 0, 0}, {0, 0, 45}));
        k.box({s * 0.49f, 0.5f, 0}, {0.03f, 1.25f, 0.07f}, 0, at({0, 0, 0}, {45, 0, 0}));
    }
}

void cardboardBox(ModelKit& k) {
    const int card = k.material("cardboard", {0.6f, 0.45f, 0.28f, 1}), tape = k.material("tape", {0.75f, 0.68f, 0.5f, 1});
    k.use(card).box({0, 0.2f, 0}, {0.6f, 0.4f, 0.45f}, 0.01f);
    // Starts flat and 21 cm wide; the 8 degree turn puts one long edge about 3 cm above the other,
    // which makes it look open.
    k.box({0, 0.41f, 0.12f}, {0.6f, 0.012f, 0.21f}, 0, at({0, 0, 0}, {-8, 0, 0}));  // a flap left open
    k.use(tape).box({0, 0.402f, -0.11f}, {0.62f, 0.006f, 0.06f});
}

void powerUpBox(ModelKit& k, Vec4 color, Vec4 markColor, bool cross) {
    const int shell = k.material("box_shell", color), mark = k.material("box_mark", markColor);
    k.use(shell).box({0, 0.25f, 0}, {0.9f, 0.5f, 0.6f}, 0.03f);
    k.use(mark);
    if (cross) {
        // Crossing bars share a height and a colour, so their overlap can't be seen. The lid's
        // marks rise from 0.5 to 0.51, and the front's stand out from z = 0.3 to 0.31.
        k.box({0, 0.505f, 0}, {0.3f, 0.01f, 0.09f});
        k.box({0, 0.505f, 0}, {0.09f, 0.01f, 0.3f});
        k.box({0, 0.25f, 0.305f}, {0.2f, 0.06f, 0.01f});
        k.box({0, 0.25f, 0.305f}, {0.06f, 0.2f, 0.01f});
    } else {
        for (float x : {-0.3f, 0.3f}) k.box({x, 0.25f, 0}, {0.05f, 0.52f, 0.62f});  // straps
        k.box({0, 0.3f, 0.305f}, {0.4f, 0.08f, 0.01f});
    }
}

// ---- the story's and survival's props -------------------------------------------------------

void tv(ModelKit& k) {
    const int shell = k.material("tv_shell", {0.22f, 0.16f, 0.1f, 1}), screen = k.material("tv_screen", {0.08f, 0.1f, 0.1f, 1}),
              knob = k.material("tv_knob", kSteel);
    k.use(shell).box({0, 0.3f, 0}, {0.7f, 0.52f, 0.5f}, 0.04f);
    // box() cuts the bevel asked for, 0.02, to 0.009, since the screen is only 0.02 thick. Half of
    // that thickness shows in front of the shell at z = 0.25.
    k.use(screen).box({-0.06f, 0.31f, 0.25f}, {0.46f, 0.38f, 0.02f}, 0.02f);
    k.use(knob).tube({0.25f, 0.4f, 0.25f}, {0.25f, 0.4f, 0.28f}, 0.025f, 0.02f);
    k.tube({0.25f, 0.27f, 0.25f}, {0.25f, 0.27f, 0.28f}, 0.025f, 0.02f);
    k.tube({0, 0.56f, 0}, {-0.2f, 0.9f, -0.05f}, 0.006f, 0.004f, 6);  // antennae
    k.tube({0, 0.56f, 0}, {0.22f, 0.88f, -0.05f}, 0.006f, 0.004f, 6);
    k.use(shell).ellipsoid({0, 0.56f, 0}, {0.06f, 0.03f, 0.05f});
    for (float x : {-0.28f, 0.28f}) k.tube({x, 0.04f, 0}, {x, 0, 0}, 0.03f, 0.03f);
}

void phone(ModelKit& k) {
    const int body = k.material("phone_body", {0.05f, 0.05f, 0.06f, 1}), dial = k.material("phone_dial", {0.75f, 0.72f, 0.65f, 1});
    k.use(body).box({0, 0.04f, 0}, {0.2f, 0.08f, 0.22f}, 0.02f, at({0, 0, 0}, {-10, 0, 0}));
    // tube() takes no place matrix, so the dial's tilt comes from its end points: 1 cm up and 5 mm
    // towards +Z, about 27 degrees from upright.
    k.use(dial).tube({0, 0.085f, 0.02f}, {0, 0.095f, 0.025f}, 0.06f, 0.055f, 16);
    k.use(body);  // the handset across the top
    k.box({0, 0.13f, -0.03f}, {0.22f, 0.03f, 0.045f}, 0.01f);
    for (float x : {-0.1f, 0.1f}) k.ellipsoid({x, 0.12f, -0.03f}, {0.035f, 0.025f, 0.04f});
}

void safe(ModelKit& k) {
    const int steel = k.material("safe_steel", {0.2f, 0.25f, 0.22f, 1}), dark = k.material("safe_inside", {0.05f, 0.05f, 0.05f, 1});
    // A box open at the front (+Z), the door is its own model.
    k.use(steel).box({0, 0.04f, 0}, {0.6f, 0.08f, 0.6f}, 0.01f);
    k.box({0, 0.66f, 0}, {0.6f, 0.08f, 0.6f}, 0.01f);
    // The sides run from y = 0.04 to 0.66, 4 cm into both floor and top, so no gap opens at the
    // joins. Inside, 0.48 is left between them.
    k.box({-0.27f, 0.35f, 0}, {0.06f, 0.62f, 0.6f}, 0.01f);
    k.box({0.27f, 0.35f, 0}, {0.06f, 0.62f, 0.6f}, 0.01f);
    k.box({0, 0.35f, -0.27f}, {0.6f, 0.62f, 0.06f}, 0.01f);
    // A thin dark sheet against the back wall's inner face at z = -0.24. Its 0.48 by 0.54 matches
    // the inner space, so change it along with the walls.
    k.use(dark).box({0, 0.35f, -0.235f}, {0.48f, 0.54f, 0.01f});
    k.box({0, 0.3f, 0}, {0.48f, 0.015f, 0.46f});  // a shelf
}

void safeDoor(ModelKit& k) {
    // Hinged on its left edge: the origin is the hinge, the door reaches +X.
    const int steel = k.material("safe_steel", {0.2f, 0.25f, 0.22f, 1}), brass = k.material("safe_brass", {0.7f, 0.55f, 0.25f, 1});
    k.use(steel).box({0.25f, 0.31f, 0.03f}, {0.5f, 0.58f, 0.06f}, 0.012f);
    k.use(brass).tube({0.25f, 0.38f, 0.06f}, {0.25f, 0.38f, 0.09f}, 0.06f, 0.055f, 20);  // the dial
    // Twelve marks 30 degrees apart, on a circle of 0.075 just outside the dial's 0.06: i = 3 lies
    // at (0.25, 0.455).
    for (int i = 0; i < 12; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 12;
        k.box({0.25f + 0.075f * std::cos(a), 0.38f + 0.075f * std::sin(a), 0.065f}, {0.006f, 0.006f, 0.01f});
    }
    k.tube({0.25f, 0.2f, 0.06f}, {0.25f, 0.2f, 0.12f}, 0.012f, 0.012f);  // handle
    k.box({0.25f, 0.2f, 0.12f}, {0.16f, 0.02f, 0.02f}, 0.005f);
    for (float y : {0.1f, 0.52f}) k.tube({0, y - 0.04f, 0.03f}, {0, y + 0.04f, 0.03f}, 0.015f, 0.015f);  // hinges
}

void book(ModelKit& k) {
    const int cover = k.material("book_cover", {0.35f, 0.06f, 0.05f, 1}), pages = k.material("book_pages", kPaper),
              gold = k.material("book_gold", {0.75f, 0.6f, 0.25f, 1});
    k.use(cover).box({0, 0.004f, 0}, {0.17f, 0.008f, 0.24f}, 0.002f);
    k.box({0, 0.046f, 0}, {0.17f, 0.008f, 0.24f}, 0.002f);
    k.box({-0.083f, 0.025f, 0}, {0.012f, 0.05f, 0.24f}, 0.004f);  // spine
    k.use(pages).box({0.004f, 0.025f, 0}, {0.158f, 0.036f, 0.228f});
    k.use(gold).box({0, 0.0505f, 0.03f}, {0.09f, 0.002f, 0.02f});
    k.box({0, 0.0505f, -0.02f}, {0.06f, 0.002f, 0.012f});
}

void note(ModelKit& k) {
    const int paper = k.material("note_paper", kPaper), ink = k.material("note_ink", {0.1f, 0.1f, 0.25f, 1});
    // Folded once: two halves at a shallow angle.
    k.use(paper).box({0, 0.006f, 0.053f}, {0.15f, 0.002f, 0.105f}, 0, at({0, 0, 0}, {-6, 0, 0}));
    k.box({0, 0.006f, -0.053f}, {0.15f, 0.002f, 0.105f}, 0, at({0, 0, 0}, {6, 0, 0}));
    k.use(ink);
    // Lines lie at z = -0.08, -0.05, -0.02, 0.01 and 0.04. The first three are on the back half
    // and take its 6 degree tilt, the others take -6; a wrong sign would sink or lift the ink. The
    // remainders only vary indent and length.
    for (int i = 0; i < 5; ++i)
        k.box({-0.01f * static_cast<float>(i % 2), 0.0085f, -0.08f + 0.03f * static_cast<float>(i)},
              {0.1f - 0.01f * static_cast<float>(i % 3), 0.001f, 0.004f}, 0,
              at({0, 0, 0}, {i < 3 ? 6.0f : -6.0f, 0, 0}));
}

void flashlight(ModelKit& k) {
    const int body = k.material("flashlight_body", {0.1f, 0.1f, 0.1f, 1}),
              lens = k.material("flashlight_lens", {0.9f, 0.9f, 0.8f, 1}, {0.6f, 0.6f, 0.5f});
    // Lying along +Z, the lens at the front.
    const Mat4 alongZ = at({0, 0.025f, 0}, {90, 0, 0});
    // Heights in the profile become Z after the quarter turn, so the body runs from -0.12 to 0.12.
    // It starts and ends at radius 0 to close both ends, and widens from 0.018 to 0.028 at the
    // head.
    k.use(body).lathe({{0.0f, -0.12f}, {0.016f, -0.12f}, {0.018f, -0.11f}, {0.018f, 0.06f}, {0.028f, 0.09f},
                       {0.028f, 0.12f}, {0.0f, 0.12f}},
                      14, alongZ);
    k.use(lens).tube({0, 0.025f, 0.119f}, {0, 0.025f, 0.123f}, 0.024f, 0.024f, 14);
    k.use(body).box({0, 0.045f, 0.0f}, {0.01f, 0.006f, 0.025f});  // switch
}

void crowbar(ModelKit& k) {
    const int iron = k.material("crowbar_iron", {0.45f, 0.08f, 0.06f, 1});
    k.use(iron).tube({0, 0.012f, -0.35f}, {0, 0.012f, 0.3f}, 0.012f, 0.012f, 8);
    // A hooked end and a flat, bent tip.
    const int steps = 6;
    // Each piece starts where the one before ended, so prev has to begin at the shaft's end. The
    // angle goes from 30 to 180 degrees round a circle of 0.05: halfway the hook is at y = 0.062,
    // z = 0.35, and it ends above its start at y = 0.112.
    Vec3 prev{0, 0.012f, 0.3f};
    for (int i = 1; i <= steps; ++i) {
        const float a = kPi * static_cast<float>(i) / steps;
        const Vec3 next{0, 0.012f + 0.05f * (1 - std::cos(a)), 0.3f + 0.05f * std::sin(a)};
        k.tube(prev, next, 0.012f, 0.012f, 8);
        prev = next;
    }
    k.tube({0, 0.012f, -0.35f}, {0, 0.04f, -0.41f}, 0.012f, 0.006f, 8);
}

void electricPanel(ModelKit& k) {
    const int grey = k.material("panel_grey", {0.5f, 0.52f, 0.5f, 1}), dark = k.material("panel_dark", {0.08f, 0.08f, 0.08f, 1}),
              warn = k.material("panel_warning", {0.9f, 0.75f, 0.05f, 1});
    // On a wall: the back at z = 0, the front towards +Z, the bottom at y = 0.
    k.use(grey).box({0, 0.3f, 0.08f}, {0.5f, 0.6f, 0.16f}, 0.012f);
    k.use(dark).box({0, 0.38f, 0.161f}, {0.36f, 0.3f, 0.005f});
    for (int i = 0; i < 6; ++i) k.use(grey).box({-0.15f + 0.06f * static_cast<float>(i), 0.4f, 0.17f}, {0.03f, 0.08f, 0.02f});
    // The sign is 0.004 deep round z = 0.162, so its back rests on the panel's front at 0.16. It
    // ends at y = 0.205, under the dark plate that starts at 0.23.
    k.use(warn).extrude({{-0.05f, 0.0f}, {0.05f, 0.0f}, {0.0f, 0.085f}}, 0.004f, at({0, 0.12f, 0.162f}));
    k.use(dark).tube({0.28f, 0.3f, 0.08f}, {0.3f, 0.3f, 0.08f}, 0.04f, 0.04f, 12);  // the lever's pivot
}

void electricLever(ModelKit& k) {
    // Turns about X at its origin (the pivot); the handle points up when off.
    const int metal = k.material("lever_metal", kSteel), grip = k.material("lever_grip", {0.7f, 0.05f, 0.03f, 1});
    k.use(metal).tube({0, 0, 0}, {0, 0.2f, 0}, 0.012f, 0.012f, 8);
    k.use(grip).tube({0, 0.2f, 0}, {0, 0.28f, 0}, 0.02f, 0.02f, 10);
    k.use(metal).tube({-0.02f, 0, 0}, {0.02f, 0, 0}, 0.025f, 0.025f, 10);
}

void door(ModelKit& k) {
    // Hinged on its left edge at the origin, 0.9 m wide, 2.05 m tall, facing +Z.
    const int wood = k.material("door_wood", {0.42f, 0.3f, 0.2f, 1}), inset = k.material("door_inset", {0.36f, 0.25f, 0.16f, 1}),
              brass = k.material("door_brass", {0.7f, 0.55f, 0.25f, 1});
    k.use(wood).box({0.45f, 1.025f, 0}, {0.9f, 2.05f, 0.045f}, 0.008f);
    k.use(inset);
    for (float z : {-0.024f, 0.024f}) {
        k.box({0.45f, 1.45f, z}, {0.6f, 0.8f, 0.008f}, 0.004f);
        k.box({0.45f, 0.5f, z}, {0.6f, 0.7f, 0.008f}, 0.004f);
    }
    k.use(brass);
    // Multiplying by z mirrors the handle to both faces; the stem ends inside the knob, which is
    // centred at 0.065 with radius 0.028.
    for (float z : {-1.0f, 1.0f}) {
        k.tube({0.8f, 1.0f, z * 0.022f}, {0.8f, 1.0f, z * 0.06f}, 0.008f, 0.008f, 8);
        k.ellipsoid({0.8f, 1.0f, z * 0.065f}, Vec3(0.028f), 6, 10);
    }
    // Hinge pins stand on the model's Y axis, the line the door turns on, so they keep their place
    // as it opens.
    for (float y : {0.25f, 1.8f}) k.tube({0, y - 0.05f, 0}, {0, y + 0.05f, 0}, 0.012f, 0.012f, 8);
}

void tree(ModelKit& k) {
    const int bark = k.material("tree_bark", {0.22f, 0.16f, 0.11f, 1}), leaves = k.material("tree_needles", {0.08f, 0.2f, 0.1f, 1});
    k.use(bark).lathe({{0.0f, 0.0f}, {0.28f, 0.0f}, {0.18f, 0.3f}, {0.14f, 2.0f}, {0.06f, 6.0f}, {0.0f, 6.2f}}, 10);
    // Three cones of needles, smaller up the trunk.
    for (int i = 0; i < 3; ++i) {
        // Bases at 1.6, 3.0 and 4.4 with radii 1.9, 1.4 and 0.9. Each cone is 2.2 tall, so it
        // overlaps the next by 0.8, and the last tip at 6.6 hides the trunk's end at 6.2.
        const float y = 1.6f + 1.4f * static_cast<float>(i), r = 1.9f - 0.5f * static_cast<float>(i);
        k.use(leaves).lathe({{0.0f, y}, {r, y + 0.2f}, {0.0f, y + 2.2f}}, 12);
    }
    k.use(bark).tube({0.1f, 1.2f, 0}, {0.8f, 1.6f, 0.1f}, 0.05f, 0.01f, 6);  // a dead branch
}

void candle(ModelKit& k) {
    const int wax = k.material("candle_wax", {0.88f, 0.84f, 0.72f, 1}), wick = k.material("candle_wick", {0.05f, 0.04f, 0.03f, 1}),
              flame = k.material("candle_flame", {1.0f, 0.75f, 0.3f, 1}, {3.0f, 1.8f, 0.6f});
    // The last point is lower than the rim, 0.145 against 0.15, which hollows the top; the wick
    // starts at the bottom of that hollow.
    k.use(wax).lathe({{0.0f, 0.0f}, {0.03f, 0.0f}, {0.03f, 0.14f}, {0.026f, 0.15f}, {0.0f, 0.145f}}, 12);
    k.ellipsoid({0.022f, 0.12f, 0.02f}, {0.008f, 0.02f, 0.008f}, 5, 6);  // a drip
    k.use(wick).tube({0, 0.145f, 0}, {0, 0.162f, 0}, 0.0015f, 0.0015f, 4);
    k.use(flame).ellipsoid({0, 0.175f, 0}, {0.008f, 0.018f, 0.008f}, 6, 8);
}

void photo(ModelKit& k, Vec4 picture, Vec4 figure) {
    // A framed photograph standing up, its face towards +Z.
    const int frame = k.material("photo_frame", {0.25f, 0.15f, 0.08f, 1}), pic = k.material("photo_picture", picture),
              fig = k.material("photo_figure", figure);
    // Frame, picture and the figure's body take the same turn about the base, which keeps the
    // layers parallel; with one angle changed alone, the picture would cut into the frame.
    k.use(frame).box({0, 0.1f, 0}, {0.16f, 0.2f, 0.014f}, 0.004f, at({0, 0, 0}, {-10, 0, 0}));
    k.use(pic).box({0, 0.1f, 0.0075f}, {0.12f, 0.16f, 0.002f}, 0, at({0, 0, 0}, {-10, 0, 0}));
    k.use(fig).ellipsoid({0, 0.15f, 0.009f}, {0.022f, 0.026f, 0.002f}, 5, 8);  // a face
    k.box({0, 0.08f, 0.009f}, {0.06f, 0.07f, 0.002f}, 0, at({0, 0, 0}, {-10, 0, 0}));
    k.use(frame).box({0, 0.08f, -0.04f}, {0.02f, 0.16f, 0.01f}, 0, at({0, 0, 0}, {20, 0, 0}));  // the stand
}

void ginger(ModelKit& k) {
    const int root = k.material("ginger_root", {0.76f, 0.6f, 0.36f, 1});
    // A knobbly root: lumps along a crooked line.
    const Vec3 lumps[] = {{0, 0.03f, 0}, {0.05f, 0.035f, 0.02f}, {0.09f, 0.03f, -0.01f}, {-0.05f, 0.028f, 0.015f},
                          {0.03f, 0.04f, 0.05f}, {0.1f, 0.04f, 0.04f}};
    const Vec3 sizes[] = {{0.04f, 0.028f, 0.03f}, {0.03f, 0.026f, 0.025f}, {0.028f, 0.022f, 0.022f},
                          {0.03f, 0.024f, 0.026f}, {0.02f, 0.03f, 0.02f}, {0.018f, 0.02f, 0.018f}};
    k.use(root);
    // lumps and sizes are read in pairs, so both need six entries, and a new lump means changing
    // the 6 as well. Neighbours overlap: the first ends at x = 0.04, the second begins at 0.02.
    for (size_t i = 0; i < 6; ++i) k.ellipsoid(lumps[i], sizes[i], 6, 9);
}

void doll(ModelKit& k) {
    const int cloth = k.material("doll_dress", {0.45f, 0.1f, 0.12f, 1}), face = k.material("doll_porcelain", {0.9f, 0.85f, 0.8f, 1}),
              hair = k.material("doll_hair", {0.2f, 0.12f, 0.05f, 1}), eye = k.material("doll_eyes", {0.02f, 0.02f, 0.02f, 1});
    k.use(cloth).lathe({{0.0f, 0.0f}, {0.07f, 0.0f}, {0.05f, 0.12f}, {0.03f, 0.2f}, {0.0f, 0.21f}}, 12);
    k.use(face).ellipsoid({0, 0.26f, 0}, {0.05f, 0.055f, 0.05f});
    for (float x : {-1.0f, 1.0f}) {
        k.tube({x * 0.03f, 0.19f, 0}, {x * 0.08f, 0.1f, 0.02f}, 0.012f, 0.01f, 6);  // arms
        k.tube({x * 0.025f, 0.02f, 0}, {x * 0.03f, -0.02f, 0.06f}, 0.013f, 0.012f, 6);  // legs
        k.use(eye).ellipsoid({x * 0.018f, 0.27f, 0.045f}, {0.008f, 0.008f, 0.004f}, 4, 6);
        // Back to porcelain for the next pass, or the second arm and leg would be drawn in the eye
        // colour.
        k.use(face);
    }
    k.use(hair).ellipsoid({0, 0.285f, -0.01f}, {0.055f, 0.045f, 0.055f});
    k.tube({-0.05f, 0.28f, -0.01f}, {-0.06f, 0.2f, -0.02f}, 0.014f, 0.006f, 6);
    k.tube({0.05f, 0.28f, -0.01f}, {0.06f, 0.2f, -0.02f}, 0.014f, 0.006f, 6);
}

void knife(ModelKit& k) {
    const int blade = k.material("knife_blade", {0.7f, 0.72f, 0.75f, 1}), handle = k.material("knife_handle", kWood),
              rivet = k.material("knife_rivet", kSteel);
    // Lying flat, the point towards +Z.
    k.use(blade).extrude({{-0.014f, 0.0f}, {0.014f, 0.0f}, {0.012f, 0.15f}, {0.0f, 0.2f}, {-0.014f, 0.13f}}, 0.003f,
                         at({0, 0.01f, 0.0f}, {90, 0, 0}));
    k.use(handle).box({0, 0.01f, -0.055f}, {0.026f, 0.016f, 0.11f}, 0.005f);
    k.use(rivet);
    for (float z : {-0.08f, -0.03f}) k.tube({0, 0.001f, z}, {0, 0.019f, z}, 0.003f, 0.003f, 6);
}

// ---- modular walls and floors: 2 m wide, 3 m tall, standing on y = 0 ------------------------

void wall(ModelKit& k) {
    const int plaster = k.material("wall_plaster", {0.55f, 0.52f, 0.46f, 1}), skirt = k.material("wall_skirting", {0.3f, 0.22f, 0.15f, 1});
    k.use(plaster).box({0, 1.5f, 0}, {2, 3, 0.15f});
    // 5 mm of the board is inside the wall, whose face is at z = 0.075, and 15 mm stands out. The
    // next line repeats it on the other side.
    k.use(skirt).box({0, 0.06f, 0.08f}, {2, 0.12f, 0.02f});
    k.box({0, 0.06f, -0.08f}, {2, 0.12f, 0.02f});
}

void wallDoorway(ModelKit& k) {
    const int plaster = k.material("wall_plaster", {0.55f, 0.52f, 0.46f, 1}), frame = k.material("wall_door_frame", {0.3f, 0.22f, 0.15f, 1});
    // An opening 0.9 m wide and 2.1 m tall in the middle, with its frame.
    k.use(plaster).box({-0.775f, 1.5f, 0}, {0.45f, 3, 0.15f});
    k.box({0.775f, 1.5f, 0}, {0.45f, 3, 0.15f});
    k.box({0, 2.55f, 0}, {1.1f, 0.9f, 0.15f});
    // Its inner face is at x = -0.45, which with the other post leaves the 0.9 opening. At 0.19
    // deep it stands 2 cm out from the plaster on both sides.
    k.use(frame).box({-0.5f, 1.05f, 0}, {0.1f, 2.1f, 0.19f}, 0.01f);
    k.box({0.5f, 1.05f, 0}, {0.1f, 2.1f, 0.19f}, 0.01f);
    k.box({0, 2.15f, 0}, {1.1f, 0.1f, 0.19f}, 0.01f);
}

void wallWindow(ModelKit& k) {
    const int plaster = k.material("wall_plaster", {0.55f, 0.52f, 0.46f, 1}), frame = k.material("wall_window_frame", {0.85f, 0.85f, 0.82f, 1}),
              glass = k.material("wall_window_glass", {0.3f, 0.35f, 0.4f, 0.35f});
    k.use(plaster).box({-0.7f, 1.5f, 0}, {0.6f, 3, 0.15f});
    k.box({0.7f, 1.5f, 0}, {0.6f, 3, 0.15f});
    k.box({0, 0.45f, 0}, {0.8f, 0.9f, 0.15f});
    k.box({0, 2.6f, 0}, {0.8f, 0.8f, 0.15f});
    k.use(frame).box({0, 1.5f, 0}, {0.05f, 1.3f, 0.08f});
    k.box({0, 1.5f, 0}, {0.8f, 0.05f, 0.08f});
    // Reaches from z = -0.06 to 0.16, so it stands out 8.5 cm from the wall on the +Z side only;
    // the piece is not the same from both sides.
    k.box({0, 0.91f, 0.05f}, {0.9f, 0.04f, 0.22f});  // the sill
    // Alpha 0.35 makes writeGlb() mark this material as blended, so what's behind shows through.
    k.use(glass).box({0, 1.5f, 0}, {0.8f, 1.3f, 0.01f});
}

void floorTile(ModelKit& k) {
    const int boards = k.material("floor_boards", {0.4f, 0.28f, 0.17f, 1}), gaps = k.material("floor_gaps", {0.12f, 0.08f, 0.05f, 1});
    // 2 × 2 m, its top at y = 0; planks along Z.
    k.use(boards);
    // Boards are 0.2 apart but 0.19 wide, leaving 1 cm gaps; the first is centred at -0.9 and the
    // last at 0.9, so tiles side by side keep the pattern.
    for (int i = 0; i < 10; ++i)
        k.box({-0.9f + 0.2f * static_cast<float>(i), -0.025f, 0}, {0.19f, 0.05f, 2}, 0.004f);
    // Lies 3 cm under the boards' top and inside their thickness, so from above it's seen only
    // through the gaps.
    k.use(gaps).box({0, -0.04f, 0}, {2, 0.02f, 2});
}

void ceiling(ModelKit& k) {
    const int plaster = k.material("ceiling_plaster", {0.6f, 0.58f, 0.54f, 1});
    // Its underside is at y = 0, so to sit on 3 m walls the tile goes at y = 3.
    k.use(plaster).box({0, 0.05f, 0}, {2, 0.1f, 2});
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Plain functions are stored as they are; lambdas supply the colours for models that
// share a builder, such as the four photos. A new prop appears only once it's listed here.
const std::vector<ModelRecipe>& propRecipes() {
    static const std::vector<ModelRecipe> kRecipes = {
        {"pistol", pistol},
        {"uzi", uzi},
        {"xm", xm},
        {"ak", ak},
        {"machine_gun", machineGun},
        {"crate", crate},
        {"cardboard_box", cardboardBox},
        {"health_box", [](ModelKit& k) { powerUpBox(k, {0.85f, 0.85f, 0.83f, 1}, {0.75f, 0.08f, 0.06f, 1}, true); }},
        {"ammo_box", [](ModelKit& k) { powerUpBox(k, {0.3f, 0.35f, 0.2f, 1}, {0.15f, 0.16f, 0.1f, 1}, false); }},
        {"tv", tv},
        {"phone", phone},
        {"safe", safe},
        {"safe_door", safeDoor},
        {"book", book},
        {"note", note},
        {"flashlight", flashlight},
        {"crowbar", crowbar},
        {"electric_panel", electricPanel},
        {"electric_lever", electricLever},
        {"door", door},
        {"tree", tree},
        {"candle", candle},
        {"photo_1", [](ModelKit& k) { photo(k, {0.5f, 0.45f, 0.35f, 1}, {0.2f, 0.15f, 0.1f, 1}); }},
        {"photo_2", [](ModelKit& k) { photo(k, {0.3f, 0.35f, 0.4f, 1}, {0.75f, 0.7f, 0.65f, 1}); }},
        {"photo_3", [](ModelKit& k) { photo(k, {0.6f, 0.55f, 0.5f, 1}, {0.05f, 0.05f, 0.05f, 1}); }},
        {"photo_4", [](ModelKit& k) { photo(k, {0.25f, 0.1f, 0.08f, 1}, {0.9f, 0.88f, 0.85f, 1}); }},
        {"ginger", ginger},
        {"doll", doll},
        {"knife", knife},
        {"wall", wall},
        {"wall_doorway", wallDoorway},
        {"wall_window", wallWindow},
        {"floor", floorTile},
        {"ceiling", ceiling},
    };
    return kRecipes;
}

}  // namespace tools
