/*
 * Turns a camera's pose and lens settings into matrices, culling planes and conversions between
 * pixels and world points, and answers which cameras are live. Enabling a camera adds it to its
 * engine's RenderRegistry and disabling takes it out; main() and allCameras() read that list and
 * never the scene. The setters refuse or clamp bad numbers, so the stored near plane and field of
 * view can be divided by and passed to tan() without checks. The matrix and the frustum both take
 * their far distance from effectiveFar(), which keeps drawing and culling in agreement.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <utility>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/screen_effect.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/render_registry.hpp"

namespace engine {

namespace {

// Hands out a copy, so a caller can sort it without disturbing the registry's own order.
std::vector<Camera*> liveCameras() {
    RenderRegistry* r = RenderRegistry::find();
    return r ? r->cameras().items() : std::vector<Camera*>{};
}

// Callers divide by both sizes, so they must return early when this is false. Unlike the clip
// plane report, the message repeats on every bad call.
bool validScreen(float w, float h, const char* what) {
    if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) return true;
    Debug::log(std::string("camera: ") + what + " needs a positive screen size, not " + std::to_string(w) + "x" +
               std::to_string(h));
    return false;
}

}  // namespace


Camera::~Camera() {
    // The engine disables a component before freeing it; this only guards
    // against a camera freed some other way.
    if (RenderRegistry* r = RenderRegistry::find()) r->cameras().remove(*this);
}

void Camera::onEnable() { RenderRegistry::install(gameObject().scene().engine()).cameras().add(*this); }

void Camera::onDisable() {
    if (auto* r = gameObject().scene().engine().findSystem<RenderRegistry>()) r->cameras().remove(*this);
}

// One walk finds both candidates. With A untagged and B and C tagged, in that order, the answer is
// B; with no tags it is A. Depth plays no part.
Camera* Camera::main() {
    RenderRegistry* r = RenderRegistry::find();
    if (!r) return nullptr;
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    r->cameras().forEach([&](Camera& c) {
        if (!first) first = &c;
        if (!tagged && c.gameObject().compareTag("MainCamera")) tagged = &c;
    });
    return tagged ? tagged : first;
}

// Depths 1, 0, 1 come out as the second, first and third camera: the stable sort keeps equals in
// list order.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cams = liveCameras();
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cams;
}

// The clamp holds the half angle within 0.5 to 89.5 degrees, where the tangent is positive and
// finite. NaN has to be caught first because std::clamp would let it through; infinity is ignored
// too, while 200 becomes 179.
void Camera::setFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) {
        Debug::log("camera " + gameObject().path() + ": field of view " + std::to_string(degrees) + " ignored");
        return;
    }
    const float clamped = std::clamp(degrees, 1.0f, 179.0f);
    if (clamped != degrees)
        Debug::log("camera " + gameObject().path() + ": field of view " + std::to_string(degrees) + " clamped to " +
                   std::to_string(clamped));
    fieldOfView_ = clamped;
}

// Not compared with the far plane here, so the two can be set in either order. Clearing the flag
// lets a pair that is still bad be reported again.
void Camera::setNearClipPlane(float distance) {
    if (!std::isfinite(distance) || distance <= 0) {
        Debug::log("camera " + gameObject().path() + ": near clip plane " + std::to_string(distance) + " ignored");
        return;
    }
    near_ = distance;
    reportedClipPlanes_ = false;
}

void Camera::setFarClipPlane(float distance) {
    if (!std::isfinite(distance) || distance <= 0) {
        Debug::log("camera " + gameObject().path() + ": far clip plane " + std::to_string(distance) + " ignored");
        return;
    }
    far_ = distance;
    reportedClipPlanes_ = false;
}

// With near 5 and far 2 this gives 6. The stored far distance stays as set, so it counts again
// once the near plane drops below it.
float Camera::effectiveFar() const {
    if (far_ > near_) return far_;
    // Reported once per bad pair: this runs every frame.
    if (!reportedClipPlanes_) {
        reportedClipPlanes_ = true;
        Debug::log("camera " + gameObject().path() + ": far clip plane " + std::to_string(far_) +
                   " is not beyond the near one " + std::to_string(near_) + "; drawing to near + 1");
    }
    return near_ + 1.0f;
}

float Camera::aspect() const {
    if (aspect_ > 0) return aspect_;
    const Screen& screen = gameObject().scene().engine().screen();
    // The casts come before the division: 1920 by 1080 must give about 1.78, not the integer 1.
    return static_cast<float>(screen.width()) / static_cast<float>(screen.height());
}

void Camera::setAspect(float widthOverHeight) {
    if (!std::isfinite(widthOverHeight) || widthOverHeight <= 0) {
        Debug::log("camera " + gameObject().path() + ": aspect " + std::to_string(widthOverHeight) + " ignored");
        return;
    }
    aspect_ = widthOverHeight;
}

// Uses the size the caller passed, not the engine's screen. Call it only after validScreen() has
// accepted that size.
float Camera::aspectFor(float screenWidth, float screenHeight) const {
    return aspect_ > 0 ? aspect_ : screenWidth / screenHeight;
}

Mat4 Camera::viewMatrix() const {
    // The inverse of the camera's pose; its scale plays no part in what it sees.
    const Quat r = transform().rotation();
    // Moves the eye to the origin first, then undoes the rotation. The conjugate is the inverse
    // only while the rotation has unit length.
    return glm::mat4_cast(glm::conjugate(r)) * glm::translate(Mat4(1.0f), -transform().position());
}

Mat4 Camera::projectionMatrix(float widthOverHeight) const {
    if (!std::isfinite(widthOverHeight) || widthOverHeight <= 0) {
        Debug::log("camera " + gameObject().path() + ": projection aspect " + std::to_string(widthOverHeight) +
                   " ignored; using the camera's");
        widthOverHeight = aspect();
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView_), widthOverHeight, near_, effectiveFar());
}

Frustum Camera::frustum() const {
    // From the parameters rather than the matrix: the far plane of a matrix
    // with far/near in the thousands is off by decimetres in float.
    const float tanY = std::tan(glm::radians(fieldOfView_) * 0.5f);
    const float tanX = tanY * aspect();
    const Quat r = transform().rotation();
    const Vec3 eye = transform().position();
    // Inward normals in view space; the side planes pass through the eye.
    const std::pair<Vec3, float> view[6] = {
        {{1, 0, tanX}, 0}, {{-1, 0, tanX}, 0}, {{0, 1, tanY}, 0}, {{0, -1, tanY}, 0},
        {{0, 0, 1}, -near_}, {{0, 0, -1}, effectiveFar()},
    };
    std::array<Frustum::Plane, 6> world;
    for (int i = 0; i < 6; ++i) {
        const Vec3 n = glm::normalize(view[i].first);
        // Scaled by the same length as the normal, or the plane would shift.
        const float d = view[i].second / glm::length(view[i].first);
        const Vec3 wn = r * n;
        // Rewrites n · (p - eye) + d as n · p + (d - n · eye). An eye at z = 10 looking along +Z
        // with near 0.3 gets distance -10.3, so points from z = 10.3 on are inside.
        world[i] = {wn, d - glm::dot(wn, eye)};
    }
    return Frustum::fromPlanes(world);
}

Camera::Ray Camera::screenPointToRay(Vec2 pixel, float screenWidth, float screenHeight) const {
    const Vec3 eye = transform().position();
    const Quat r = transform().rotation();
    // Bad input gets the view axis, which at least points somewhere sensible.
    const Ray axis{eye + forwardOf(r) * near_, forwardOf(r)};
    if (!validScreen(screenWidth, screenHeight, "screenPointToRay")) return axis;
    if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) {
        Debug::log("camera: screenPointToRay got a pixel that is not a number; using the view axis");
        return axis;
    }
    // On an 800-pixel width, 0, 400 and 800 map to -1, 0 and 1; y is flipped because pixels grow
    // downwards. Pixels off the screen are accepted and give rays outside the view.
    const float ndcX = 2.0f * pixel.x / screenWidth - 1.0f;
    const float ndcY = 1.0f - 2.0f * pixel.y / screenHeight;
    const float tanHalf = std::tan(glm::radians(fieldOfView_) * 0.5f);
    // The pixel's point on the view-space plane at depth 1.
    const Vec3 onPlane(ndcX * tanHalf * aspectFor(screenWidth, screenHeight), ndcY * tanHalf, 1.0f);
    // The point has depth 1, so scaling it by near lands on the near plane. Distances along the
    // ray therefore count from there, not from the eye.
    return {eye + r * (onPlane * near_), glm::normalize(r * onPlane)};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, float screenWidth, float screenHeight) const {
    const Vec3 v = Vec3(viewMatrix() * Vec4(world, 1.0f));
    if (!validScreen(screenWidth, screenHeight, "worldToScreenPoint")) return {0, 0, v.z};
    const float tanHalf = std::tan(glm::radians(fieldOfView_) * 0.5f);
    // On the eye itself the direction is undefined; keep the numbers finite.
    const float z = std::abs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
    // Undoes the mapping in screenPointToRay(). With a 90 degree field of view on 800x600 and no
    // aspect override, view point (0, 1, 2) has ndcY 0.5 and lands on pixel (400, 150).
    const float ndcX = v.x / (z * tanHalf * aspectFor(screenWidth, screenHeight));
    const float ndcY = v.y / (z * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * screenWidth, (1.0f - ndcY) * 0.5f * screenHeight, v.z};
}

std::vector<ScreenEffect*> Camera::screenEffects() const {
    std::vector<ScreenEffect*> out;
    for (ScreenEffect* e : gameObject().getComponents<ScreenEffect>())
        if (e->enabled()) out.push_back(e);
    return out;
}

}  // namespace engine
