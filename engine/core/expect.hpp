// A caller's mistake that would otherwise show up far from the call (a
// component added to a destroyed object, another engine's object, a stage
// run inside itself) stops the program here, with what was wrong. Kept in
// release builds: each check is a comparison or two.
#pragma once

namespace engine {

// Writes "<file>:<line>: <what>" as an error line and aborts.
[[noreturn]] void expectationFailed(const char* what, const char* file, int line);

}  // namespace engine

#define GRISK_EXPECT(condition, what) \
    ((condition) ? static_cast<void>(0) : ::engine::expectationFailed((what), __FILE__, __LINE__))
