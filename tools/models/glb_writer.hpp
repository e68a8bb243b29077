// Writes a ModelKit's model as a binary glTF 2.0 file (.glb): a mesh with a
// primitive per material, and for a creature its skin and clips (a clip's
// "loop" goes in its extras). Mirrors X on the way out, since glTF is right-handed.
#pragma once

#include <filesystem>
#include <string>

#include "tools/models/model_kit.hpp"

namespace tools {

// False with `error` set when the file cannot be written.
bool writeGlb(const ModelKit& kit, const std::string& name, const std::filesystem::path& file, std::string& error);

}  // namespace tools
