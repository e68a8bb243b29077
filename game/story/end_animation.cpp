#include "game/story/end_animation.hpp"
