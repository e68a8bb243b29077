#include "game/story/another_world_trigger.hpp"
