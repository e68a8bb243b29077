// A picture the UI can show: its name, the file it comes from and its size in
// pixels. Sprites are shared read-only (std::shared_ptr<const Sprite>); the
// renderer decodes the file when it first draws one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Sprite {
    std::string name;  // the file name without its extension
    std::string file;  // the path it was loaded from
    int width = 0, height = 0;
};

// One PNG file; its size comes from the PNG header, nothing is decoded.
// Null, with a debug line, when the file cannot be read or is not a PNG.
[[nodiscard]] std::shared_ptr<const Sprite> loadSprite(const std::filesystem::path& file);

// Every *.png directly in `folder`, sorted by file name. Files that cannot be
// read are left out with a debug line each; a missing folder gives none.
[[nodiscard]] std::vector<std::shared_ptr<const Sprite>> loadSpritesFromFolder(const std::filesystem::path& folder);

}  // namespace engine
