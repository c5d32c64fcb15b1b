/*
 * Works out which part of an image its fill leaves visible and whether a point lies on that part.
 * The amount is clamped on creation, on each set and on each read, so the geometry can count on
 * 0..1. Linear fills reduce to a smaller rectangle, while a radial fill is tested by angle within
 * the full one. An origin that does not suit the method is reported at creation but left
 * unchanged.
 */
#include "engine/ui/ui_image.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float clampFill(float amount) {
    return std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

// An origin of the other axis counts as the near side: Horizontal with Top fills from Left, which
// is what the warning in onCreate announces.
bool fromFarSide(FillMethod method, FillOrigin origin) {
    return method == FillMethod::Horizontal ? origin == FillOrigin::Right
                                            : origin == FillOrigin::Top;
}

bool originFits(FillMethod method, FillOrigin origin) {
    if (method == FillMethod::Horizontal) {
        return origin == FillOrigin::Left || origin == FillOrigin::Right;
    }
    if (method == FillMethod::Vertical) {
        return origin == FillOrigin::Bottom || origin == FillOrigin::Top;
    }
    return true;
}

// Degrees from straight up, clockwise, in [0, 360).
float clockwiseAngle(glm::vec2 fromCentre) {
    // Passing x first makes up 0 and right 90; a point to the left gives -90, which becomes 270.
    const float degrees = glm::degrees(std::atan2(fromCentre.x, fromCentre.y));
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

} // namespace

float UiImage::fillAmount() const {
    return clampFill(fillAmount_);
}

void UiImage::setFillAmount(float amount) {
    fillAmount_ = clampFill(amount);
}

void UiImage::onCreate() {
    fillAmount_ = clampFill(fillAmount_);
    if (!originFits(fillMethod, fillOrigin)) {
        log().warning(
            runtime().describe(*this) + ": fillOrigin: a " +
            (fillMethod == FillMethod::Horizontal ? "horizontal fill starts Left or Right"
                                                  : "vertical fill starts Bottom or Top") +
            "; it fills from " + (fillMethod == FillMethod::Horizontal ? "Left" : "Bottom"));
    }
}

ScreenRect UiImage::filledArea() const {
    ScreenRect r = area();
    const float amount = fillAmount();
    const bool far = fromFarSide(fillMethod, fillOrigin);
    if (fillMethod == FillMethod::Horizontal) {
        const float shown = r.width * amount;
        // For a width of 200 filled to 0.25 from the Right, shown is 50 and x moves by 150, so the
        // strip ends at the right edge.
        r.x += far ? r.width - shown : 0.0f;
        r.width = shown;
    } else if (fillMethod == FillMethod::Vertical) {
        const float shown = r.height * amount;
        r.y += far ? r.height - shown : 0.0f;
        r.height = shown;
    }
    return r;
}

bool UiImage::shows(glm::vec2 point) const {
    if (fillMethod != FillMethod::Radial) {
        return filledArea().contains(point);
    }
    const ScreenRect r = area();
    const float amount = fillAmount();
    if (!r.contains(point) || amount <= 0.0f) {
        return false;
    }
    // A full turn is settled here, because a tiny negative sweep plus 360 can round to 360 and
    // fail the strict comparison below.
    if (amount >= 1.0f) {
        return true;
    }
    const float angle = clockwiseAngle(point - r.centre());
    float swept = fillClockwise ? angle - fillStartAngle : fillStartAngle - angle;
    swept = std::fmod(swept, 360.0f);
    // fmod keeps the sign of its first operand. From a start of 90 turning anticlockwise, a point
    // at 135 gives -45, then 315, outside the 90 degrees of a quarter fill; clockwise it gives 45
    // and is shown.
    if (swept < 0.0f) {
        swept += 360.0f;
    }
    return swept < amount * 360.0f;
}

void UiImage::describe(KindRegistry& registry) {
    registry.add<UiImage>("UiImage")
        .field("sprite", &UiImage::sprite)
        .field("colour", &UiImage::colour)
        .field("fillMethod", &UiImage::fillMethod, {"None", "Horizontal", "Vertical", "Radial"})
        .field("fillOrigin", &UiImage::fillOrigin, {"Left", "Right", "Bottom", "Top"})
        .field("fillAmount", &UiImage::fillAmount_)
        .field("fillStartAngle", &UiImage::fillStartAngle)
        .field("fillClockwise", &UiImage::fillClockwise)
        .field("blocksPointer", &UiImage::blocksPointer)
        .field("cornerRadius", &UiImage::cornerRadius)
        .field("border", &UiImage::border)
        .field("borderColour", &UiImage::borderColour)
        .op("setFillAmount", &UiImage::setFillAmount);
}

} // namespace engine
