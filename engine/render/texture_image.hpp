// A texture's pixels on the CPU side, read from a PNG file, with its chain of
// smaller copies for mipmapping. Reading never fails the caller: a file that
// cannot be read or decoded gives a small checkered placeholder and one debug
// line, so a bad asset shows up as a loud pattern, not a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct TextureImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
    bool placeholder = false;   // the file could not be used

    bool valid() const { return width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * height * 4; }
};

// The content name a texture name means: itself when it has the .png
// extension or a folder in it, else <folder>/<name>.png.
std::string texturePath(const std::string& folder, const std::string& name);

// The pixels of the content file `name`, or the placeholder (with a debug line naming the file and why).
TextureImage readTexture(const std::string& name);

// The placeholder: 8×8 magenta and black squares.
TextureImage placeholderTexture();

// Level 0 is `base`; each next level halves both sides (never below 1) by
// averaging 2×2 blocks, down to 1×1. `srgb` averages in linear light, so a
// distant brick wall does not turn darker than its near end.
std::vector<TextureImage> mipChain(const TextureImage& base, bool srgb);

}  // namespace engine
