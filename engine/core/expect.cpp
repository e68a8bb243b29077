#include "engine/core/expect.hpp"

#include <cstdlib>
#include <string>

#include "base/log.hpp"

namespace engine {

void expectationFailed(const char* what, const char* file, int line) {
    base::log(base::Level::Error, std::string(file) + ":" + std::to_string(line) + ": " + what);
    // The sink may be a test's or a file's; the reason must also reach whoever watches the crash.
    base::writeToStandardError(base::Level::Error, what);
    std::abort();
}

}  // namespace engine
