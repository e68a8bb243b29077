#include "game/story/govno.hpp"
