/*
 * Fills a caller's ModelKit with one skinned creature in three stages: materials and a joint tree,
 * then primitive shapes hung on the joints, then keyframed clips. The order matters, because the
 * later stages use the material and joint indices handed back by the first, and shapes are
 * positioned from the joints' rest places. The kit also carries the current material and joint
 * from one shape to the next, so moving a shape call can recolour it or tie it to another bone.
 * The clips share a few resting angles so that one can follow another without a large jump.
 */
#include "tools/models/creature.hpp"

namespace tools {

namespace {

// One pose of one joint: its rotation about X, Y and Z at a time in seconds from the clip's start.
struct Key {
    float time;
    Vec3 degrees;
};

// Splits the keys into the parallel time and rotation lists, in the order given, so callers list
// them by rising time. Translations stay empty; a caller that moves the joint adds one for each
// key afterwards.
KitTrack track(int joint, std::initializer_list<Key> keys) {
    KitTrack t;
    t.joint = joint;
    for (const Key& k : keys) {
        t.times.push_back(k.time);
        t.degrees.push_back(k.degrees);
    }
    return t;
}

// The same swing for a left and a right limb, half a cycle apart.
void pair(KitClip& c, int left, int right, float period, Vec3 base, Vec3 swing) {
    // Five keys a quarter period apart, the last repeating the first so that a loop closes without
    // a jump. With base 22, swing -18 and period 1.2, the left joint goes 4, 22, 40, 22, 4 degrees
    // at 0, 0.3, 0.6, 0.9 and 1.2 s, while the right starts at 40.
    const float q = period / 4;
    c.tracks.push_back(track(left, {{0, base + swing}, {q, base}, {2 * q, base - swing}, {3 * q, base}, {period, base + swing}}));
    c.tracks.push_back(track(right, {{0, base - swing}, {q, base}, {2 * q, base + swing}, {3 * q, base}, {period, base - swing}}));
}

}  // namespace

// Tall and thin: 2.3 m to the crown, arms to the knees, a small head with two
// glowing eyes and a jaw that drops. Each part rides one bone; knobs at the
// joints hide the seams when a limb bends.
void buildGrisk(ModelKit& kit) {
    const int skin = kit.material("grisk_skin", {0.36f, 0.33f, 0.31f, 1});
    const int dark = kit.material("grisk_claws", {0.09f, 0.07f, 0.06f, 1});
    const int eyes = kit.material("grisk_eyes", {1.0f, 0.25f, 0.1f, 1}, {2.5f, 0.35f, 0.1f});
    const int teeth = kit.material("grisk_teeth", {0.78f, 0.74f, 0.6f, 1});

    // Each offset is from the parent joint, so a parent has to be made before its children, and
    // moving one joint carries everything below it. The chest rests at 1.2 + 0.25 + 0.3 = 1.75 m.
    // Left is negative X and the face looks along positive Z.
    const int hips = kit.joint("hips", -1, {0, 1.2f, 0});
    const int spine = kit.joint("spine", hips, {0, 0.25f, -0.02f});
    const int chest = kit.joint("chest", spine, {0, 0.3f, -0.02f});
    const int neck = kit.joint("neck", chest, {0, 0.24f, 0.04f});
    const int head = kit.joint("head", neck, {0, 0.14f, 0.03f});
    const int jaw = kit.joint("jaw", head, {0, -0.02f, 0.05f});
    const int shoulderL = kit.joint("shoulder.L", chest, {-0.24f, 0.16f, 0});
    const int elbowL = kit.joint("elbow.L", shoulderL, {-0.05f, -0.48f, 0.02f});
    const int wristL = kit.joint("wrist.L", elbowL, {-0.02f, -0.46f, 0.03f});
    const int shoulderR = kit.joint("shoulder.R", chest, {0.24f, 0.16f, 0});
    const int elbowR = kit.joint("elbow.R", shoulderR, {0.05f, -0.48f, 0.02f});
    const int wristR = kit.joint("wrist.R", elbowR, {0.02f, -0.46f, 0.03f});
    const int hipL = kit.joint("hip.L", hips, {-0.12f, -0.04f, 0});
    const int kneeL = kit.joint("knee.L", hipL, {-0.01f, -0.54f, 0.03f});
    const int ankleL = kit.joint("ankle.L", kneeL, {0, -0.54f, -0.04f});
    const int hipR = kit.joint("hip.R", hips, {0.12f, -0.04f, 0});
    const int kneeR = kit.joint("knee.R", hipR, {0.01f, -0.54f, 0.03f});
    const int ankleR = kit.joint("ankle.R", kneeR, {0, -0.54f, -0.04f});
    // Shapes are placed in the model's space, so they need a joint's summed position, not its
    // offset from the parent.
    auto p = [&](int j) { return kit.restPlace(j); };

    // Body.
    kit.use(skin, hips).ellipsoid(p(hips), {0.17f, 0.1f, 0.1f});
    kit.use(skin, spine).tube(p(hips), p(chest), 0.07f, 0.09f);
    kit.use(skin, chest).ellipsoid(p(chest) + Vec3(0, 0.04f, 0), {0.2f, 0.19f, 0.11f});
    // No use() here: the bar between the shoulders keeps the skin and chest set for the ribcage.
    kit.tube(p(shoulderL), p(shoulderR), 0.05f, 0.05f);
    // The bumps climb from 1.32 to 1.80 m in 0.12 m steps, each set 1 cm further back. The lower
    // two follow the spine joint and the rest the chest, so the row bends with the back.
    for (int i = 0; i < 5; ++i)  // the spine showing through the back
        kit.use(skin, i < 2 ? spine : chest)
            .ellipsoid(p(hips) + Vec3(0, 0.12f + 0.12f * static_cast<float>(i), -0.1f - 0.01f * static_cast<float>(i)),
                       Vec3(0.03f));
    kit.use(skin, neck).tube(p(neck) - Vec3(0, 0.04f, 0), p(head), 0.04f, 0.035f);

    // Head: long skull, brow, eyes, jaw with teeth.
    const Vec3 h = p(head);
    kit.use(skin, head).ellipsoid(h + Vec3(0, 0.1f, 0.01f), {0.095f, 0.15f, 0.12f});
    kit.box(h + Vec3(0, 0.14f, 0.1f), {0.17f, 0.03f, 0.04f}, 0.008f);
    kit.use(eyes, head).ellipsoid(h + Vec3(-0.045f, 0.115f, 0.11f), {0.024f, 0.018f, 0.012f}, 6, 8);
    kit.ellipsoid(h + Vec3(0.045f, 0.115f, 0.11f), {0.024f, 0.018f, 0.012f}, 6, 8);
    const Vec3 j = p(jaw);
    kit.use(skin, jaw).box(j + Vec3(0, -0.01f, 0.06f), {0.13f, 0.035f, 0.12f}, 0.01f);
    // Both rows share the same X positions, from -0.05 to 0.05, so they are kept apart in depth:
    // the lower teeth stand about 4.5 cm ahead of the upper. The lower row rides the jaw and drops
    // with it; the upper stays with the skull.
    for (int i = 0; i < 6; ++i) {
        const float x = -0.05f + 0.02f * static_cast<float>(i);
        kit.use(teeth, jaw).tube(j + Vec3(x, 0.005f, 0.1f), j + Vec3(x, 0.04f, 0.105f), 0.006f, 0.0f, 5);
        kit.use(teeth, head).tube(h + Vec3(x, 0.035f, 0.105f), h + Vec3(x, 0.005f, 0.11f), 0.006f, 0.0f, 5);
    }

    // Arms, long and thin, with three claws each.
    for (int side = 0; side < 2; ++side) {
        const int sh = side ? shoulderR : shoulderL, el = side ? elbowR : elbowL, wr = side ? wristR : wristL;
        // Mirrors the sideways offsets of the fingers and claws, so both hands splay away from the
        // body.
        const float out = side ? 1.0f : -1.0f;
        kit.use(skin, sh).ellipsoid(p(sh), Vec3(0.055f));
        kit.tube(p(sh), p(el), 0.045f, 0.032f, 8);
        kit.use(skin, el).ellipsoid(p(el), Vec3(0.036f));
        kit.tube(p(el), p(wr), 0.032f, 0.024f, 8);
        kit.use(skin, wr).box(p(wr) + Vec3(0, -0.06f, 0), {0.03f, 0.11f, 0.07f}, 0.01f);
        for (int f = 0; f < 3; ++f) {
            const Vec3 base = p(wr) + Vec3(0.005f * out, -0.11f, -0.025f + 0.025f * static_cast<float>(f));
            kit.use(skin, wr).tube(base, base + Vec3(0.01f * out, -0.12f, 0.02f), 0.009f, 0.007f, 6);
            // The claw starts at the finger's end point and with its end radius, 0.007, so the two
            // join without a step; change them together.
            kit.use(dark, wr).tube(base + Vec3(0.01f * out, -0.12f, 0.02f), base + Vec3(0.01f * out, -0.2f, 0.06f),
                                   0.007f, 0.0f, 6);
        }
    }

    // Legs with knobbed knees and clawed feet.
    for (int side = 0; side < 2; ++side) {
        const int hp = side ? hipR : hipL, kn = side ? kneeR : kneeL, an = side ? ankleR : ankleL;
        kit.use(skin, hp).tube(p(hp), p(kn), 0.065f, 0.042f, 8);
        kit.use(skin, kn).ellipsoid(p(kn), Vec3(0.048f));
        kit.tube(p(kn), p(an), 0.042f, 0.028f, 8);
        kit.use(skin, an).box(p(an) + Vec3(0, -0.04f, 0.07f), {0.07f, 0.05f, 0.2f}, 0.012f);
        for (int t = 0; t < 3; ++t) {
            // The toes spread evenly about the ankle's centre line, so the same offsets serve both
            // feet without mirroring.
            const Vec3 toe = p(an) + Vec3(-0.025f + 0.025f * static_cast<float>(t), -0.055f, 0.17f);
            kit.use(dark, an).tube(toe, toe + Vec3(0, -0.03f, 0.07f), 0.01f, 0.0f, 5);
        }
    }

    // Clips. Positive X swings a hanging limb back, negative forward.
    const float lean = 12;
    {
        KitClip c{"walk", true, {}};
        const float t = 1.2f;
        // The knees' base outweighs their swing, so they only ever flex backward, between 4 and 40
        // degrees. The shoulders swing with the opposite sign to the hips, so each arm goes back
        // as the leg on its side goes forward.
        pair(c, hipL, hipR, t, {0, 0, 0}, {-24, 0, 0});
        pair(c, kneeL, kneeR, t, {22, 0, 0}, {-18, 0, 0});
        pair(c, shoulderL, shoulderR, t, {-8, 0, 0}, {22, 0, 0});
        c.tracks.push_back(track(elbowL, {{0, {-20, 0, 0}}, {t, {-20, 0, 0}}}));
        c.tracks.push_back(track(elbowR, {{0, {-20, 0, 0}}, {t, {-20, 0, 0}}}));
        c.tracks.push_back(track(spine, {{0, {lean, -5, 0}}, {t / 2, {lean, 5, 0}}, {t, {lean, -5, 0}}}));
        // Counters the spine: 12 - 14 leaves the head pitched by -2 degrees, and the yaw of 6
        // against -5 keeps the face nearly straight ahead.
        c.tracks.push_back(track(head, {{0, {-14, 6, 0}}, {t / 2, {-8, -6, 0}}, {t, {-14, 6, 0}}}));
        // The rotations are all zero; the keys are there to give times to the five translations
        // below. Those include the hips' rest height of 1.2 m, and dip 4 cm twice a cycle, as the
        // thighs pass each other.
        KitTrack bob = track(hips, {{0, {0, 0, 0}}, {t / 4, {0, 0, 0}}, {t / 2, {0, 0, 0}}, {3 * t / 4, {0, 0, 0}}, {t, {0, 0, 0}}});
        bob.translations = {{0, 1.2f, 0}, {0, 1.16f, 0}, {0, 1.2f, 0}, {0, 1.16f, 0}, {0, 1.2f, 0}};
        c.tracks.push_back(bob);
        kit.clip(c);
    }
    {
        KitClip c{"run", true, {}};
        const float t = 0.7f;
        pair(c, hipL, hipR, t, {-10, 0, 0}, {-40, 0, 0});
        pair(c, kneeL, kneeR, t, {45, 0, 0}, {-35, 0, 0});
        pair(c, shoulderL, shoulderR, t, {-35, 0, 0}, {35, 0, 0});
        c.tracks.push_back(track(elbowL, {{0, {-45, 0, 0}}, {t, {-45, 0, 0}}}));
        c.tracks.push_back(track(elbowR, {{0, {-45, 0, 0}}, {t, {-45, 0, 0}}}));
        c.tracks.push_back(track(spine, {{0, {28, -8, 0}}, {t / 2, {28, 8, 0}}, {t, {28, -8, 0}}}));
        c.tracks.push_back(track(head, {{0, {-30, 0, 0}}, {t, {-30, 0, 0}}}));
        kit.clip(c);
    }
    {
        KitClip c{"bite", false, {}};
        // Spine and neck lunge by 38 + 25 degrees at 0.2 s while the head tips back 40, leaving
        // the face about 23 degrees down instead of buried in the chest.
        c.tracks.push_back(track(spine, {{0, {lean, 0, 0}}, {0.2f, {38, 0, 0}}, {0.5f, {lean, 0, 0}}}));
        c.tracks.push_back(track(neck, {{0, {0, 0, 0}}, {0.2f, {25, 0, 0}}, {0.5f, {0, 0, 0}}}));
        c.tracks.push_back(track(head, {{0, {-10, 0, 0}}, {0.2f, {-40, 0, 0}}, {0.5f, {-10, 0, 0}}}));
        // The jaw is widest at 0.15 s, just before the lunge peaks, and snaps almost shut at 0.25
        // s, just after it.
        c.tracks.push_back(track(jaw, {{0, {0, 0, 0}}, {0.15f, {40, 0, 0}}, {0.25f, {2, 0, 0}}, {0.5f, {0, 0, 0}}}));
        for (int sh : {shoulderL, shoulderR})
            c.tracks.push_back(track(sh, {{0, {-10, 0, 0}}, {0.2f, {-85, 0, 0}}, {0.5f, {-10, 0, 0}}}));
        for (int el : {elbowL, elbowR})
            c.tracks.push_back(track(el, {{0, {-20, 0, 0}}, {0.2f, {-50, 0, 0}}, {0.5f, {-20, 0, 0}}}));
        kit.clip(c);
    }
    {
        KitClip c{"hit", false, {}};
        c.tracks.push_back(track(spine, {{0, {lean, 0, 0}}, {0.1f, {-18, 12, 0}}, {0.4f, {lean, 0, 0}}}));
        c.tracks.push_back(track(head, {{0, {-10, 0, 0}}, {0.1f, {-40, -15, 0}}, {0.4f, {-10, 0, 0}}}));
        // The Z angles have opposite signs because the arms are mirrored: each one is flung
        // outward.
        c.tracks.push_back(track(shoulderL, {{0, {0, 0, 0}}, {0.1f, {-30, 0, -35}}, {0.4f, {0, 0, 0}}}));
        c.tracks.push_back(track(shoulderR, {{0, {0, 0, 0}}, {0.1f, {-30, 0, 35}}, {0.4f, {0, 0, 0}}}));
        c.tracks.push_back(track(jaw, {{0, {0, 0, 0}}, {0.1f, {30, 0, 0}}, {0.4f, {0, 0, 0}}}));
        kit.clip(c);
    }
    {
        KitClip c{"fall", false, {}};
        KitTrack sink = track(hips, {{0, {0, 0, 0}}, {0.5f, {10, 0, 0}}, {1, {20, 0, 0}}});
        // The hips drop from 1.2 to 0.45 m while the thighs fold forward and the knees back, so
        // the legs crumple under the body. The spine's 55 degrees add to the hips' 20.
        sink.translations = {{0, 1.2f, 0}, {0, 0.75f, 0}, {0, 0.45f, 0}};
        c.tracks.push_back(sink);
        for (int k : {kneeL, kneeR}) c.tracks.push_back(track(k, {{0, {0, 0, 0}}, {0.5f, {70, 0, 0}}, {1, {95, 0, 0}}}));
        for (int h2 : {hipL, hipR}) c.tracks.push_back(track(h2, {{0, {0, 0, 0}}, {0.5f, {-50, 0, 0}}, {1, {-70, 0, 0}}}));
        c.tracks.push_back(track(spine, {{0, {lean, 0, 0}}, {1, {55, 0, 0}}}));
        for (int sh : {shoulderL, shoulderR}) c.tracks.push_back(track(sh, {{0, {0, 0, 0}}, {1, {-40, 0, 0}}}));
        c.tracks.push_back(track(head, {{0, {-10, 0, 0}}, {1, {25, 0, 0}}}));
        kit.clip(c);
    }
    {
        KitClip c{"die", false, {}};
        // The clip has no hips track, so it does not lower the body itself. It ends in a slumped
        // pose, not back at its start.
        c.tracks.push_back(track(spine, {{0, {lean, 0, 0}}, {0.3f, {-25, 0, 0}}, {1.2f, {-10, 0, 8}}}));
        c.tracks.push_back(track(head, {{0, {-10, 0, 0}}, {0.3f, {-50, 0, 0}}, {1.2f, {35, 25, 10}}}));
        c.tracks.push_back(track(jaw, {{0, {0, 0, 0}}, {0.3f, {45, 0, 0}}, {1.2f, {30, 0, 0}}}));
        c.tracks.push_back(track(shoulderL, {{0, {0, 0, 0}}, {0.3f, {-60, 0, -50}}, {1.2f, {10, 0, -20}}}));
        c.tracks.push_back(track(shoulderR, {{0, {0, 0, 0}}, {0.3f, {-60, 0, 50}}, {1.2f, {10, 0, 20}}}));
        for (int el : {elbowL, elbowR}) c.tracks.push_back(track(el, {{0, {-20, 0, 0}}, {1.2f, {-5, 0, 0}}}));
        for (int k : {kneeL, kneeR}) c.tracks.push_back(track(k, {{0, {0, 0, 0}}, {0.6f, {50, 0, 0}}, {1.2f, {35, 0, 0}}}));
        kit.clip(c);
    }
}

}  // namespace tools
