// The textures the renderer has drawn with, uploaded once each with their
// mipmaps: colour textures as sRGB (the GPU turns them linear as it samples),
// normal maps as they are. Names resolve against one content folder (texturePath).
#pragma once

#include <GLES3/gl3.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/render/texture_image.hpp"

namespace engine::gl {

class TextureCache {
public:
    enum class Kind { Color, Normal };

    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    void setFolder(std::string folder) { folder_ = std::move(folder); }

    // The texture for a name, read and uploaded the first time; a file that
    // cannot be read gives the placeholder (reported once, when first asked).
    GLuint get(const std::string& name, Kind kind);
    // One white texel, and one flat normal: what a material without textures samples.
    GLuint white() const { return white_; }
    GLuint flatNormal() const { return flatNormal_; }

    // Uploads an image and its mip chain into a new texture, repeating and trilinear.
    static GLuint upload(const TextureImage& image, Kind kind);

private:
    std::string folder_ = "textures";
    std::map<std::pair<std::string, Kind>, GLuint> textures_;
    GLuint white_ = 0, flatNormal_ = 0;
};

}  // namespace engine::gl
