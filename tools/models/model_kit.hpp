// Plain shapes modelled in code for the game's models: bevelled boxes,
// tapered cylinders between two points, lathed and extruded profiles, and
// ellipsoids, each in a material and, for a creature, bound to one joint of a
// skeleton. Coordinates are the engine's (left-handed, +Y up, +Z front, metres).
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace tools {

using engine::Mat4;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

struct KitMaterial {
    std::string name;
    Vec4 color{1};
    Vec3 emission{0};
};

struct KitVertex {
    Vec3 position, normal;
    Vec2 uv;
    int joint = 0;
};

struct KitJoint {
    std::string name;
    int parent = -1;
    Vec3 offset{0};  // from the parent joint at rest
};

// One joint's keys in a clip: Euler degrees (the engine's order) at each time.
struct KitTrack {
    int joint = 0;
    std::vector<float> times;
    std::vector<Vec3> degrees;
    std::vector<Vec3> translations;  // empty, or one per time: the joint's offset then
};

struct KitClip {
    std::string name;
    bool loop = false;
    std::vector<KitTrack> tracks;
};

class ModelKit {
public:
    int material(const std::string& name, Vec4 color, Vec3 emission = Vec3(0));

    // Geometry added from here on goes in this material and is moved by this joint.
    ModelKit& use(int material, int joint = 0);

    void box(Vec3 center, Vec3 size, float bevel = 0, const Mat4& place = Mat4(1.0f));
    // A cylinder from a to b, radius ra at a and rb at b.
    void tube(Vec3 a, Vec3 b, float ra, float rb, int sides = 10);
    // Revolves (radius, height) points round the Y axis, then places the result.
    void lathe(const std::vector<Vec2>& profile, int sides, const Mat4& place = Mat4(1.0f));
    // A convex outline in X-Y, `depth` deep along Z and centred on it.
    void extrude(const std::vector<Vec2>& outline, float depth, const Mat4& place = Mat4(1.0f));
    void ellipsoid(Vec3 center, Vec3 radii, int rings = 8, int segments = 12);

    int joint(const std::string& name, int parent, Vec3 offset);
    // A joint's place at rest in the model's space.
    Vec3 restPlace(int joint) const;
    void clip(KitClip c) { clips_.push_back(std::move(c)); }

    const std::vector<KitMaterial>& materials() const { return materials_; }
    const std::vector<std::vector<KitVertex>>& vertices() const { return vertices_; }  // per material
    const std::vector<std::vector<uint32_t>>& indices() const { return indices_; }
    const std::vector<KitJoint>& joints() const { return joints_; }
    const std::vector<KitClip>& clips() const { return clips_; }

private:
    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv);
    void tri(uint32_t a, uint32_t b, uint32_t c);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
    void plainBox(Vec3 center, Vec3 size, const Mat4& place);

    std::vector<KitMaterial> materials_;
    std::vector<std::vector<KitVertex>> vertices_;
    std::vector<std::vector<uint32_t>> indices_;
    std::vector<KitJoint> joints_;
    std::vector<KitClip> clips_;
    int material_ = 0, joint_ = 0;
};

// Rotation, translation and scale helpers for `place` arguments.
Mat4 at(Vec3 position, Vec3 degrees = Vec3(0), Vec3 scale = Vec3(1));

}  // namespace tools
