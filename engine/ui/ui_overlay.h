#pragma once
// What another layer shows over the screen canvases (the ad network's banners, medium rectangle
// and full-screen ads), registered with the UI model. The UI model then answers for it: whether
// the pointer is taken, which rectangles are covered, and which press belongs to it; the window
// draws it through a painter. So input and the window's drawing know only the UI, and the layer
// that made the overlay knows nothing of windows.

#include "engine/core/types.h"
#include "engine/ui/screen_rect.h"
#include "engine/ui/text.h"

#include <glm/glm.hpp>
#include <string_view>
#include <vector>

namespace engine {

class UiModel;

// The drawing a backend offers an overlay, in screen pixels from the lower-left corner.
class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    virtual void rect(const ScreenRect& r, Colour c) = 0;
    // Lines break at newlines and, where wider than `r`, at spaces.
    virtual void text(std::string_view text, const ScreenRect& r, int size, Colour c,
                      TextAlignment alignment) = 0;
    // The width of one line at `size` pixels; 0 when the backend draws no text.
    virtual float textWidth(std::string_view line, int size) = 0;
    virtual float lineHeight(int size) = 0;
};

class UiOverlay {
public:
    virtual ~UiOverlay() = default;
    // Whether it covers the whole screen now: then every press is its own, and the pointer is
    // taken from the UI and the world.
    virtual bool coversScreen() const = 0;
    // Appends the rectangles it covers now, short of the whole screen, on `ui`'s screen.
    virtual void coveredAreas(const UiModel& ui, std::vector<ScreenRect>& out) const = 0;
    // A press at `point`: true when the overlay takes it, and the game must not see it.
    virtual bool press(const UiModel& ui, glm::vec2 point) = 0;
    virtual void draw(const UiModel& ui, OverlayPainter& painter) = 0;
};

// The largest size up to `largest` at which `text` (its lines broken at newlines only) fits
// inside `box` both ways, measured by `painter`; at least 1.
int fittedTextSize(OverlayPainter& painter, std::string_view text, glm::vec2 box, int largest);

} // namespace engine
