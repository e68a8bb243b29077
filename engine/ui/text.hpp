// A text label: UTF-8 text drawn in the element's rectangle.
#pragma once

#include <string>
#include <utility>

#include "engine/ui/graphic.hpp"

namespace engine {

class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight,
    };

    std::string text;
    int fontSize = 14;  // canvas units
    Alignment alignment = Alignment::UpperLeft;
    // Drawn on one line, and smaller where the player's text size would take
    // it past its rectangle: for labels laid out beside others.
    bool fitToRect = false;

    void setText(std::string value) { text = std::move(value); }
};

}  // namespace engine
