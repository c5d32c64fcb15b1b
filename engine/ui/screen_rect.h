#pragma once
// An axis-aligned rectangle of the UI: x and y of its lower-left corner, width and height. Screen
// rectangles are in pixels with the origin at the screen's lower-left corner and y going up, the
// way the platform reports the safe area.

#include <glm/glm.hpp>

namespace engine {

struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open, so a point on the edge shared by two neighbours belongs to one of them.
    bool contains(glm::vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

} // namespace engine
