/*
 * Turns a baked navmesh into bytes and back, and moves those bytes to and from storage. write
 * stores what encode lays out, and read hands loaded content to decode, which checks the header
 * before it copies the tile. The fingerprint is carried along but not compared here; that is left
 * to the caller.
 */
#include "engine/nav/baked_nav_mesh.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/content.hpp"
#include "engine/core/debug.hpp"

namespace engine {

namespace {

constexpr std::array<unsigned char, 4> kMagic{'G', 'R', 'N', 'M'};
// Raised whenever the layout below changes; an old file is then rebuilt, not misread.
constexpr uint32_t kVersion = 1;
// 24 bytes: the magic at 0, the version at 4, the fingerprint at 8, the tile length at 16. encode
// and decode both follow this layout.
constexpr size_t kHeaderBytes = kMagic.size() + 4 + 8 + 8;
// Far above any one-tile level; a larger length is a damaged file, not a mesh.
constexpr uint64_t kMaxTileBytes = 64u << 20;

// Low byte first, by shifts, so the file does not depend on the machine's byte order: 258 in 4
// bytes is 2, 1, 0, 0.
void putLittle(std::vector<unsigned char>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint64_t getLittle(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    // The byte is widened before the shift, as an int could not be shifted by 32 or more.
    for (int i = 0; i < bytes; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

}  // namespace

std::vector<unsigned char> BakedNavMesh::encode() const {
    std::vector<unsigned char> out(kMagic.begin(), kMagic.end());
    // A missing tile is written as length 0, which decode turns down.
    const size_t tileBytes = tile ? tile->size() : 0;
    out.reserve(kHeaderBytes + tileBytes);
    putLittle(out, kVersion, 4);
    putLittle(out, fingerprint, 8);
    putLittle(out, tileBytes, 8);
    if (tile) out.insert(out.end(), tile->begin(), tile->end());
    return out;
}

std::optional<BakedNavMesh> BakedNavMesh::decode(const std::vector<unsigned char>& bytes, const std::string& source) {
    // The size test comes first: it keeps the header reads in bounds and the subtractions below
    // from wrapping.
    if (bytes.size() < kHeaderBytes || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        Debug::log("navmesh: " + source + " is not a baked navmesh");
        return std::nullopt;
    }
    const unsigned char* p = bytes.data() + kMagic.size();
    if (getLittle(p, 4) != kVersion) {
        Debug::log("navmesh: " + source + " is a baked navmesh of another format version");
        return std::nullopt;
    }
    const uint64_t length = getLittle(p + 4 + 8, 8);
    // The length must match exactly, so a cut-off file and one with extra bytes both fail: a
    // 1000-byte tile needs a file of 1024.
    if (length == 0 || length > kMaxTileBytes || length != bytes.size() - kHeaderBytes) {
        Debug::log("navmesh: " + source + " holds " + std::to_string(bytes.size() - kHeaderBytes) +
                   " tile bytes where its header says " + std::to_string(length));
        return std::nullopt;
    }
    BakedNavMesh baked;
    baked.fingerprint = getLittle(p + 4, 8);
    baked.tile = std::make_shared<const std::vector<unsigned char>>(bytes.begin() + kHeaderBytes, bytes.end());
    return baked;
}

std::optional<BakedNavMesh> BakedNavMesh::read(const std::string& name) {
    const auto file = Content::read(name);
    if (file.status == Content::Status::Missing) {
        Debug::log("navmesh: no baked navmesh at " + name);
        return std::nullopt;
    }
    if (!file) {
        Debug::log("navmesh: cannot read " + name + ": " + file.problem);
        return std::nullopt;
    }
    return decode(std::vector<unsigned char>(file.bytes.begin(), file.bytes.end()), name);
}

bool BakedNavMesh::write(const std::filesystem::path& file) const {
    const std::vector<unsigned char> bytes = encode();
    std::filesystem::path partial = file;
    // Appends to the file name, so the partial file lies in the same directory and the rename need
    // not cross file systems.
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so a full disk may show only now; the stream is
        // tested after it.
        out.close();
        if (!out) {
            Debug::logError("navmesh: cannot write " + partial.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        Debug::logError("navmesh: cannot move " + partial.string() + " into place: " + ec.message());
        // remove overwrites ec, so the rename's message is logged before this.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

}  // namespace engine
