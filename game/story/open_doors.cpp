#include "game/story/open_doors.hpp"
