/*
 * Turns a glTF file into a GltfModel, or into a grey box when it cannot. readGltf fetches the
 * bytes, has tinygltf parse them, and hands the result to a Reader, which checks the node tree,
 * gathers the triangles into one mesh, and takes the skeleton and clips from the first usable
 * skin. Its helpers throw Unusable at the first fault in the data, and readGltf catches it, logs
 * the reason and returns the placeholder. ModelCache keeps whatever came back, so a name is read
 * again only after the cache is cleared.
 */
#include "engine/render/gltf_model.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/content.hpp"
#include "engine/core/debug.hpp"

namespace engine {

namespace {

// Mirrors across X: glTF's right-handed space into the engine's left-handed one.
Vec3 mirror(Vec3 v) { return {-v.x, v.y, v.z}; }
// A turn's axis keeps its X part and flips Y and Z under this mirror, while the angle stays. A
// quarter turn about +Y, (w 0.707, y 0.707), becomes (w 0.707, y -0.707), a quarter turn the other
// way.
Quat mirror(Quat q) { return {q.w, q.x, -q.y, -q.z}; }
// The flip is its own inverse, so it stands on both sides: one changes the input's space, the
// other the output's. A translation of (5, 0, 0) becomes (-5, 0, 0), and the mirror of a product
// equals the product of the mirrors.
Mat4 mirror(const Mat4& m) {
    const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
    return s * m * s;
}

// Something about the file that makes it unusable; the reason goes in the debug line.
struct Unusable {
    // Printed inside brackets after "cannot be used", so it is worded as a phrase and not as a
    // whole sentence.
    std::string reason;
};

// Reads accessor `index` as `components` floats per element (integers as
// they are, normalised ones scaled to 0..1), bounds-checked against its buffer.
std::vector<float> readFloats(const tinygltf::Model& m, int index, int components, const char* what) {
    // An absent attribute arrives here as -1, so a required one, such as the positions, is refused
    // by this same check.
    if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) throw Unusable{std::string(what) + " is missing"};
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    const int have = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    // The component count must match exactly: callers step through the result in fixed strides of
    // 3, 4 or 16 floats and would misread anything else.
    if (have != components || size <= 0) throw Unusable{std::string(what) + " has the wrong type"};
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size())
        throw Unusable{std::string(what) + " has no data"};
    const tinygltf::BufferView& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m.buffers.size())
        throw Unusable{std::string(what) + " has no buffer"};
    const std::vector<unsigned char>& data = m.buffers[static_cast<size_t>(view.buffer)].data;
    const size_t element = static_cast<size_t>(size) * static_cast<size_t>(components);
    // A byteStride of 0 means the elements are packed with no gap; otherwise they may sit among
    // other attributes in the same view.
    const size_t stride = view.byteStride ? view.byteStride : element;
    const size_t start = view.byteOffset + a.byteOffset;
    // Returns before the end is worked out, since count - 1 would wrap round for a count of 0.
    if (a.count == 0) return {};
    // The last element needs only its own bytes, not a full stride: 3 elements of 12 bytes at a
    // stride of 16 end 44 bytes after the start, not 48.
    const size_t end = start + stride * (a.count - 1) + element;
    // The range must lie within the view as well as the buffer, or an accessor could read data
    // belonging to a neighbouring view.
    if (stride < element || end > data.size() || end > view.byteOffset + view.byteLength || end < start)
        throw Unusable{std::string(what) + " runs past its buffer"};

    std::vector<float> out(a.count * static_cast<size_t>(components));
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT && stride == element) {
        // Packed floats, as most files keep them: one copy, then the check for numbers.
        std::memcpy(out.data(), data.data() + start, out.size() * sizeof(float));
        // Infinities and NaNs are refused here because a single one would spread through the
        // bounds, the normals and the poses built from these values.
        if (!std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }))
            throw Unusable{std::string(what) + " holds a value that is not a number"};
        return out;
    }
    for (size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c) {
            // The pointer may not be aligned for its type, so the wider types below are copied out
            // with memcpy and not read through a cast.
            const unsigned char* p = data.data() + start + i * stride + static_cast<size_t>(c * size);
            float v = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
                // A byte of 51 reads as 0.2 when normalised, as weights may be, and as 51 when
                // not, as joint numbers and indices need.
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = *p / (a.normalized ? 255.0f : 1.0f); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t u;
                    std::memcpy(&u, p, 2);
                    v = u / (a.normalized ? 65535.0f : 1.0f);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t u;
                    std::memcpy(&u, p, 4);
                    v = static_cast<float>(u);
                    break;
                }
                default: throw Unusable{std::string(what) + " has a component type the game does not read"};
            }
            if (!std::isfinite(v)) throw Unusable{std::string(what) + " holds a value that is not a number"};
            out[i * static_cast<size_t>(components) + static_cast<size_t>(c)] = v;
        }
    return out;
}

// A node gives its place either as a matrix or as separate parts. Both end as one translation,
// rotation and scale, mirrored at the end; a part the node leaves out keeps the JointPose default.
JointPose nodePose(const tinygltf::Node& n) {
    JointPose p;
    if (n.matrix.size() == 16) {
        Mat4 m;
        // glTF and glm both store matrices column by column, so the sixteen numbers carry over in
        // order.
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
        p.translation = Vec3(m[3]);
        // Each of the first three columns is an axis multiplied by its scale. A first column of
        // (0, 2, 0) gives a scale of 2 and, divided by it below, the unit axis (0, 1, 0), leaving
        // a pure rotation for quat_cast.
        p.scale = {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
        const glm::mat3 r{Vec3(m[0]) / p.scale.x, Vec3(m[1]) / p.scale.y, Vec3(m[2]) / p.scale.z};
        p.rotation = glm::quat_cast(r);
    } else {
        if (n.translation.size() == 3)
            p.translation = Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                 static_cast<float>(n.translation[2]));
        // glTF writes quaternions as x, y, z, w while this constructor takes w first, hence index
        // 3 at the front. Normalising removes any rounding left by the file.
        if (n.rotation.size() == 4)
            p.rotation = glm::normalize(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                             static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
        if (n.scale.size() == 3)
            p.scale = Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2]));
    }
    // Scale is left out of the mirroring: stretching along an axis is the same whichever way that
    // axis points.
    p.translation = mirror(p.translation);
    p.rotation = mirror(p.rotation);
    return p;
}

// Gives a material for every index. A primitive without one, or with an index out of range, gets
// the "#default" material, so the materials list never falls behind the sub-meshes.
std::shared_ptr<Material> readMaterial(const tinygltf::Model& m, int index, const std::string& source) {
    auto mat = Material::create(source + "#default");
    if (index < 0 || static_cast<size_t>(index) >= m.materials.size()) return mat;
    const tinygltf::Material& g = m.materials[static_cast<size_t>(index)];
    // An unnamed material is named by its place in the file: the third one in models/a.glb becomes
    // "models/a.glb#2".
    mat->name = g.name.empty() ? source + "#" + std::to_string(index) : g.name;
    const auto& f = g.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4)
        mat->color = Vec4(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                          static_cast<float>(f[3]));
    if (g.emissiveFactor.size() == 3)
        mat->emission = Vec3(static_cast<float>(g.emissiveFactor[0]), static_cast<float>(g.emissiveFactor[1]),
                             static_cast<float>(g.emissiveFactor[2]));
    // The material names a texture and the texture names an image, so both steps are checked. If
    // either leads nowhere, mainTexture is left as created.
    const int tex = g.pbrMetallicRoughness.baseColorTexture.index;
    if (tex >= 0 && static_cast<size_t>(tex) < m.textures.size()) {
        const int image = m.textures[static_cast<size_t>(tex)].source;
        if (image >= 0 && static_cast<size_t>(image) < m.images.size()) {
            const tinygltf::Image& img = m.images[static_cast<size_t>(image)];
            // A texture is named by its file's stem, as the game's textures are.
            mat->mainTexture = img.uri.empty() ? img.name : std::filesystem::path(img.uri).stem().string();
        }
    }
    return mat;
}

// Holds the working state for one file. The members build on each other: parentOf is needed by
// readSkin and worldOf, jointRemap by addMesh for skinned vertices, and jointOfNode by readClips,
// so read() fixes the order of the calls.
struct Reader {
    const tinygltf::Model& m;
    const std::string& source;
    GltfModel out;
    std::vector<int> parentOf;      // node -> parent node, -1 for roots
    std::vector<int> jointOfNode;   // node -> joint index in the skeleton, -1
    std::vector<uint8_t> jointRemap;  // glTF skin joint slot -> skeleton joint

    // Climbs from the node to its root, putting each parent's matrix on the left so that the
    // parent applies after the child. It relies on read() having filled parentOf and ruled out
    // cycles.
    Mat4 worldOf(int node) const {
        Mat4 w(1.0f);
        for (int n = node; n >= 0; n = parentOf[static_cast<size_t>(n)])
            w = nodePose(m.nodes[static_cast<size_t>(n)]).matrix() * w;
        return w;
    }

    void read() {
        parentOf.assign(m.nodes.size(), -1);
        for (size_t i = 0; i < m.nodes.size(); ++i)
            for (int c : m.nodes[i].children) {
                // Each node may have one parent at most. A second claim on the same child, a node
                // listing itself, or a child out of range ends the read.
                if (c < 0 || static_cast<size_t>(c) >= m.nodes.size() || parentOf[static_cast<size_t>(c)] != -1 ||
                    static_cast<size_t>(c) == i)
                    throw Unusable{"its node tree is broken"};
                parentOf[static_cast<size_t>(c)] = static_cast<int>(i);
            }
        // A cycle would make worldOf loop forever.
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            size_t steps = 0;
            // A path to the root can visit each node once at most, so in a file of 3 nodes a
            // fourth step proves that the path repeats.
            for (int n = static_cast<int>(i); n >= 0; n = parentOf[static_cast<size_t>(n)])
                if (++steps > m.nodes.size()) throw Unusable{"its node tree has a cycle"};
        }

        out.mesh = std::make_shared<Mesh>();
        out.mesh->name = source;
        out.mesh->kind = Mesh::Kind::Custom;
        int skinUsed = -1;
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            const tinygltf::Node& n = m.nodes[i];
            if (n.mesh < 0) continue;
            if (static_cast<size_t>(n.mesh) >= m.meshes.size()) throw Unusable{"a node names a missing mesh"};
            // The first valid skin met becomes the model's only one. Nodes sharing it are skinned
            // too, while a node with a different skin is treated as unskinned.
            const bool skinned = n.skin >= 0 && static_cast<size_t>(n.skin) < m.skins.size() && (skinUsed < 0 || skinUsed == n.skin);
            if (skinned && skinUsed < 0) {
                skinUsed = n.skin;
                // Must come before addMesh for this node, which looks up its vertices' joints in
                // jointRemap.
                readSkin(m.skins[static_cast<size_t>(n.skin)]);
            }
            // A skinned mesh lives in its skeleton's space; the others are placed by their node.
            addMesh(m.meshes[static_cast<size_t>(n.mesh)], skinned ? Mat4(1.0f) : mirror(worldOf(static_cast<int>(i))),
                    skinned);
        }
        if (!out.mesh->hasVertices()) throw Unusable{"it has no triangles"};
        // A model that mixes skinned and unskinned parts binds the unskinned ones to the first joint.
        if (!out.mesh->skin.empty()) out.mesh->skin.resize(out.mesh->vertices.size());
        // The box starts at the first vertex and not at zero, so the origin is not drawn into it:
        // vertices at x 4 and 6 give 4 to 6, not 0 to 6.
        Aabb b{out.mesh->vertices.front().position, out.mesh->vertices.front().position};
        for (const MeshVertex& v : out.mesh->vertices) {
            b.min = glm::min(b.min, v.position);
            b.max = glm::max(b.max, v.position);
        }
        out.mesh->bounds = b;
        // Only readSkin sizes jointOfNode, so without a skeleton readClips would index an empty
        // vector.
        if (out.skeleton) readClips();
    }

    void readSkin(const tinygltf::Skin& skin) {
        // Joint numbers are kept in bytes by jointRemap, so kMaxJoints must not rise above 256
        // without widening that type.
        if (skin.joints.empty() || skin.joints.size() > Mesh::kMaxJoints)
            throw Unusable{"its skin has " + std::to_string(skin.joints.size()) + " joints (1 to " +
                           std::to_string(Mesh::kMaxJoints) + " are drawn)"};
        jointOfNode.assign(m.nodes.size(), -1);
        for (int node : skin.joints)
            if (node < 0 || static_cast<size_t>(node) >= m.nodes.size() || jointOfNode[static_cast<size_t>(node)] != -1)
                throw Unusable{"its skin names a missing or repeated joint"};
            else
                jointOfNode[static_cast<size_t>(node)] = 0;
        std::vector<float> inverse;
        if (skin.inverseBindMatrices >= 0) {
            inverse = readFloats(m, skin.inverseBindMatrices, 16, "the inverse bind matrices");
            if (inverse.size() != skin.joints.size() * 16) throw Unusable{"its inverse bind matrices do not match its joints"};
        }
        // Parents first: joints ordered by their depth in the node tree.
        auto depth = [&](int node) {
            int d = 0;
            for (int n = parentOf[static_cast<size_t>(node)]; n >= 0; n = parentOf[static_cast<size_t>(n)]) ++d;
            return d;
        };
        std::vector<size_t> order(skin.joints.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // With joints listed as hand, root, arm at depths 3, 1, 2, order becomes 1, 2, 0 and
        // jointRemap becomes 2, 0, 1. Joints of equal depth keep the file's order.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return depth(skin.joints[a]) < depth(skin.joints[b]); });
        jointRemap.assign(skin.joints.size(), 0);
        for (size_t k = 0; k < order.size(); ++k) {
            jointRemap[order[k]] = static_cast<uint8_t>(k);
            jointOfNode[static_cast<size_t>(skin.joints[order[k]])] = static_cast<int>(k);
        }
        std::vector<Skeleton::Joint> joints(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t slot = order[k];
            const int node = skin.joints[slot];
            Skeleton::Joint& j = joints[k];
            j.name = m.nodes[static_cast<size_t>(node)].name;
            // The nearest ancestor that is a joint; a root joint carries the rest of its ancestors' place.
            int p = parentOf[static_cast<size_t>(node)];
            while (p >= 0 && jointOfNode[static_cast<size_t>(p)] < 0) p = parentOf[static_cast<size_t>(p)];
            // An ancestor is always shallower than its descendant, so a parent's number is lower
            // than its child's and a single forward pass can compose the poses.
            j.parent = p >= 0 ? jointOfNode[static_cast<size_t>(p)] : -1;
            j.rest = nodePose(m.nodes[static_cast<size_t>(node)]);
            if (!inverse.empty()) {
                Mat4 ib;
                // The matrices follow the file's joint order, so they are indexed by slot and not
                // by the sorted number k. A skin without any leaves inverseBind at its default.
                std::memcpy(glm::value_ptr(ib), inverse.data() + slot * 16, sizeof(Mat4));
                j.inverseBind = mirror(ib);
            }
        }
        out.skeleton = std::make_shared<Skeleton>(std::move(joints));
    }

    // Appends each triangle primitive as its own sub-mesh with its own material. The two lists
    // grow together at the end of the loop, so a skipped primitive adds to neither.
    void addMesh(const tinygltf::Mesh& gm, const Mat4& place, bool skinned) {
        Mesh& mesh = *out.mesh;
        // Normals need the inverse transpose to stay perpendicular under uneven scale: with X
        // doubled, (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
        const glm::mat3 normalPlace = glm::transpose(glm::inverse(glm::mat3(place)));
        for (const tinygltf::Primitive& prim : gm.primitives) {
            // A mode of -1 is tinygltf's unset value, and glTF's default is triangles, so both are
            // accepted.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
                Debug::log("model " + source + ": a primitive of mesh " + gm.name + " is not triangles; left out");
                continue;
            }
            auto attr = [&](const char* name) {
                auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            const std::vector<float> pos = readFloats(m, attr("POSITION"), 3, "a primitive's positions");
            const size_t count = pos.size() / 3;
            std::vector<float> nor, uv, joints, weights;
            if (attr("NORMAL") >= 0) nor = readFloats(m, attr("NORMAL"), 3, "a primitive's normals");
            if (attr("TEXCOORD_0") >= 0) uv = readFloats(m, attr("TEXCOORD_0"), 2, "a primitive's texture places");
            // Joints and weights go together: once a primitive names joints, readFloats refuses it
            // if the weights are missing.
            if (skinned && attr("JOINTS_0") >= 0) {
                joints = readFloats(m, attr("JOINTS_0"), 4, "a primitive's joints");
                weights = readFloats(m, attr("WEIGHTS_0"), 4, "a primitive's weights");
            }
            // Optional attributes may be absent, but those present must cover every vertex, since
            // the loops below index them without further checks.
            if ((!nor.empty() && nor.size() != count * 3) || (!uv.empty() && uv.size() != count * 2) ||
                joints.size() != weights.size() || (!joints.empty() && joints.size() != count * 4))
                throw Unusable{"a primitive's attributes differ in length"};

            // A primitive's indices count from its own first vertex. After 100 earlier vertices,
            // its triangle 0, 1, 2 is stored as 100, 102, 101.
            const auto base = static_cast<uint32_t>(mesh.vertices.size());
            for (size_t i = 0; i < count; ++i) {
                MeshVertex v;
                v.position = Vec3(place * Vec4(mirror(Vec3(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2])), 1));
                if (!nor.empty()) {
                    const Vec3 n = normalPlace * mirror(Vec3(nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2]));
                    // A zero-length normal cannot be normalised without giving NaNs, so it becomes
                    // straight up.
                    v.normal = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
                }
                if (!uv.empty()) v.uv = Vec2(uv[i * 2], uv[i * 2 + 1]);
                mesh.vertices.push_back(v);
            }
            if (skinned) {
                // Fills in default entries for unskinned vertices added earlier, keeping skin[i]
                // in step with vertices[i].
                mesh.skin.resize(base);
                for (size_t i = 0; i < count; ++i) {
                    VertexSkin s;
                    if (!joints.empty()) {
                        float sum = 0;
                        for (int k = 0; k < 4; ++k) {
                            const float j = joints[i * 4 + static_cast<size_t>(k)];
                            // The file's number is a slot in the skin's joint list, not a skeleton
                            // joint, so it is checked here and then translated. Slots with no
                            // weight are checked as well.
                            if (j < 0 || j >= static_cast<float>(jointRemap.size()))
                                throw Unusable{"a vertex names a joint its skin lacks"};
                            s.joints[static_cast<size_t>(k)] = jointRemap[static_cast<size_t>(j)];
                            s.weights[k] = weights[i * 4 + static_cast<size_t>(k)];
                            sum += s.weights[k];
                        }
                        // Weights are scaled to add up to 1: 0.5 and 0.25 become two thirds and
                        // one third. If they add up to nothing, the vertex follows its first named
                        // joint entirely.
                        s.weights = sum > 0 ? s.weights / sum : Vec4(1, 0, 0, 0);
                    }
                    mesh.skin.push_back(s);
                }
            }

            std::vector<uint32_t> tri;
            if (prim.indices >= 0) {
                for (float f : readFloats(m, prim.indices, 1, "a primitive's indices")) tri.push_back(static_cast<uint32_t>(f));
            } else {
                // Without an index list the vertices are taken in order, three to a triangle.
                for (size_t i = 0; i < count; ++i) tri.push_back(static_cast<uint32_t>(i));
            }
            if (tri.size() % 3) throw Unusable{"a primitive's triangles are not whole"};
            // Made before the indices are appended, while the list's size is still this
            // primitive's first index.
            SubMesh sub{static_cast<uint32_t>(mesh.indices.size()), static_cast<uint32_t>(tri.size())};
            for (size_t i = 0; i < tri.size(); i += 3) {
                if (tri[i] >= count || tri[i + 1] >= count || tri[i + 2] >= count)
                    throw Unusable{"a triangle names a vertex past the end"};
                // The mirror turns the winding round; swap two corners to keep the front face.
                mesh.indices.insert(mesh.indices.end(), {base + tri[i], base + tri[i + 2], base + tri[i + 1]});
            }
            mesh.subMeshes.push_back(sub);
            out.materials.push_back(readMaterial(m, prim.material, source));
        }
    }

    void readClips() {
        for (const tinygltf::Animation& a : m.animations) {
            std::vector<SkeletalClip::Channel> channels;
            for (const tinygltf::AnimationChannel& c : a.channels) {
                if (c.target_node < 0 || static_cast<size_t>(c.target_node) >= m.nodes.size()) continue;
                // Channels that move a node outside the skeleton are dropped, as only joints can
                // be posed.
                const int joint = jointOfNode[static_cast<size_t>(c.target_node)];
                if (joint < 0 || c.sampler < 0 || static_cast<size_t>(c.sampler) >= a.samplers.size()) continue;
                const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(c.sampler)];
                SkeletalClip::Channel ch;
                ch.joint = joint;
                int width = 3;
                if (c.target_path == "translation") ch.path = SkeletalClip::Path::Translation;
                else if (c.target_path == "scale") ch.path = SkeletalClip::Path::Scale;
                else if (c.target_path == "rotation") ch.path = SkeletalClip::Path::Rotation, width = 4;
                else continue;  // morph weights: the game has none
                // Everything but STEP plays as linear, cubic splines included: their tangents are
                // passed over below and only the values are kept.
                ch.interpolation = s.interpolation == "STEP" ? SkeletalClip::Interpolation::Step
                                                             : SkeletalClip::Interpolation::Linear;
                ch.times = readFloats(m, s.input, 1, "an animation's times");
                const std::vector<float> v = readFloats(m, s.output, width, "an animation's values");
                // A cubic spline keeps a tangent either side of each value: the value is the middle one.
                const size_t per = s.interpolation == "CUBICSPLINE" ? 3 : 1;
                if (v.size() != ch.times.size() * static_cast<size_t>(width) * per)
                    throw Unusable{"an animation's times and values differ in number"};
                for (size_t i = 0; i < ch.times.size(); ++i) {
                    // For a spline rotation, key 2 starts at float (2 * 3 + 1) * 4 = 28, just past
                    // its incoming tangent; for a plain one it starts at 2 * 4 = 8.
                    const float* p = v.data() + (i * per + (per == 3 ? 1 : 0)) * static_cast<size_t>(width);
                    if (ch.path == SkeletalClip::Path::Rotation) {
                        const Quat q = mirror(Quat(p[3], p[0], p[1], p[2]));
                        // Every path shares one list of Vec4: rotations are stored as x, y, z, w,
                        // and translations and scales leave the last part at 0.
                        ch.values.emplace_back(q.x, q.y, q.z, q.w);
                    } else {
                        const Vec3 t(p[0], p[1], p[2]);
                        ch.values.emplace_back(ch.path == SkeletalClip::Path::Translation ? mirror(t) : t, 0);
                    }
                }
                channels.push_back(std::move(ch));
            }
            const bool loop = a.extras.Has("loop") && a.extras.Get("loop").IsBool() && a.extras.Get("loop").Get<bool>();
            // An unnamed animation is numbered by the clips stored so far, and two animations of
            // the same name leave only the later one.
            const std::string name = a.name.empty() ? "clip" + std::to_string(out.clips.size()) : a.name;
            out.clips[name] = std::make_shared<SkeletalClip>(name, std::move(channels), 0, loop);
        }
    }
};

// The file's images are only named, never decoded: textures come from the game's own folder.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Returning true reports success to tinygltf, so parsing goes on; readMaterial needs only the
    // image's uri or name.
    return true;
}

// Has no skeleton and no clips, so asking it for a clip gives null. The bounds run from -0.5 to
// 0.5 on each axis.
GltfModel placeholder(const std::string& source) {
    GltfModel p;
    p.source = source;
    p.placeholder = true;
    p.mesh = Mesh::box();
    p.mesh->bounds = Aabb::fromCenterSize(Vec3(0), Vec3(1));
    auto grey = Material::create("placeholder");
    grey->color = Vec4(0.5f, 0.5f, 0.5f, 1);
    p.materials = {grey};
    return p;
}

}  // namespace

std::shared_ptr<const SkeletalClip> GltfModel::clip(const std::string& name) const {
    auto it = clips.find(name);
    if (it != clips.end()) return it->second;
    Debug::log("model " + source + " has no clip " + name);
    return nullptr;
}

GltfModel readGltf(const std::string& name) {
    const std::string source = name;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(skipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    const auto file = Content::read(name);
    if (!file) {
        Debug::log("model " + source +
                   (file.status == Content::Status::Missing ? ": no such file" : ": cannot be read (" + file.problem + ")") +
                   "; a box stands in");
        return placeholder(source);
    }
    // The extension alone picks the parser, and the match is case-sensitive; any other name is
    // parsed as JSON text.
    const bool binary = std::filesystem::path(name).extension() == ".glb";
    // A .gltf's own buffers are found beside it (the game ships .glb, which holds its own).
    const std::string baseDir = (Content::root() / std::filesystem::path(name).parent_path()).string();
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.bytes.data());
    const auto size = static_cast<unsigned int>(file.bytes.size());
    bool ok = false;
    // An exception from the loader is turned into an ordinary failure: ok stays false and its
    // message becomes the reason logged below.
    try {
        ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes, size, baseDir)
                    : loader.LoadASCIIFromString(&model, &err, &warn, file.bytes.data(), size, baseDir);
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        std::string why = err.empty() ? "it is not glTF" : err;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        // Parser messages can run over several lines; joining them keeps the report to one debug
        // line.
        std::replace(why.begin(), why.end(), '\n', ' ');
        Debug::log("model " + source + ": cannot be read (" + why + "); a box stands in");
        return placeholder(source);
    }
    // The Reader holds references to model and source, so both must outlive it.
    Reader r{model, source, {}, {}, {}, {}};
    r.out.source = source;
    try {
        r.read();
    } catch (const Unusable& u) {
        // Whatever the Reader had built so far is dropped, so a half-read model never reaches the
        // caller.
        Debug::log("model " + source + ": cannot be used (" + u.reason + "); a box stands in");
        return placeholder(source);
    }
    // A member of a local is not moved on return by itself, so the move is spelled out to avoid a
    // copy.
    return std::move(r.out);
}

// Calling it again returns the cache the engine already has. The constructor is private, which is
// why new is used here in place of make_unique.
ModelCache& ModelCache::install(Engine& engine) {
    if (auto* c = engine.findSystem<ModelCache>()) return *c;
    return engine.adoptSystem(std::unique_ptr<ModelCache>(new ModelCache()));
}

std::shared_ptr<const GltfModel> ModelCache::load(const std::string& name) {
    auto& slot = models_[name];
    // A placeholder is stored like any other model, so a broken file is logged once and not tried
    // again on each load. The first lookup leaves an empty slot, which this line fills.
    if (!slot) slot = std::make_shared<const GltfModel>(readGltf(name));
    return slot;
}

}  // namespace engine
