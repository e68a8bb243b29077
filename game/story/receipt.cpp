#include "game/story/receipt.hpp"
