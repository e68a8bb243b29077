/*
 * Checks how a camera is chosen, how it maps between world, clip space and screen, what its
 * frustum keeps, and how it answers bad settings. Most tests load a scene with one camera, change
 * its settings and compare results with values worked out by hand or by a second route, such as
 * projecting a point to check the frustum. Space is left-handed: an unrotated camera looks along
 * +Z with +Y up. Messages gather in a shared log, so tests that count them empty it just before
 * the calls of interest.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/render/analog_glitch.hpp"
#include "engine/render/film_grain.hpp"
#include "engine/render/full_screen_pass.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::Camera;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using render_test::RenderFixture;

class CameraTest : public RenderFixture {
protected:
    // Relies on load() running the callback before it returns, since the pointer set there is
    // dereferenced at once. The defaults put the eye at the origin looking along +Z, which lets
    // tests read a point's z as its depth.
    Camera& oneCamera(Vec3 position = {0, 0, 0}, Vec3 euler = {0, 0, 0}) {
        load([&](Scene& s) { cam = &addCamera(s, "eye", position, euler); });
        return *cam;
    }
    // Null until a scene has been loaded, either through oneCamera() or by a test that sets it in
    // its own callback.
    Camera* cam = nullptr;
};

// ---- which camera is main ----------------------------------------------------------

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
    Camera *a = nullptr, *tagged = nullptr, *taggedOff = nullptr;
    load([&](Scene& s) {
        a = &addCamera(s, "a", {0, 0, 0});
        // Added ahead of the enabled tagged camera, so a search that stops at the first tag would
        // pick this one and fail. The untagged camera comes first of all, which catches a search
        // that ignores tags.
        taggedOff = &addCamera(s, "off", {0, 0, 0});
        taggedOff->gameObject().tag = "MainCamera";
        taggedOff->setEnabled(false);
        tagged = &addCamera(s, "b", {0, 0, 0});
        tagged->gameObject().tag = "MainCamera";
    });
    EXPECT_EQ(Camera::main(), tagged);
    // This switches off the whole object, while the step below disables just the component. Either
    // must rule a camera out.
    tagged->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), a) << "no enabled tagged camera: the first enabled one";
    a->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, AllCamerasAreOrderedByDepth) {
    Camera *back = nullptr, *front = nullptr, *mid = nullptr;
    load([&](Scene& s) {
        front = &addCamera(s, "front", {0, 0, 0});
        front->depth = 5;
        back = &addCamera(s, "back", {0, 0, 0});
        back->depth = -1;
        // Keeps its default depth, which has to fall between -1 and 5. Cameras are added as front,
        // back, mid, so returning them in creation order would fail.
        mid = &addCamera(s, "mid", {0, 0, 0});
    });
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{back, mid, front}));
}

// ---- projection -------------------------------------------------------------------

TEST_F(CameraTest, ProjectionIsGlClipSpaceOfALeftHandedView) {
    Camera& c = oneCamera();
    c.setAspect(1);
    const engine::Mat4 p = c.projectionMatrix();
    // Dividing by w turns clip coordinates into normalized ones, where the visible range is -1 to
    // 1 on each axis.
    auto ndc = [&](Vec3 v) {
        const Vec4 clip = p * Vec4(v, 1);
        return Vec3(clip) / clip.w;
    };
    // The near plane maps to -1 and the far plane to 1, the OpenGL depth range, rather than
    // starting at 0.
    EXPECT_NEAR(ndc({0, 0, c.nearClipPlane()}).z, -1, 1e-5);
    EXPECT_NEAR(ndc({0, 0, c.farClipPlane()}).z, 1, 1e-3);
    // 60 degrees vertically: at depth 1 the top edge is tan 30 up; +X is to the right.
    const float edge = std::tan(glm::radians(30.0f));
    EXPECT_NEAR(ndc({edge, edge, 1}).x, 1, 1e-5);
    EXPECT_NEAR(ndc({edge, edge, 1}).y, 1, 1e-5);
    // Here w equals the depth, so this point gives 5. A right-handed projection would give -5 and
    // put what is ahead behind the eye.
    EXPECT_GT((p * Vec4(0, 0, 5, 1)).w, 0) << "points ahead have positive w";
}

TEST_F(CameraTest, ViewMatrixIgnoresTheCamerasScale) {
    Camera& c = oneCamera({1, 2, 3}, {0, 90, 0});
    const engine::Mat4 before = c.viewMatrix();
    // If the scale entered the view matrix, its inverse would shrink distances by four, and the
    // depth of 10 checked at the end would come out as 2.5.
    c.transform().setLocalScale({4, 4, 4});
    const engine::Mat4 after = c.viewMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(before[i][j], after[i][j], 1e-5);
    // Turned 90 degrees right, the camera looks along world +X.
    EXPECT_NEAR((c.viewMatrix() * Vec4(11, 2, 3, 1)).z, 10, 1e-4);
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
    Camera& c = oneCamera();
    engine->screen().setSize(1920, 1080);
    EXPECT_FLOAT_EQ(c.aspect(), 16.0f / 9.0f);
    // Resizing after the camera has been used shows that the ratio is worked out on demand and not
    // kept from the first call.
    engine->screen().setSize(800, 400);
    EXPECT_FLOAT_EQ(c.aspect(), 2.0f);
    c.setAspect(1.25f);
    EXPECT_FLOAT_EQ(c.aspect(), 1.25f);
    // Gives 2 again, from 800 by 400, so the 1.25 set by hand leaves nothing behind.
    c.resetAspect();
    EXPECT_FLOAT_EQ(c.aspect(), 2.0f);
}

// ---- frustum -------------------------------------------------------------------------

TEST_F(CameraTest, FrustumContainsWhatTheProjectionKeeps) {
    // Placed off the origin and turned about all three axes, so a mistake in any one of them shows
    // up.
    Camera& c = oneCamera({3, 1, -2}, {20, 135, 10});
    c.setAspect(16.0f / 9.0f);
    const engine::Frustum f = c.frustum();
    const engine::Mat4 vp = c.projectionMatrix() * c.viewMatrix();
    int inside = 0;
    // Nine steps per axis give 729 points around the eye, reaching 13.2 units each way after
    // scaling.
    for (int x = -12; x <= 12; x += 3)
        for (int y = -12; y <= 12; y += 3)
            for (int z = -12; z <= 12; z += 3) {
                const Vec3 p = c.transform().position() + Vec3(x, y, z) * 1.1f;
                const Vec4 clip = vp * Vec4(p, 1);
                // The clip-space definition of visible: w is positive and x, y and z each lie
                // within -w and w. It uses only the matrices, so it is an independent check on the
                // frustum's planes.
                const bool kept = clip.w > 0 && std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w &&
                                  std::abs(clip.z) <= clip.w;
                // Adds one for each visible point. With none inside, a frustum that rejected
                // everything would pass the comparison below.
                inside += kept;
                EXPECT_EQ(f.contains(p), kept) << p.x << "," << p.y << "," << p.z;
            }
    EXPECT_GT(inside, 10) << "the sample must include points inside";
}

TEST_F(CameraTest, FrustumEdges) {
    Camera& c = oneCamera();
    c.setAspect(16.0f / 9.0f);
    const engine::Frustum f = c.frustum();
    // About 5.77, which makes the half width about 10.26. The cases below step 0.05 to either side
    // of these edges, and slightly to either side of the near plane at 0.3 and the far plane at
    // 1000.
    const float halfHeight = 10 * std::tan(glm::radians(30.0f));  // at depth 10
    const float halfWidth = halfHeight * 16.0f / 9.0f;
    struct Case {
        Vec3 p;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 0.29f}, false},   {{0, 0, 0.31f}, true},    {{0, 0, 999.9f}, true},
        {{0, 0, 1000.1f}, false}, {{0, 0, -1}, false},
        {{0, halfHeight - 0.05f, 10}, true},  {{0, halfHeight + 0.05f, 10}, false},
        {{0, -halfHeight - 0.05f, 10}, false}, {{halfWidth - 0.05f, 0, 10}, true},
        {{halfWidth + 0.05f, 0, 10}, false},  {{-halfWidth - 0.05f, 0, 10}, false},
    };
    for (const Case& k : cases) EXPECT_EQ(f.contains(k.p), k.inside) << k.p.x << "," << k.p.y << "," << k.p.z;
    const auto planes = c.frustumPlanes();
    // Plane normals point into the frustum, so the near plane faces +Z and a positive distance
    // means the inner side. The eye is 1000 units inside the far plane.
    EXPECT_NEAR(planes[engine::Frustum::Near].normal.z, 1, 1e-6);
    EXPECT_NEAR(planes[engine::Frustum::Far].signedDistance({0, 0, 0}), 1000, 1e-3);
}

TEST_F(CameraTest, BoxesAgainstTheFrustum) {
    Camera& c = oneCamera();
    const engine::Frustum f = c.frustum();
    struct Case {
        const char* what;
        engine::Aabb box;
        bool touches;
    };
    // "Around the eye" has every corner outside the view, so testing corners alone would miss it.
    // The NaN box must count as outside, although comparisons with NaN are false and a test of the
    // form "distance below zero" would let it through.
    const Case cases[] = {
        {"ahead", {{-1, -1, 4}, {1, 1, 6}}, true},
        {"around the eye", {{-50, -50, -50}, {50, 50, 50}}, true},
        {"all nearer than the near plane", {{-0.1f, -0.1f, 0.05f}, {0.1f, 0.1f, 0.25f}}, false},
        {"across the far plane", {{-1, -1, 999}, {1, 1, 1001}}, true},
        {"beyond the far plane", {{-1, -1, 1000.5f}, {1, 1, 1002}}, false},
        {"behind", {{-1, -1, -6}, {1, 1, -4}}, false},
        {"off to the side", {{30, -1, 4}, {32, 1, 6}}, false},
        // Mostly outside, one corner in: each side plane on its own.
        {"across the left edge", {{-30, -1, 9}, {-5, 1, 11}}, true},
        {"across the right edge", {{5, -1, 9}, {30, 1, 11}}, true},
        {"across the bottom edge", {{-1, -30, 9}, {1, -5, 11}}, true},
        {"across the top edge", {{-1, 5, 9}, {1, 30, 11}}, true},
        {"NaN", {{NAN, NAN, NAN}, {NAN, NAN, NAN}}, false},
    };
    for (const Case& k : cases) EXPECT_EQ(f.intersects(k.box), k.touches) << k.what;
}

// ---- screen conversions -----------------------------------------------------------------

TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorld) {
    Camera& c = oneCamera({2, 1.5f, -4}, {15, 40, 0});
    struct Case {
        float w, h;
        float aspect;  // 0: follow the screen size
    };
    for (const Case k : {Case{1920, 1080, 0}, Case{800, 600, 0}, Case{800, 600, 2.0f}}) {
        // Resetting matters as much as setting, because the one camera is shared by all cases. The
        // last case has a ratio of 2 on a 4:3 screen, so both conversions must use the camera's
        // own value.
        if (k.aspect > 0) c.setAspect(k.aspect); else c.resetAspect();
        for (Vec2 pixel : {Vec2(0, 0), Vec2(k.w / 2, k.h / 2), Vec2(k.w * 0.8f, k.h * 0.1f), Vec2(k.w, k.h)}) {
            const Camera::Ray ray = c.screenPointToRay(pixel, k.w, k.h);
            EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
            // Any point along the ray must project back to the pixel it came from; 7 units is just
            // a sample distance. Errors of up to a twentieth of a pixel are accepted.
            const Vec3 back = c.worldToScreenPoint(ray.pointAt(7), k.w, k.h);
            EXPECT_NEAR(back.x, pixel.x, 0.05) << k.w << "x" << k.h;
            EXPECT_NEAR(back.y, pixel.y, 0.05) << k.w << "x" << k.h;
            EXPECT_GT(back.z, 0);
        }
    }
}

TEST_F(CameraTest, ScreenOriginIsTopLeftWithYDown) {
    Camera& c = oneCamera();
    c.setFieldOfView(90);
    c.setAspect(1);
    // At 90 degrees and aspect 1, depth 1 spans -1..1 both ways.
    const Vec3 upRight = c.worldToScreenPoint({1, 1, 1}, 200, 100);
    // The point lies at 1, 1 in normalized coordinates. That gives x = (1 + 1) / 2 * 200 = 200 and
    // y = (1 - 1) / 2 * 100 = 0, because y is flipped.
    EXPECT_NEAR(upRight.x, 200, 1e-3);
    EXPECT_NEAR(upRight.y, 0, 1e-3);
    // The third component is the distance along the view axis in world units, not a normalized
    // depth.
    EXPECT_NEAR(upRight.z, 1, 1e-6);
    const Camera::Ray centre = c.screenPointToRay({100, 50}, 200, 100);
    EXPECT_NEAR(centre.direction.z, 1, 1e-6);
    EXPECT_NEAR(centre.origin.z, c.nearClipPlane(), 1e-6) << "rays start on the near plane";
    const Camera::Ray bottomLeft = c.screenPointToRay({0, 100}, 200, 100);
    EXPECT_LT(bottomLeft.direction.x, 0);
    EXPECT_LT(bottomLeft.direction.y, 0);
    // A point behind the eye still gets a result, so callers have to look at the sign of z before
    // using x and y.
    EXPECT_LT(c.worldToScreenPoint({0, 0, -3}, 200, 100).z, 0) << "behind the camera";
}

// ---- bad input -------------------------------------------------------------------------

TEST_F(CameraTest, BadParametersKeepAWorkingCameraAndSaySoOnce) {
    Camera& c = oneCamera();
    struct Case {
        const char* what;
        void (*apply)(Camera&);
        float fov, nearPlane, farPlane;
    };
    // Values that are not finite, and a near plane of zero, leave the setting as it was. A finite
    // but extreme field of view is clamped instead: 500 becomes 179 and -5 becomes 1.
    const Case cases[] = {
        {"NaN field of view", [](Camera& k) { k.setFieldOfView(NAN); }, 60, 0.3f, 1000},
        {"field of view too wide", [](Camera& k) { k.setFieldOfView(500); }, 179, 0.3f, 1000},
        {"negative field of view", [](Camera& k) { k.setFieldOfView(-5); }, 1, 0.3f, 1000},
        {"zero near plane", [](Camera& k) { k.setNearClipPlane(0); }, 60, 0.3f, 1000},
        {"infinite far plane", [](Camera& k) { k.setFarClipPlane(INFINITY); }, 60, 0.3f, 1000},
    };
    for (const Case& k : cases) {
        // Each case starts from the same good values, since the camera is shared and an earlier
        // case may have left it clamped.
        c.setFieldOfView(60);
        c.setNearClipPlane(0.3f);
        c.setFarClipPlane(1000);
        // Emptied after the good values are set, so only the bad call can account for the one
        // message.
        debugLines.clear();
        k.apply(c);
        EXPECT_EQ(debugLines.size(), 1u) << k.what;
        EXPECT_FLOAT_EQ(c.fieldOfView(), k.fov) << k.what;
        EXPECT_FLOAT_EQ(c.nearClipPlane(), k.nearPlane) << k.what;
        EXPECT_FLOAT_EQ(c.farClipPlane(), k.farPlane) << k.what;
        // Stored settings may look right while the matrix is not, so every element is checked too.
        const engine::Mat4 p = c.projectionMatrix();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j])) << k.what;
    }
}

TEST_F(CameraTest, FarPlaneNotBeyondNearIsReportedOnceAndStillCulls) {
    Camera& c = oneCamera();
    c.setNearClipPlane(50);
    c.setFarClipPlane(10);
    // Cleared after both setters, so the message counted below has to come from using the camera,
    // not from setting it.
    debugLines.clear();
    runFrames(5);
    // Asks repeatedly on top of the five frames, which would multiply a message given on each use.
    for (int i = 0; i < 5; ++i) c.frustum();
    EXPECT_EQ(debugLines.size(), 1u);
    // A thin slab beyond the near plane at 50 stays visible: 50.5 is kept and 52 is not. The
    // frustum neither turns inside out nor lets everything through.
    EXPECT_TRUE(c.frustum().contains({0, 0, 50.5f}));
    EXPECT_FALSE(c.frustum().contains({0, 0, 52}));
}

TEST_F(CameraTest, BadScreenSizeGivesTheViewAxis) {
    // Turned to face +X, so the fallback must follow the camera's real view axis and not a fixed
    // +Z.
    Camera& c = oneCamera({0, 0, 0}, {0, 90, 0});
    debugLines.clear();
    const Camera::Ray r = c.screenPointToRay({10, 10}, 0, 600);
    EXPECT_NEAR(r.direction.x, 1, 1e-5);
    const Camera::Ray n = c.screenPointToRay({NAN, 10}, 800, 600);
    EXPECT_NEAR(n.direction.x, 1, 1e-5);
    // A negative height leaves no meaningful pixel, so only finite coordinates are required.
    const Vec3 s = c.worldToScreenPoint({5, 0, 0}, 800, -1);
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    // One message for each of the three bad calls: a zero width, a NaN pixel and a negative
    // height.
    EXPECT_EQ(debugLines.size(), 3u);
}

// ---- screen effects ------------------------------------------------------------------------

TEST_F(CameraTest, ScreenEffectsApplyInTheOrderAddedAndOnlyWhenEnabled) {
    engine::FilmGrain* grain = nullptr;
    engine::AnalogGlitch* glitch = nullptr;
    engine::FullScreenPass* pass = nullptr;
    load([&](Scene& s) {
        cam = &addCamera(s, "eye", {0, 0, 0});
        // The glitch is added before the grain, and the expected list keeps that order whatever
        // the effect types are.
        glitch = &cam->gameObject().addComponent<engine::AnalogGlitch>();
        grain = &cam->gameObject().addComponent<engine::FilmGrain>();
        pass = &cam->gameObject().addComponent<engine::FullScreenPass>();
        pass->material = engine::Material::create("blood");
    });
    EXPECT_EQ(cam->screenEffects(), (std::vector<engine::ScreenEffect*>{glitch, grain, pass}));
    // Disables the middle effect, so the list must close the gap and keep the other two in order.
    grain->setEnabled(false);
    EXPECT_EQ(cam->screenEffects(), (std::vector<engine::ScreenEffect*>{glitch, pass}));
}

}  // namespace
