#include "game/story/rolling_open_door.hpp"
