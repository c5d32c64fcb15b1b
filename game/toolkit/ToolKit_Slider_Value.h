#pragma once
// A template volume slider for the music or the sound value, with a label. At its start the
// slider shows the stored value (music first, then sound, so a slider with both flags shows the
// sound) without raising its change and without writing the label; each change stores the value
// under the flagged keys and writes it on the label in the shortest form that reads back the
// same, with a point whatever the locale ("0.25"). The values change no volume.

#include "engine/scene/component.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <string>

namespace game {

class ToolKit_Slider_Value : public engine::Component {
public:
    bool isMusic = false;
    bool isSound = false;
    engine::Ref<engine::Slider> toolKit_Slider_Value_Slider;
    engine::Ref<engine::Text> toolKit_Slider_Value_Text;

    void onStart() override;

    // Bound to the slider's value-changed event.
    void ToolKit_Slider_Value_Change_Value();

    static void describe(engine::KindRegistry& registry);
};

// "0.25", "1", "0": the shortest text that reads back as `value`.
std::string sliderLabel(float value);

} // namespace game
