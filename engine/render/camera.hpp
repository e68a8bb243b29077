// A point of view onto the scene: its projection, its frustum for culling, and
// conversions between screen pixels and the world. The screen effects that
// apply to what it sees are ScreenEffect components on the same object.
//
// Handedness. viewMatrix() maps the world into the camera's view space, which
// stays left-handed like the world: +X right, +Y up, +Z along the view.
// projectionMatrix() maps view space to clip space with -w ≤ x, y, z ≤ w and
// w = view depth (near plane → z = -w, far plane → z = +w). That is OpenGL's
// clip volume, and GL's normalised device space is itself left-handed (z into
// the screen), so the renderer feeds projection * view to GL unchanged: no
// z flip is needed, and glm's column-major layout is what GL expects.
//
// Screen pixels: origin at the top-left corner, y growing downwards (the UI's
// convention).
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/frustum.hpp"

namespace engine {

class ScreenEffect;

class Camera : public Component {
public:
    static constexpr float kDefaultFieldOfView = 60.0f;
    static constexpr float kDefaultNearClipPlane = 0.3f;
    static constexpr float kDefaultFarClipPlane = 1000.0f;

    struct Ray {
        Vec3 origin;
        Vec3 direction;  // unit length
        Vec3 pointAt(float distance) const { return origin + direction * distance; }
    };

    // Cameras with a lower depth draw first; a higher one draws over them.
    float depth = 0;
    Vec4 backgroundColor{0, 0, 0, 1};

    ~Camera() override;

    // The first enabled camera on an active object tagged "MainCamera", else
    // the first enabled camera on an active object, in creation order; null
    // when there is none (or no engine). Both walk the engine's camera list,
    // not the scene.
    static Camera* main();
    // Enabled cameras on active objects, by depth (creation order among equals).
    static std::vector<Camera*> allCameras();

    // Vertical, in degrees. A value that is not a number is ignored; one
    // outside 1..179 is clamped. Either way one debug line says so.
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees);
    // Positive distances; other values are ignored with a debug line. A far
    // plane not beyond the near one is drawn as near + 1 (and reported once).
    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float distance);
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float distance);

    // Width over height: the one set here, else the screen's.
    float aspect() const;
    void setAspect(float widthOverHeight);
    // Follow the screen's aspect again.
    void resetAspect() { aspect_ = 0; }
    bool hasAspectOverride() const { return aspect_ > 0; }

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const { return projectionMatrix(aspect()); }
    Mat4 projectionMatrix(float widthOverHeight) const;
    // The volume projectionMatrix() * viewMatrix() keeps, in world space.
    Frustum frustum() const;
    // Left, right, bottom, top, near, far; normals point inwards.
    std::array<Frustum::Plane, 6> frustumPlanes() const { return frustum().planes(); }

    // The ray from the eye through a pixel of a screen of that size, starting
    // on the near plane. Without an aspect set here the screen's size gives it.
    Ray screenPointToRay(Vec2 pixel, float screenWidth, float screenHeight) const;
    // The pixel a world point lands on (x, y) and its depth along the view (z,
    // world units). z ≤ 0 means behind the camera; x and y are then meaningless.
    Vec3 worldToScreenPoint(const Vec3& world, float screenWidth, float screenHeight) const;

    // The enabled screen effects on this object, in the order they apply
    // (the order they were added).
    std::vector<ScreenEffect*> screenEffects() const;

    // List it with its engine's RenderRegistry while it is enabled.
    void onEnable() final;
    void onDisable() final;

private:
    float effectiveFar() const;
    float aspectFor(float screenWidth, float screenHeight) const;

    float fieldOfView_ = kDefaultFieldOfView;
    float near_ = kDefaultNearClipPlane;
    float far_ = kDefaultFarClipPlane;
    float aspect_ = 0;  // 0: follow the screen
    mutable bool reportedClipPlanes_ = false;
};

}  // namespace engine
