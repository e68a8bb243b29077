/*
 * Builds small glTF files in memory, writes them to a temporary directory and checks what
 * engine::readGltf and engine::ModelCache make of them. GltfBuilder packs typed arrays into one
 * buffer and embeds it in the JSON, and skinnedArm uses it to make a valid skinned, animated
 * model. The tests read that model whole, spoil one part of it at a time, or delete its file
 * between two loads. Arrays must be added before write, which encodes the buffer as it stands.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/gltf_model.hpp"
#include "tests/support/content_root.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using engine::GltfModel;
using engine::Vec3;
using json = nlohmann::json;

// Packs three bytes into 24 bits and cuts them into four 6-bit digits. A short last group is
// filled with zero bits and padded with '=': the single byte 1 gives digits 0 and 16, so "AQ==",
// and the bytes 1, 2 give "AQI=". No bytes give an empty string.
std::string base64(const std::vector<unsigned char>& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// A glTF file in the making: typed arrays appended to one buffer, each with an accessor.
struct GltfBuilder {
    json doc = {{"asset", {{"version", "2.0"}}}};
    std::vector<unsigned char> bin;

    // Copies the raw bytes of `values` into the buffer and returns the new accessor's index, which
    // the rest of the document refers to. `componentType` must agree with T, and `count` is in
    // elements, not scalars: 12 floats of type VEC3 are 4.
    template <class T>
    int accessor(const std::vector<T>& values, int componentType, const char* type, size_t count) {
        while (bin.size() % 4) bin.push_back(0);
        // Taken after the padding, so each array starts on a multiple of four: after one of 6
        // bytes the next begins at 8.
        const size_t offset = bin.size();
        bin.resize(offset + values.size() * sizeof(T));
        std::memcpy(bin.data() + offset, values.data(), values.size() * sizeof(T));
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        // Each accessor gets a view of its own, the one just pushed, hence size minus one.
        doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                                    {"componentType", componentType},
                                    {"type", type},
                                    {"count", count}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }
    // `width` is the number of floats in one element, so 12 floats at width 3 make a count of 4.
    int floats(const std::vector<float>& v, const char* type, int width) {
        return accessor(v, 5126, type, v.size() / static_cast<size_t>(width));
    }

    // Replaces the buffer entry instead of adding to it, so the data always sits in buffer 0, the
    // one the views name. The byte length is that of the raw data, not of the longer base64 text.
    void write(const std::filesystem::path& file) {
        doc["buffers"] = json::array({{{"byteLength", bin.size()},
                                       {"uri", "data:application/octet-stream;base64," + base64(bin)}}});
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when write returns.
        std::ofstream(file) << doc.dump();
    }
};

// A two-bone arm: a quad of skin bound to the upper joint, a triangle of glowing eye
// bound to the lower one; the skin lists the child joint first. Two clips: "walk"
// turns the lower joint (linear, looping), "bite" steps the upper joint forward.
GltfBuilder skinnedArm() {
    GltfBuilder b;
    const int pos0 = b.floats({1, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0}, "VEC3", 3);
    const int nor0 = b.floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    const int uv0 = b.floats({0, 0, 1, 0, 1, 1, 0, 1}, "VEC2", 2);
    // Two triangles share the corners 0 and 2, so six indices draw four vertices.
    const int idx0 = b.accessor(std::vector<uint16_t>{0, 1, 2, 0, 2, 3}, 5123, "SCALAR", 6);
    const int joints0 = b.accessor(std::vector<uint8_t>(16, 1), 5121, "VEC4", 4);  // skin slot 1: "upper"
    // The first of each vertex's four joint entries has the full weight; the other three count for
    // nothing.
    const int weights0 = b.floats(std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    const int pos1 = b.floats({0, 1, 0, 0.5f, 2, 0, 0, 2, 0}, "VEC3", 3);
    const int joints1 = b.accessor(std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5121, "VEC4", 3);
    const int weights1 = b.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
    // Inverse binds, column-major: "lower" stands at (0, 1, 0) in glTF space, "upper" at the origin.
    const int ibm = b.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1,  //
                              1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                             "MAT4", 16);
    const int times = b.floats({0, 1}, "SCALAR", 1);
    // A quaternion holds the sine and cosine of half the angle: for 90 degrees both are the root
    // of a half.
    const float s = std::sqrt(0.5f);
    const int turn = b.floats({0, 0, 0, 1, 0, 0, s, s}, "VEC4", 4);  // 0 then 90 degrees about glTF's Z
    const int stepTimes = b.floats({0, 0.5f, 1}, "SCALAR", 1);
    const int steps = b.floats({0, 0, 0, 0, 0, 1, 0, 0, 2}, "VEC3", 3);

    b.doc["materials"] = json::array(
        {{{"name", "hide"},
          {"pbrMetallicRoughness",
           {{"baseColorFactor", {0.2, 0.3, 0.4, 1.0}}, {"baseColorTexture", {{"index", 0}}}}}},
         {{"name", "eyes"}, {"emissiveFactor", {1.0, 0.1, 0.0}}}});
    // The path has a directory and an extension; the test expects the material to name the texture
    // just "skin_rough".
    b.doc["images"] = json::array({{{"uri", "textures/skin_rough.png"}}});
    b.doc["textures"] = json::array({{{"source", 0}}});
    // The second primitive has no indices, normals or texture coordinates, so the reader has to
    // manage without them.
    b.doc["meshes"] = json::array({{{"name", "arm"},
                                    {"primitives",
                                     {{{"attributes",
                                        {{"POSITION", pos0}, {"NORMAL", nor0}, {"TEXCOORD_0", uv0},
                                         {"JOINTS_0", joints0}, {"WEIGHTS_0", weights0}}},
                                       {"indices", idx0},
                                       {"material", 0}},
                                      {{"attributes", {{"POSITION", pos1}, {"JOINTS_0", joints1}, {"WEIGHTS_0", weights1}}},
                                       {"material", 1}}}}}});
    // Positions in this array are the node numbers used below: body 0, upper 1, lower 2. "lower"
    // is no scene root, being reached through "upper".
    b.doc["nodes"] = json::array({{{"name", "body"}, {"mesh", 0}, {"skin", 0}},
                                  {{"name", "upper"}, {"children", {2}}},
                                  {{"name", "lower"}, {"translation", {0, 1, 0}}}});
    // Slot 0 is node 2 and slot 1 is node 1. The inverse binds and the vertices' joint numbers
    // follow this slot order, so a reader that puts parents first must renumber both.
    b.doc["skins"] = json::array({{{"joints", {2, 1}}, {"inverseBindMatrices", ibm}}});
    b.doc["scenes"] = json::array({{{"nodes", {0, 1}}}});
    // Channels target node numbers, not skin slots. "bite" has no loop flag and must come back as
    // not looping.
    b.doc["animations"] = json::array(
        {{{"name", "walk"},
          {"extras", {{"loop", true}}},
          {"samplers", {{{"input", times}, {"output", turn}, {"interpolation", "LINEAR"}}}},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}},
         {{"name", "bite"},
          {"samplers", {{{"input", stepTimes}, {"output", steps}, {"interpolation", "STEP"}}}},
          {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}}}});
    return b;
}

void expectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

TEST(GltfModelTest, SkinnedMeshWithTwoMaterialsAndTwoClips) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    skinnedArm().write(dir.path / "arm.gltf");
    const GltfModel m = engine::readGltf(content.name(dir.path / "arm.gltf"));
    // The checks below need a real skeleton and clips, which a placeholder lacks.
    ASSERT_FALSE(m.placeholder);

    // Sub-meshes and their materials, in primitive order.
    ASSERT_EQ(m.mesh->subMeshes.size(), 2u);
    EXPECT_EQ(m.mesh->subMeshes[0].indexCount, 6u);
    EXPECT_EQ(m.mesh->subMeshes[1].firstIndex, 6u);
    EXPECT_EQ(m.mesh->subMeshes[1].indexCount, 3u) << "a primitive without indices draws its vertices in order";
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_FLOAT_EQ(m.materials[0]->color.g, 0.3f);
    EXPECT_EQ(m.materials[0]->mainTexture, "skin_rough");
    EXPECT_FLOAT_EQ(m.materials[1]->emission.r, 1.0f);
    EXPECT_EQ(m.materials[1]->color, engine::Vec4(1)) << "no base colour: white";

    // Mirrored into the engine's space: glTF's +X is the engine's -X.
    ASSERT_EQ(m.mesh->vertices.size(), 7u);
    expectNear(m.mesh->vertices[1].position, {-2, 0, 0}, "a vertex crosses to -X");
    // After mirroring, the quad covers x from -2 to -1 and the eye from -0.5 to 0; the eye's top
    // gives y its 2.
    expectNear(m.mesh->bounds.min, {-2, 0, 0}, "bounds");
    expectNear(m.mesh->bounds.max, {0, 2, 0}, "bounds");
    expectNear(m.mesh->vertices[0].normal, {0, 0, 1}, "a normal along Z stays");

    // Joints come parents first, and the vertices follow the new order.
    ASSERT_NE(m.skeleton, nullptr);
    ASSERT_EQ(m.skeleton->size(), 2u);
    EXPECT_EQ(m.skeleton->joints()[0].name, "upper");
    EXPECT_EQ(m.skeleton->joints()[1].name, "lower");
    EXPECT_EQ(m.skeleton->joints()[1].parent, 0);
    ASSERT_TRUE(m.mesh->skinned());
    EXPECT_EQ(m.mesh->skin[0].joints[0], 0) << "skin slot 1 (upper) is joint 0";
    // Vertices 0 to 3 are the quad's, so 4 is the first of the eye.
    EXPECT_EQ(m.mesh->skin[4].joints[0], 1) << "skin slot 0 (lower) is joint 1";
    std::vector<engine::Mat4> bones;
    m.skeleton->boneMatrices(m.skeleton->restPose(), bones);
    // At rest a joint's transform and its inverse bind cancel, so any point stays put. Inverse
    // binds left in slot order would show here: "upper" would get the shift of -1 meant for
    // "lower" and move the point to (1, 1, 3).
    for (const auto& bone : bones) expectNear(Vec3(bone * engine::Vec4(1, 2, 3, 1)), {1, 2, 3}, "bound at rest");

    // The clips: "walk" loops and turns the lower joint; "bite" steps the upper one.
    ASSERT_EQ(m.clips.size(), 2u);
    const auto walk = m.clip("walk");
    const auto bite = m.clip("bite");
    ASSERT_TRUE(walk && bite);
    EXPECT_TRUE(walk->loop());
    EXPECT_FALSE(bite->loop());
    EXPECT_FLOAT_EQ(walk->length(), 1);
    engine::Pose pose;
    // Time 1 is the clip's full length. A looping clip that wrapped here would give the unturned
    // pose of time 0 and fail the check below.
    walk->sample(*m.skeleton, 1, pose);
    m.skeleton->boneMatrices(pose, bones);
    // The eye's tip, at glTF (0.5, 2, 0), is the engine's (-0.5, 2, 0); a quarter turn
    // about Z round the lower joint (the engine's turn is mirrored) takes it to (1, 1.5, 0).
    expectNear(Vec3(bones[1] * engine::Vec4(-0.5f, 2, 0, 1)), {1, 1.5f, 0}, "walk's end pose");
    struct Step {
        float time, z;
    };
    // A step holds its key until the next one's time: 0.9 still gives 1, where a linear blend
    // would give 1.8. At exactly 0.5 the new key already counts.
    for (const Step s : {Step{0.25f, 0}, Step{0.5f, 1}, Step{0.9f, 1}, Step{1, 2}}) {
        bite->sample(*m.skeleton, s.time, pose);
        EXPECT_NEAR(pose[0].translation.z, s.z, 1e-5) << "bite at " << s.time;
    }
}

TEST(GltfModelTest, BadFilesGiveOneDebugLineAndThePlaceholder) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    // `reason` is a piece of text the log line must contain, not the whole line.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;  // null: no file at all
        const char* reason;
    };
    // Makes a writer that builds a fresh arm and spoils it, so no case sees another's damage.
    // `spoil` is captured by copy because the parameter is gone by the time the writer runs.
    auto broken = [](std::function<void(GltfBuilder&)> spoil) {
        return [spoil](const std::filesystem::path& file) {
            GltfBuilder b = skinnedArm();
            spoil(b);
            b.write(file);
        };
    };
    // Apart from the first four, the cases damage a valid arm in one place. The overrun asks for
    // 400 positions of 12 bytes, 4800 in all, from a view of 48; the cycle makes "upper" a child
    // of its own child.
    const Case cases[] = {
        {"missing.glb", nullptr, "no such file"},
        {"garbage.glb", [](const auto& f) { std::ofstream(f) << "glTF? not at all"; }, "cannot be read"},
        {"notjson.gltf", [](const auto& f) { std::ofstream(f) << "{\"asset\": "; }, "cannot be read"},
        {"empty.gltf", [](const auto& f) { std::ofstream(f) << R"({"asset": {"version": "2.0"}})"; }, "no triangles"},
        {"index.gltf", broken([](GltfBuilder& b) { b.doc["meshes"][0]["primitives"][0]["indices"] = 99; }),
         "cannot be"},
        {"overrun.gltf", broken([](GltfBuilder& b) { b.doc["accessors"][0]["count"] = 400; }), "past its buffer"},
        {"vertex.gltf", broken([](GltfBuilder& b) {
             // The index data itself is well formed, but 9 lies beyond the quad's four vertices.
             b.doc["meshes"][0]["primitives"][0]["indices"] =
                 b.accessor(std::vector<uint16_t>{0, 1, 9}, 5123, "SCALAR", 3);
         }),
         "past the end"},
        {"joint.gltf", broken([](GltfBuilder& b) { b.doc["skins"][0]["joints"] = {2, 2}; }), "repeated joint"},
        {"cycle.gltf", broken([](GltfBuilder& b) { b.doc["nodes"][2]["children"] = {1}; }), "cycle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.path / c.name;
        if (c.write) c.write(file);
        // Made anew for each case and after the file is written, so the single line counted below
        // comes from this read.
        testing_support::LogCapture log;
        const GltfModel m = engine::readGltf(content.name(file));
        EXPECT_TRUE(m.placeholder);
        ASSERT_NE(m.mesh, nullptr);
        EXPECT_EQ(m.mesh->kind, engine::Mesh::Kind::Box);
        EXPECT_EQ(m.materials.size(), 1u);
        EXPECT_EQ(m.skeleton, nullptr);
        ASSERT_EQ(log.lines.size(), 1u) << log.text();
        // The line must name the file as the caller did, as well as the reason.
        EXPECT_NE(log.lines[0].find(content.name(file)), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.reason), std::string::npos) << log.lines[0];
    }
}

// Deletes the file between two loads, so the second can only succeed from memory; a fresh read
// would give a placeholder.
TEST(GltfModelTest, TheCacheReadsEachFileOnce) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    skinnedArm().write(dir.path / "arm.gltf");
    engine::Engine e;
    engine::ModelCache& cache = engine::ModelCache::install(e);
    // Installing again must hand back the same cache, not a new empty one.
    EXPECT_EQ(&engine::ModelCache::install(e), &cache);
    const auto a = cache.load(content.name(dir.path / "arm.gltf"));
    std::filesystem::remove(dir.path / "arm.gltf");
    const auto b = cache.load(content.name(dir.path / "arm.gltf"));
    // Equal pointers: both callers share one model.
    EXPECT_EQ(a, b);
    EXPECT_FALSE(b->placeholder) << "the second load never went to the disk";
    EXPECT_TRUE(cache.load(content.name(dir.path / "gone.glb"))->placeholder);
    // The failed load is kept as well: the arm and the placeholder for "gone.glb" make two.
    EXPECT_EQ(cache.size(), 2u);
}

}  // namespace
