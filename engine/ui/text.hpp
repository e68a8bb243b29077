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

    void setText(std::string value) { text = std::move(value); }
};

}  // namespace engine
