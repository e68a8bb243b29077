#include "game/story/govno_item.hpp"
