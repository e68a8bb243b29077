/*
 * Reads the default framebuffer back into memory, turns its rows over, makes each pixel opaque and
 * passes the result to stb's PNG writer. The call leaves framebuffer 0 bound and the pack
 * alignment at 1.
 */
#include "engine/render/gl/gl_screenshot.hpp"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <vector>

namespace engine::gl {

bool writeFramebufferPng(const std::filesystem::path& file, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) return error = "nothing to save: the window has no size", false;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Rows are packed without gaps to match `row`; an alignment of 8 would pad odd widths and
    // overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; the file's at the top.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    // Alpha left behind by blending would show as see-through patches in the saved picture.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(file.string().c_str(), width, height, 4, flipped.data(), static_cast<int>(row)))
        return error = "cannot write " + file.string(), false;
    return true;
}

}  // namespace engine::gl
