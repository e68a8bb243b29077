// A picture the UI can show: its name, the file it comes from and its size in
// pixels. Sprites are shared read-only (std::shared_ptr<const Sprite>); the
// renderer decodes the file when it first draws one.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Sprite {
    std::string name;  // the file name without its extension
    std::string file;  // its content name
    int width = 0, height = 0;
};

// One PNG file by its content name ("ui/pause.png"); its size comes from the
// PNG header, nothing is decoded. Null, with a debug line, when the file
// cannot be read or is not a PNG.
[[nodiscard]] std::shared_ptr<const Sprite> loadSprite(const std::string& file);

// Every *.png the content lists directly in `folder`, sorted by name. Files
// that cannot be read are left out with a debug line each; an unlisted folder gives none.
[[nodiscard]] std::vector<std::shared_ptr<const Sprite>> loadSpritesFromFolder(const std::string& folder);

}  // namespace engine
