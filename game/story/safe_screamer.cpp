#include "game/story/safe_screamer.hpp"
