// The outcome of making something on the GPU that can fail: an error when it
// could not be made, and a warning for a part that is left out.
#pragma once

#include <string>

namespace engine::gl {

struct [[nodiscard]] GlResult {
    std::string error;    // empty: made
    std::string warning;  // made, but with something missing

    bool ok() const { return error.empty(); }
    static GlResult failed(std::string why) { return {std::move(why), {}}; }
};

}  // namespace engine::gl
