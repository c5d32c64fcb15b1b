#include "engine/ui/ui_overlay.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Measuring at a moderate size keeps a huge box from making the backend render huge glyphs only
// to measure them.
constexpr int kMeasureSize = 24;

struct Extent {
    float width = 0.0f;
    int lines = 0;
};

Extent extentOf(OverlayPainter& painter, std::string_view text, int size) {
    Extent e;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        e.width = std::max(e.width, painter.textWidth(text.substr(start, end - start), size));
        ++e.lines;
        start = end + 1;
    }
    return e;
}

bool fits(OverlayPainter& painter, std::string_view text, glm::vec2 box, int size) {
    const Extent e = extentOf(painter, text, size);
    return e.width <= box.x && painter.lineHeight(size) * static_cast<float>(e.lines) <= box.y;
}

} // namespace

int fittedTextSize(OverlayPainter& painter, std::string_view text, glm::vec2 box, int largest) {
    const Extent measured = extentOf(painter, text, kMeasureSize);
    // Widths and line heights grow about in proportion to the size; the steps after the estimate
    // take up what the glyphs' rounding adds or takes away.
    float estimate = static_cast<float>(largest);
    if (measured.width > 0.0f) {
        estimate = std::min(estimate, kMeasureSize * box.x / measured.width);
    }
    const float lineHeight = painter.lineHeight(kMeasureSize);
    if (lineHeight > 0.0f) {
        estimate = std::min(estimate, kMeasureSize * box.y /
                                          (lineHeight * static_cast<float>(measured.lines)));
    }
    int size = std::clamp(static_cast<int>(std::floor(estimate)), 1, std::max(1, largest));
    while (size < largest && fits(painter, text, box, size + 1)) {
        ++size;
    }
    while (size > 1 && !fits(painter, text, box, size)) {
        --size;
    }
    return size;
}

} // namespace engine
