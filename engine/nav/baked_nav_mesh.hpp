// A navmesh baked ahead of the game: a level's Detour tile and the fingerprint
// of the sources and settings it was built from, as the build writes it to
// content/navmesh/<level>.bin. The fingerprint lets a scene load tell a baked
// mesh that still fits its level from one left behind by an edit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/nav/nav_mesh.hpp"

namespace engine {

struct BakedNavMesh {
    uint64_t fingerprint = 0;
    NavMesh::TileData tile;

    // "GRNM", a format version, the fingerprint and the tile's length
    // (little-endian), then the tile as Detour serialised it.
    std::vector<unsigned char> encode() const;
    // Nullopt, with a debug line naming `source`, for bytes that are not a
    // whole baked mesh of this format (the tile itself is checked by Detour).
    static std::optional<BakedNavMesh> decode(const std::vector<unsigned char>& bytes, const std::string& source);

    // Nullopt, with a debug line, when the file is missing, unreadable or not a baked mesh.
    // `name` is the file's content name ("navmesh/story.bin").
    static std::optional<BakedNavMesh> read(const std::string& name);
    // Writes through a temporary file renamed into place, so a reader never
    // sees half a mesh; false, with a debug line, on failure.
    bool write(const std::filesystem::path& file) const;
};

}  // namespace engine
