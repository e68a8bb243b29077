// What the UI shows in one frame, as plain data for a renderer that knows no
// UI classes: coloured or pictured shapes and runs of text, in screen pixels
// (origin top-left, y down), in the order they are drawn (later on top).
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

struct UiDrawList {
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    // Text placement inside its rectangle: rows top to bottom, columns left to right.
    enum class Alignment {
        UpperLeft, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight,
    };
    // A screen position and where it samples the picture (0..1 across the rectangle).
    struct Vertex {
        float x, y, u, v;
    };

    // An image: the triangles vertices[firstVertex, +vertexCount) cover the part
    // of `rect` it shows (all of it, or what its fill leaves).
    struct Quad {
        Rect rect;
        Vec4 color;               // alpha already multiplied by the canvas groups
        std::string pictureFile;  // the sprite's file; empty: a plain coloured shape
        int pictureWidth = 0, pictureHeight = 0;
        size_t firstVertex = 0, vertexCount = 0;
        Rect clip;                // nothing outside it is drawn
    };
    struct TextRun {
        Rect rect;
        Vec4 color;
        std::string text;  // UTF-8
        float pixelSize = 0;
        Alignment alignment = Alignment::UpperLeft;
        Rect clip;
        bool fit = false;  // one line, drawn smaller where it would not fit the rectangle
    };
    using Item = std::variant<Quad, TextRun>;

    std::vector<Item> items;
    std::vector<Vertex> vertices;

    void clear() {
        items.clear();
        vertices.clear();
    }
};

}  // namespace engine
