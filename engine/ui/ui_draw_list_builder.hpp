// Turns the UI the event system draws (its canvases' graphics, bottom to top)
// into a UiDrawList: where each image and label lands on the screen, with
// what colour, picture, fill and text.
#pragma once

#include "engine/render/ui_draw_list.hpp"

namespace engine {

class EventSystem;

// Replaces what `out` held, keeping its storage for the next frame.
void buildUiDrawList(const EventSystem& events, UiDrawList& out);
UiDrawList buildUiDrawList(const EventSystem& events);

}  // namespace engine
