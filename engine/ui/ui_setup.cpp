/*
 * Ties the UI to the engine in two separate steps. registerUiKinds gives the registry the names of
 * the components' fields, properties and operations; the install functions build the model for one
 * runtime. installHeadlessUi only prepares a HeadlessUi from the options and passes it to
 * installUi, so both ways end in the same model and the same sprite rule.
 */
#include "engine/ui/ui_setup.h"

#include "engine/scene/kinds.h"
#include "engine/setup.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/headless_ui.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

// Sprite names come from scene files; keep them plain names, as template names are.
bool isPlainName(std::string_view name) {
    // The empty test has to come first, since front() on an empty view is undefined. "hero" and
    // "hero.big" pass; ".hero" and "ui/hero" do not.
    return !name.empty() && name.front() != '.' &&
           name.find_first_of("/\\") == std::string_view::npos;
}

} // namespace

void registerUiKinds(KindRegistry& registry) {
    registry.add<Canvas>("Canvas")
        .field("mode", &Canvas::mode, {"Screen", "World"})
        .field("camera", &Canvas::camera)
        .field("sortOrder", &Canvas::sortOrder);
    registry.add<UiRect>("UiRect")
        .field("minAnchor", &UiRect::minAnchor)
        .field("maxAnchor", &UiRect::maxAnchor)
        .field("pivot", &UiRect::pivot)
        .field("position", &UiRect::position)
        .field("size", &UiRect::size);
    registry.add<Text>("Text")
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("colour", &Text::colour)
        .field("alignment", &Text::alignment,
               {"TopLeft", "Top", "TopRight", "Left", "Centre", "Right", "BottomLeft", "Bottom",
                "BottomRight"})
        .op("setText", &Text::setText);
    // fillAmount is bound to the data member fillAmount_ itself, so access through the field does
    // not pass through setFillAmount, which is offered as an operation beside it. The Slider's
    // value and setValue are paired in the same way.
    registry.add<UiImage>("UiImage")
        .field("sprite", &UiImage::sprite)
        .field("colour", &UiImage::colour)
        .field("fillMethod", &UiImage::fillMethod, {"None", "Horizontal", "Vertical", "Radial"})
        .field("fillOrigin", &UiImage::fillOrigin, {"Left", "Right", "Bottom", "Top"})
        .field("fillAmount", &UiImage::fillAmount_)
        .field("fillStartAngle", &UiImage::fillStartAngle)
        .field("fillClockwise", &UiImage::fillClockwise)
        .field("blocksPointer", &UiImage::blocksPointer)
        .op("setFillAmount", &UiImage::setFillAmount);
    registry.add<Slider>("Slider")
        .field("value", &Slider::value_)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("setValue", &Slider::setValue);
    // The pressed state comes from a call on the button and has no member pointer here, so it is
    // registered as a property instead of a field.
    registry.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .field("onClick", &Button::onClick)
        .property("pressed", [](const Button& b) { return b.pressed(); });
}

void installUi(Runtime& runtime, std::unique_ptr<UiBackend> backend) {
    runtime.addModel(std::make_unique<UiModel>(runtime, std::move(backend)));
    // The return type is written out because the conditional gives a unique_ptr to Sprite, which
    // must convert to one to Asset. A refused name yields null; an accepted one yields a new
    // default Sprite that is not told its name.
    runtime.assets().addKind("sprite", [](std::string_view name) -> std::unique_ptr<Asset> {
        return isPlainName(name) ? std::make_unique<Sprite>() : nullptr;
    });
}

void installHeadlessUi(Runtime& runtime, const HeadlessOptions& options) {
    const ScreenRect safe{static_cast<float>(options.safeX), static_cast<float>(options.safeY),
                          static_cast<float>(options.safeWidth),
                          static_cast<float>(options.safeHeight)};
    installUi(runtime, std::make_unique<HeadlessUi>(
                           glm::ivec2(options.screenWidth, options.screenHeight), safe));
}

} // namespace engine
