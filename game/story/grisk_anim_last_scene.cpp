#include "game/story/grisk_anim_last_scene.hpp"
