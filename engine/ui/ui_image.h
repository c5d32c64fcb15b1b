#pragma once
// An image of the UI: a sprite (or plain colour without one) drawn in its object's UI rectangle,
// of which a fill shows a part. The fill amount is held within 0..1 (a value outside is clamped,
// NaN is 0), so a bar can be filled by repeated additions and stops full. Fills:
//
//   None        the whole image, whatever the amount
//   Horizontal  a strip from the Left (or Right) side, `fillAmount` of the width
//   Vertical    a strip from the Bottom (or Top) side, `fillAmount` of the height
//   Radial      a sector round the centre, from `fillStartAngle` (degrees clockwise from straight
//               up), turning clockwise or not, `fillAmount` of a full turn

#include "engine/core/types.h"
#include "engine/scene/field_types.h"
#include "engine/ui/pointer_target.h"
#include "engine/ui/sprite.h"

namespace engine {

class KindRegistry;

enum class FillMethod { None, Horizontal, Vertical, Radial };
enum class FillOrigin { Left, Right, Bottom, Top };

class UiImage : public PointerTarget {
public:
    AssetRef<Sprite> sprite;
    Colour colour;
    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Left;
    float fillStartAngle = 0.0f;
    bool fillClockwise = true;
    // Whether the image stops presses (a panel over buttons); a bare picture may let them by.
    bool blocksPointer = true;
    // A button's style, in pixels of the canvas: corners rounded to this radius, and a frame of
    // `border` pixels in `borderColour` round the face. Drawn for an image without a fill.
    float cornerRadius = 0.0f;
    float border = 0.0f;
    Colour borderColour{0.0f, 0.0f, 0.0f, 1.0f};

    float fillAmount() const;
    void setFillAmount(float amount);

    // The part of the rectangle a linear fill shows; the whole rectangle for the other fills.
    ScreenRect filledArea() const;
    // Whether the shown part of the image covers `point` (in the rectangle's space).
    bool shows(glm::vec2 point) const;

    bool takesPointer() const override { return blocksPointer; }
    bool handlesPointer() const override { return false; }
    void onCreate() override;

    static void describe(KindRegistry& registry);

private:
    float fillAmount_ = 1.0f;
};

} // namespace engine
