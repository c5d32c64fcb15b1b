#pragma once
// The sky of a scene: a day or a night sky behind everything a camera that clears to its colour
// draws, the ambient light that goes with it, and distance fog in fogColour (the sky's horizon
// colour while its alpha is 0, the default), from fogStart to fogEnd world units from the camera
// (no fog when fogEnd is not beyond fogStart). The first enabled sky of the active objects is the
// one drawn; without one, cameras clear to their own colour and nothing is fogged.

#include "engine/core/types.h"
#include "engine/scene/component.h"

#include <vector>

namespace engine {

class KindRegistry;

enum class SkyMode { Day, Night };

struct SkyColours {
    Colour zenith;
    Colour horizon;
    Colour ground;
    // Light that reaches every surface, whatever it faces.
    Colour ambient;
};

class Sky : public Component {
public:
    SkyMode mode = SkyMode::Day;
    float fogStart = 80.0f;
    float fogEnd = 400.0f;
    Colour fogColour{0.0f, 0.0f, 0.0f, 0.0f};

    static void describe(KindRegistry& registry);

    SkyColours colours() const { return coloursOf(mode); }
    bool hasFog() const { return fogEnd > fogStart; }
    Colour fogColourDrawn() const { return fogColour.a > 0.0f ? fogColour : colours().horizon; }
    static SkyColours coloursOf(SkyMode mode);

    void onEnable() override;
    void onDisable() override;
};

// The sky drawn this frame, or null.
const Sky* sceneSky(Runtime& runtime);

} // namespace engine
