// Saves what the current GL context's default framebuffer holds as a PNG.
#pragma once

#include <filesystem>
#include <string>

namespace engine::gl {

// Reads the framebuffer (`width`×`height`) before it is presented; false with
// `error` set when the file cannot be written.
bool writeFramebufferPng(const std::filesystem::path& file, int width, int height, std::string& error);

}  // namespace engine::gl
