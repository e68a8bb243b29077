/*
 * Hands lines to the shared log in base, adding only their level.
 */
#include "engine/core/debug.hpp"

namespace engine {

void Debug::log(const std::string& line) { base::log(Level::Info, line); }

void Debug::logError(const std::string& line) { base::log(Level::Error, line); }

Debug::Sink Debug::setSink(Sink s) { return base::setSink(std::move(s)); }

}  // namespace engine
