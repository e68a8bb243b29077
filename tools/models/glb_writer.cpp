/*
 * Turns a ModelKit's triangles, skeleton and clips into glTF JSON plus one binary buffer, then
 * packs both into a .glb file. Out gathers the two halves: view() appends raw bytes, accessor()
 * describes them, and floats() is the shortcut for float data. writeGlb() goes through materials,
 * joints and clips in that order, because later parts refer to earlier ones by index. Node 0 is
 * the mesh, so joint j is node j + 1. Positions, normals, offsets and rotations are mirrored
 * together; leaving one out would pull the skin away from its skeleton.
 */
#include "tools/models/glb_writer.hpp"

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace tools {

namespace {

using json = nlohmann::json;

constexpr int kFloat = 5126, kUnsignedByte = 5121, kUnsignedInt = 5125;

Vec3 mirror(Vec3 v) { return {-v.x, v.y, v.z}; }

struct Out {
    json doc = {{"asset", {{"version", "2.0"}, {"generator", "grisk-make-models"}}}};
    std::vector<unsigned char> bin;

    // Returns the new bufferView's index. The padding before the data keeps each offset a multiple
    // of 4, which glTF needs for floats and 32-bit indices: with 5 bytes held, three zeros are
    // added and the data starts at 8.
    int view(const void* data, size_t bytes) {
        while (bin.size() % 4) bin.push_back(0);
        const size_t offset = bin.size();
        bin.resize(offset + bytes);
        std::memcpy(bin.data() + offset, data, bytes);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        return static_cast<int>(doc["bufferViews"].size() - 1);
    }
    // Stores count elements of elementBytes each, tightly packed, and returns the accessor's
    // index. extra is merged in last, which is how the min and max bounds get there.
    int accessor(const void* data, size_t count, size_t elementBytes, int componentType, const char* type,
                 json extra = json::object()) {
        json a = {{"bufferView", view(data, count * elementBytes)},
                  {"componentType", componentType},
                  {"count", count},
                  {"type", type}};
        a.update(extra);
        doc["accessors"].push_back(a);
        return static_cast<int>(doc["accessors"].size() - 1);
    }
    // width is the number of floats in one element and must agree with type: 12 floats as VEC3
    // with width 3 give 4 elements of 12 bytes.
    int floats(const std::vector<float>& v, const char* type, int width, json extra = json::object()) {
        return accessor(v.data(), v.size() / static_cast<size_t>(width), sizeof(float) * static_cast<size_t>(width),
                        kFloat, type, std::move(extra));
    }
};

}  // namespace

bool writeGlb(const ModelKit& kit, const std::string& name, const std::filesystem::path& file, std::string& error) {
    Out out;
    const bool skinned = !kit.joints().empty();
    json primitives = json::array();
    json materials = json::array();
    for (size_t m = 0; m < kit.materials().size(); ++m) {
        const auto& verts = kit.vertices()[m];
        const auto& idx = kit.indices()[m];
        // An unused material is left out, so kit and file numbers can differ. The primitive takes
        // materials.size() before its own material is pushed: if kit material 0 is empty, kit
        // material 1 becomes file material 0.
        if (verts.empty() || idx.empty()) continue;
        std::vector<float> pos, nor, uv, weights;
        std::vector<uint8_t> joints;
        Vec3 lo(1e9f), hi(-1e9f);
        for (const KitVertex& v : verts) {
            const Vec3 p = mirror(v.position), n = mirror(v.normal);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            pos.insert(pos.end(), {p.x, p.y, p.z});
            nor.insert(nor.end(), {n.x, n.y, n.z});
            uv.insert(uv.end(), {v.uv.x, v.uv.y});
            // Each vertex follows one joint with full weight; the other three slots are filler for
            // the VEC4 layout. Joint numbers must stay within 0 to 255 to fit the byte.
            joints.insert(joints.end(), {static_cast<uint8_t>(v.joint), 0, 0, 0});
            weights.insert(weights.end(), {1, 0, 0, 0});
        }
        // The mirror turns the winding round; swap two corners back.
        std::vector<uint32_t> tri(idx);
        for (size_t i = 0; i + 2 < tri.size(); i += 3) std::swap(tri[i + 1], tri[i + 2]);
        json attributes = {
            {"POSITION", out.floats(pos, "VEC3", 3, {{"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}})},
            {"NORMAL", out.floats(nor, "VEC3", 3)},
            {"TEXCOORD_0", out.floats(uv, "VEC2", 2)}};
        if (skinned) {
            attributes["JOINTS_0"] = out.accessor(joints.data(), verts.size(), 4, kUnsignedByte, "VEC4");
            attributes["WEIGHTS_0"] = out.floats(weights, "VEC4", 4);
        }
        primitives.push_back({{"attributes", attributes},
                              {"indices", out.accessor(tri.data(), tri.size(), 4, kUnsignedInt, "SCALAR")},
                              {"material", materials.size()}});
        const KitMaterial& km = kit.materials()[m];
        json mat = {{"name", km.name},
                    {"pbrMetallicRoughness",
                     {{"baseColorFactor", {km.color.r, km.color.g, km.color.b, km.color.a}},
                      {"metallicFactor", 0.0},
                      {"roughnessFactor", 0.8}}}};
        if (km.emission != Vec3(0)) mat["emissiveFactor"] = {km.emission.r, km.emission.g, km.emission.b};
        // glTF ignores alpha unless a mode is given, so a see-through colour such as alpha 0.35
        // needs BLEND.
        if (km.color.a < 1) mat["alphaMode"] = "BLEND";
        materials.push_back(mat);
    }
    out.doc["materials"] = materials;
    out.doc["meshes"] = json::array({{{"name", name}, {"primitives", primitives}}});
    json meshNode = {{"name", name}, {"mesh", 0}};
    json sceneNodes = json::array({0});
    json nodes = json::array();
    if (skinned) {
        meshNode["skin"] = 0;
        nodes.push_back(meshNode);
        std::vector<float> inverseBinds;
        json jointNodes = json::array();
        for (size_t j = 0; j < kit.joints().size(); ++j) {
            const KitJoint& kj = kit.joints()[j];
            const Vec3 t = mirror(kj.offset);
            nodes.push_back({{"name", kj.name}, {"translation", {t.x, t.y, t.z}}});
            jointNodes.push_back(j + 1);
            // A parent must have been added before its child, because its node at parent + 1 is
            // looked up here. Root joints go straight into the scene beside the mesh node.
            if (kj.parent < 0) sceneNodes.push_back(j + 1);
            else nodes[static_cast<size_t>(kj.parent) + 1]["children"].push_back(j + 1);
            // Joints have no rotation at rest, so this matrix only moves a vertex back by the
            // joint's place: rest (1, 2, 0) is mirrored to (-1, 2, 0), and its inverse shifts by
            // (1, -2, 0).
            const Mat4 ib = glm::inverse(glm::translate(Mat4(1.0f), mirror(kit.restPlace(static_cast<int>(j)))));
            inverseBinds.insert(inverseBinds.end(), glm::value_ptr(ib), glm::value_ptr(ib) + 16);
        }
        out.doc["skins"] = json::array({{{"joints", jointNodes}, {"inverseBindMatrices", out.floats(inverseBinds, "MAT4", 16)}}});
        json animations = json::array();
        for (const KitClip& c : kit.clips()) {
            json samplers = json::array(), channels = json::array();
            for (const KitTrack& t : c.tracks) {
                const float end = t.times.empty() ? 0 : t.times.back();
                // Both channels of a track share this time accessor. glTF wants bounds on it; the
                // lower one is written as 0, so tracks are expected to start at time 0.
                const int input = out.floats(t.times, "SCALAR", 1, {{"min", {0.0}}, {"max", {end}}});
                std::vector<float> rot;
                for (const Vec3& d : t.degrees) {
                    const Quat q = engine::quatFromEuler(d);
                    // The mirror across X: (x, y, z, w) -> (x, -y, -z, w).
                    rot.insert(rot.end(), {q.x, -q.y, -q.z, q.w});
                }
                samplers.push_back({{"input", input}, {"output", out.floats(rot, "VEC4", 4)}, {"interpolation", "LINEAR"}});
                channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", t.joint + 1}, {"path", "rotation"}}}});
                // Translations are optional: with none, or a count that differs from the times,
                // the joint keeps its rest offset. The values replace that offset, so they are
                // whole offsets from the parent and not changes to it.
                if (t.translations.size() == t.times.size() && !t.times.empty()) {
                    std::vector<float> tr;
                    for (const Vec3& p : t.translations) {
                        const Vec3 m = mirror(p);
                        tr.insert(tr.end(), {m.x, m.y, m.z});
                    }
                    samplers.push_back({{"input", input}, {"output", out.floats(tr, "VEC3", 3)}, {"interpolation", "LINEAR"}});
                    channels.push_back(
                        {{"sampler", samplers.size() - 1}, {"target", {{"node", t.joint + 1}, {"path", "translation"}}}});
                }
            }
            animations.push_back({{"name", c.name}, {"extras", {{"loop", c.loop}}}, {"samplers", samplers}, {"channels", channels}});
        }
        if (!animations.empty()) out.doc["animations"] = animations;
    } else {
        nodes.push_back(meshNode);
    }
    out.doc["nodes"] = nodes;
    out.doc["scenes"] = json::array({{{"nodes", sceneNodes}}});
    out.doc["scene"] = 0;
    while (out.bin.size() % 4) out.bin.push_back(0);
    out.doc["buffers"] = json::array({{{"byteLength", out.bin.size()}}});

    std::string text = out.doc.dump();
    while (text.size() % 4) text += ' ';
    auto u32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot write " + file.string();
        return false;
    }
    u32(f, 0x46546C67);  // "glTF"
    u32(f, 2);
    // The total counts this header (12), two chunk headers of 8 and both padded chunks: 100 bytes
    // of JSON and 200 of data give 328.
    u32(f, static_cast<uint32_t>(12 + 8 + text.size() + 8 + out.bin.size()));
    u32(f, static_cast<uint32_t>(text.size()));
    u32(f, 0x4E4F534A);  // "JSON"
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    u32(f, static_cast<uint32_t>(out.bin.size()));
    u32(f, 0x004E4942);  // "BIN\0"
    f.write(reinterpret_cast<const char*>(out.bin.data()), static_cast<std::streamsize>(out.bin.size()));
    if (!f) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace tools
