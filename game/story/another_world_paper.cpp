#include "game/story/another_world_paper.hpp"
