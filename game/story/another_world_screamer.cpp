#include "game/story/another_world_screamer.hpp"
