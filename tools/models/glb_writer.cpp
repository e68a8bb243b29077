/*
 * Builds a glTF model in memory from a ModelKit and saves it as one binary file. writeGlb drives
 * it: addMeshes turns each material that has geometry into a primitive, then the mesh's node goes
 * in, and for a kit with joints addSkeleton adds the joint nodes, the skin and the clips. The
 * numeric data passes through Out, which packs it into a single shared buffer and hands back
 * indices for the other parts to refer to. Geometry, joint offsets and animation keys are all
 * mirrored across X, so changing the mirror in one place means changing it in the others.
 */
#include "tools/models/glb_writer.hpp"

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

namespace tools {

namespace {

Vec3 mirror(Vec3 v) { return {-v.x, v.y, v.z}; }

// The model under construction, its one buffer growing as accessors are added.
struct Out {
    tinygltf::Model model;

    Out() {
        model.asset.version = "2.0";
        model.asset.generator = "grisk-make-models";
        model.buffers.emplace_back();
    }

    // Copies the bytes in, so the caller's data may go away afterwards. Zeros are added first
    // until the offset is a multiple of 4, because glTF wants accessors aligned to their component
    // size and the widest used here is 4 bytes: a buffer of 13 bytes grows to 16 and the view
    // starts there.
    int view(const void* data, size_t bytes) {
        std::vector<unsigned char>& bin = model.buffers[0].data;
        while (bin.size() % 4) bin.push_back(0);
        const size_t offset = bin.size();
        bin.resize(offset + bytes);
        std::memcpy(bin.data() + offset, data, bytes);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = offset;
        v.byteLength = bytes;
        model.bufferViews.push_back(v);
        return static_cast<int>(model.bufferViews.size() - 1);
    }
    int accessor(const void* data, size_t count, size_t elementBytes, int componentType, int type,
                 std::vector<double> min = {}, std::vector<double> max = {}) {
        tinygltf::Accessor a;
        a.bufferView = view(data, count * elementBytes);
        a.componentType = componentType;
        a.count = count;
        a.type = type;
        a.minValues = std::move(min);
        a.maxValues = std::move(max);
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }
    // The width is the number of floats in one element and must agree with the type: 12 floats of
    // width 3 make 4 VEC3 elements.
    int floats(const std::vector<float>& v, int type, int width, std::vector<double> min = {},
               std::vector<double> max = {}) {
        return accessor(v.data(), v.size() / static_cast<size_t>(width), sizeof(float) * static_cast<size_t>(width),
                        TINYGLTF_COMPONENT_TYPE_FLOAT, type, std::move(min), std::move(max));
    }
};

void addMeshes(const ModelKit& kit, const std::string& name, bool skinned, Out& out) {
    tinygltf::Mesh mesh;
    mesh.name = name;
    for (size_t m = 0; m < kit.materials().size(); ++m) {
        const auto& verts = kit.vertices()[m];
        const auto& idx = kit.indices()[m];
        // A material without geometry gets neither a primitive nor a glTF material, so kit and
        // glTF material indices can drift apart.
        if (verts.empty() || idx.empty()) continue;
        std::vector<float> pos, nor, uv, weights;
        std::vector<uint8_t> joints;
        // The bounds are taken after mirroring because glTF requires min and max on POSITION, and
        // they must match the stored values.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const KitVertex& v : verts) {
            const Vec3 p = mirror(v.position), n = mirror(v.normal);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            pos.insert(pos.end(), {p.x, p.y, p.z});
            nor.insert(nor.end(), {n.x, n.y, n.z});
            uv.insert(uv.end(), {v.uv.x, v.uv.y});
            // glTF takes four joints and four weights per vertex. Each vertex here follows one
            // joint at full weight, and the byte cast leaves room for joints 0 to 255.
            joints.insert(joints.end(), {static_cast<uint8_t>(v.joint), 0, 0, 0});
            weights.insert(weights.end(), {1, 0, 0, 0});
        }
        // The mirror turns the winding round; swap two corners back.
        std::vector<uint32_t> tri(idx);
        for (size_t i = 0; i + 2 < tri.size(); i += 3) std::swap(tri[i + 1], tri[i + 2]);
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.attributes["POSITION"] = out.floats(pos, TINYGLTF_TYPE_VEC3, 3, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
        prim.attributes["NORMAL"] = out.floats(nor, TINYGLTF_TYPE_VEC3, 3);
        prim.attributes["TEXCOORD_0"] = out.floats(uv, TINYGLTF_TYPE_VEC2, 2);
        if (skinned) {
            prim.attributes["JOINTS_0"] =
                out.accessor(joints.data(), verts.size(), 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4);
            prim.attributes["WEIGHTS_0"] = out.floats(weights, TINYGLTF_TYPE_VEC4, 4);
        }
        prim.indices =
            out.accessor(tri.data(), tri.size(), 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR);
        // Read before the material is pushed below, so the current size is the index it is about
        // to get. With material 0 skipped, kit material 1 becomes glTF material 0.
        prim.material = static_cast<int>(out.model.materials.size());
        mesh.primitives.push_back(prim);

        const KitMaterial& km = kit.materials()[m];
        tinygltf::Material mat;
        mat.name = km.name;
        mat.pbrMetallicRoughness.baseColorFactor = {km.color.r, km.color.g, km.color.b, km.color.a};
        mat.pbrMetallicRoughness.metallicFactor = 0.0;
        mat.pbrMetallicRoughness.roughnessFactor = 0.8;
        if (km.emission != Vec3(0)) mat.emissiveFactor = {km.emission.r, km.emission.g, km.emission.b};
        if (km.color.a < 1) mat.alphaMode = "BLEND";
        out.model.materials.push_back(mat);
    }
    out.model.meshes.push_back(mesh);
}

// The skeleton as nodes after the mesh's (joint j is node j + 1), its skin
// and its clips. Returns the scene's root nodes besides the mesh's.
std::vector<int> addSkeleton(const ModelKit& kit, Out& out) {
    std::vector<int> roots;
    tinygltf::Skin skin;
    std::vector<float> inverseBinds;
    for (size_t j = 0; j < kit.joints().size(); ++j) {
        const KitJoint& kj = kit.joints()[j];
        const Vec3 t = mirror(kj.offset);
        tinygltf::Node node;
        node.name = kj.name;
        node.translation = {t.x, t.y, t.z};
        out.model.nodes.push_back(node);
        const int index = static_cast<int>(j + 1);
        skin.joints.push_back(index);
        // A parent has to come before its children in the kit, since its node is looked up here
        // and must already exist.
        if (kj.parent < 0) roots.push_back(index);
        else out.model.nodes[static_cast<size_t>(kj.parent) + 1].children.push_back(index);
        // Rest poses have no rotation, so the bind matrix is only a shift. A joint resting at
        // (0.5, 1, 0) is mirrored to (-0.5, 1, 0), and its inverse moves vertices by (0.5, -1, 0)
        // into the joint's own space.
        const Mat4 ib = glm::inverse(glm::translate(Mat4(1.0f), mirror(kit.restPlace(static_cast<int>(j)))));
        inverseBinds.insert(inverseBinds.end(), glm::value_ptr(ib), glm::value_ptr(ib) + 16);
    }
    skin.inverseBindMatrices = out.floats(inverseBinds, TINYGLTF_TYPE_MAT4, 16);
    out.model.skins.push_back(skin);

    for (const KitClip& c : kit.clips()) {
        tinygltf::Animation anim;
        anim.name = c.name;
        anim.extras = tinygltf::Value(tinygltf::Value::Object{{"loop", tinygltf::Value(c.loop)}});
        const auto channel = [&](int input, int output, int joint, const char* path) {
            tinygltf::AnimationSampler s;
            s.input = input;
            s.output = output;
            s.interpolation = "LINEAR";
            anim.samplers.push_back(s);
            tinygltf::AnimationChannel ch;
            ch.sampler = static_cast<int>(anim.samplers.size() - 1);
            // The same shift by one as for the skin, as node 0 holds the mesh.
            ch.target_node = joint + 1;
            ch.target_path = path;
            anim.channels.push_back(ch);
        };
        for (const KitTrack& t : c.tracks) {
            const double end = t.times.empty() ? 0 : t.times.back();
            // Both channels of a track share this one time accessor. The last time serves as the
            // maximum, so times must be in ascending order.
            const int input = out.floats(t.times, TINYGLTF_TYPE_SCALAR, 1, {0.0}, {end});
            std::vector<float> rot;
            for (const Vec3& d : t.degrees) {
                // One rotation is needed per time, since a LINEAR sampler pairs each time with one
                // output.
                const Quat q = engine::quatFromEuler(d);
                // The mirror across X: (x, y, z, w) -> (x, -y, -z, w).
                rot.insert(rot.end(), {q.x, -q.y, -q.z, q.w});
            }
            channel(input, out.floats(rot, TINYGLTF_TYPE_VEC4, 4), t.joint, "rotation");
            // Without a translation for each time no channel is written, and the joint keeps its
            // node's rest offset.
            if (t.translations.size() == t.times.size() && !t.times.empty()) {
                std::vector<float> tr;
                for (const Vec3& p : t.translations) {
                    const Vec3 m = mirror(p);
                    tr.insert(tr.end(), {m.x, m.y, m.z});
                }
                channel(input, out.floats(tr, TINYGLTF_TYPE_VEC3, 3), t.joint, "translation");
            }
        }
        out.model.animations.push_back(anim);
    }
    return roots;
}

}  // namespace

bool writeGlb(const ModelKit& kit, const std::string& name, const std::filesystem::path& file, std::string& error) {
    Out out;
    const bool skinned = !kit.joints().empty();
    addMeshes(kit, name, skinned, out);
    tinygltf::Node meshNode;
    meshNode.name = name;
    meshNode.mesh = 0;
    if (skinned) meshNode.skin = 0;
    // Must be pushed before addSkeleton runs, or the joint indices would all be off by one.
    out.model.nodes.push_back(meshNode);
    tinygltf::Scene scene;
    scene.nodes = {0};
    // Root joints are listed in the scene beside the mesh node, not under it, so that the skeleton
    // belongs to the scene.
    if (skinned)
        for (int root : addSkeleton(kit, out)) scene.nodes.push_back(root);
    out.model.scenes.push_back(scene);
    out.model.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToFile(&out.model, file.string(), /*embedImages=*/true, /*embedBuffers=*/true,
                                     /*prettyPrint=*/false, /*writeBinary=*/true)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace tools
