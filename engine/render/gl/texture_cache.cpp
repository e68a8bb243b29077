/*
 * Turns texture names into GL textures, reading and uploading an image on its first request and
 * answering from a map after that. Two one-texel textures, made in the constructor, stand behind
 * empty names, so get gives its caller something to bind even for a material without textures. The
 * cache owns what get returns and deletes it in the destructor, while a texture made by calling
 * upload directly belongs to the caller.
 */
#include "engine/render/gl/texture_cache.hpp"

namespace engine::gl {

namespace {

TextureImage texel(uint8_t r, uint8_t g, uint8_t b) {
    TextureImage t;
    t.width = t.height = 1;
    t.rgba = {r, g, b, 255};
    return t;
}

}  // namespace

TextureCache::TextureCache() {
    white_ = upload(texel(255, 255, 255), Kind::Color);
    flatNormal_ = upload(texel(128, 128, 255), Kind::Normal);
}

TextureCache::~TextureCache() {
    for (auto& [key, t] : textures_) glDeleteTextures(1, &t);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &flatNormal_);
}

GLuint TextureCache::get(const std::string& name, Kind kind) {
    if (name.empty()) return kind == Kind::Color ? white_ : flatNormal_;
    // The kind is part of the key, because one file asked for as colour and as a normal map needs
    // two uploads with different formats and mip chains.
    const auto key = std::make_pair(name, kind);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    TextureImage image = readTexture(texturePath(folder_, name));
    // A normal map that cannot be read stays flat rather than checkered: the
    // colour texture already shows the fault, and bumps from magenta would lie.
    if (image.placeholder && kind == Kind::Normal) image = texel(128, 128, 255);
    const GLuint t = upload(image, kind);
    textures_[key] = t;
    return t;
}

GLuint TextureCache::upload(const TextureImage& image, Kind kind) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    const GLint format = kind == Kind::Color ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    const std::vector<TextureImage> chain = mipChain(image, kind == Kind::Color);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (size_t level = 0; level < chain.size(); ++level)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), format, chain[level].width, chain[level].height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, chain[level].rgba.data());
    // Names the last level supplied, so the texture counts as complete even if the chain stops
    // early.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(chain.size()) - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // A placeholder keeps hard texel edges when magnified.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, image.placeholder ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

}  // namespace engine::gl
