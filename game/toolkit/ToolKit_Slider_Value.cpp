/*
 * Links a slider to the stored music or sound value and to a text label. Start-up copies from the
 * store to the slider, and the change handler copies from the slider to the store and the label.
 * The flags are tested separately, so a slider with neither set only updates its label.
 */
#include "game/toolkit/ToolKit_Slider_Value.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/common/StoredKeys.h"

#include <array>
#include <charconv>

namespace game {

std::string sliderLabel(float value) {
    std::array<char, 32> text{};
    // to_chars writes no terminating zero, so the string is built from the start and end pointers.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return {text.data(), result.ptr};
}

void ToolKit_Slider_Value::onStart() {
    engine::SettingsStore& store = runtime().store();
    if (isMusic) {
        // Raising the event here would, with both flags set, store the music value under the sound
        // key before that key is read below.
        toolKit_Slider_Value_Slider->setValueWithoutEvent(keys::Music.read(store));
    }
    if (isSound) {
        toolKit_Slider_Value_Slider->setValueWithoutEvent(keys::Sound.read(store));
    }
}

void ToolKit_Slider_Value::ToolKit_Slider_Value_Change_Value() {
    const float value = toolKit_Slider_Value_Slider->value();
    engine::SettingsStore& store = runtime().store();
    if (isMusic) {
        keys::Music.write(store, value);
    }
    if (isSound) {
        keys::Sound.write(store, value);
    }
    toolKit_Slider_Value_Text->setText(sliderLabel(value));
}

void ToolKit_Slider_Value::describe(engine::KindRegistry& registry) {
    registry.add<ToolKit_Slider_Value>("ToolKit_Slider_Value")
        .field("isMusic", &ToolKit_Slider_Value::isMusic)
        .field("isSound", &ToolKit_Slider_Value::isSound)
        .field("toolKit_Slider_Value_Slider", &ToolKit_Slider_Value::toolKit_Slider_Value_Slider)
        .field("toolKit_Slider_Value_Text", &ToolKit_Slider_Value::toolKit_Slider_Value_Text)
        .op("ToolKit_Slider_Value_Change_Value",
            &ToolKit_Slider_Value::ToolKit_Slider_Value_Change_Value);
}

} // namespace game
