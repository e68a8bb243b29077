#include "game/story/another_world_door.hpp"
