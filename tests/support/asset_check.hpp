// What a player would meet as a stand-in for a missing asset: the lines the
// game writes when it draws a checker, a box or a plain shape, plays silence
// or leaves text out, and every texture a scene's renderers name (the hidden
// ones too) that the build's content folder cannot give.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture_image.hpp"
#include "scenes/game_content.hpp"
#include "tests/support/log_capture.hpp"

namespace testing_support {

// The log lines of `log` that report a stand-in.
inline std::vector<std::string> standInLines(const LogCapture& log) {
    static const char* const kMarks[] = {
        "drawn as a placeholder",  // a texture
        "a box stands in",         // a model
        "drawn as a plain",        // a sprite, a UI picture
        "no sound named",          // a sound
        "text is left out",        // the font
    };
    std::vector<std::string> out;
    for (const std::string& line : log.lines)
        for (const char* mark : kMarks)
            if (line.find(mark) != std::string::npos) {
                out.push_back(line);
                break;
            }
    return out;
}

// Reads each texture once, as the renderer would, and remembers the names that fail.
class TextureNames {
public:
    // The textures the scene's renderers would draw with that cannot be read,
    // each with the object that asks for it.
    std::set<std::string> missingIn(const engine::Scene& scene) {
        std::set<std::string> out;
        for (const engine::Renderer* r : scene.findObjectsOfType<engine::Renderer>(true))
            for (const auto& m : r->materials) {
                if (!m) continue;
                for (const std::string* name : {&m->mainTexture, &m->normalMap})
                    if (!name->empty() && !readable(*name)) out.insert(*name + " (" + r->gameObject().path() + ")");
            }
        return out;
    }
    // Whether `name` resolves to a usable picture in the build's textures.
    bool readable(const std::string& name) {
        auto [it, fresh] = known_.try_emplace(name, false);
        if (fresh) {
            LogCapture quiet;  // the reader's own line is not this check's finding
            it->second = !engine::readTexture(engine::texturePath("textures", name))
                               .placeholder;
        }
        return it->second;
    }

private:
    std::map<std::string, bool> known_;
};

}  // namespace testing_support
