#pragma once
// The local ad network's ads as the player sees them, registered with the UI model as an overlay:
// each shown banner and medium rectangle that holds an ad at its anchor (adViewArea), and a
// full-screen ad over the whole screen with its format, its network, a countdown and a close
// button (top right). A press on the close button closes the ad before its time; any other press
// on a full-screen ad clicks it, as does a press on a shown view. Every text is sized to stay
// inside its box.

#include "engine/ui/ui_overlay.h"

#include <string>

namespace engine {

class LocalAdNetwork;
class Runtime;
struct AdUnitState;

class LocalAdOverlay final : public UiOverlay {
public:
    LocalAdOverlay(Runtime& runtime, LocalAdNetwork& network)
        : runtime_(runtime), network_(network) {}

    bool coversScreen() const override;
    void coveredAreas(const UiModel& ui, std::vector<ScreenRect>& out) const override;
    bool press(const UiModel& ui, glm::vec2 point) override;
    void draw(const UiModel& ui, OverlayPainter& painter) override;

    // The close button of a full-screen ad.
    static ScreenRect closeButton(const UiModel& ui);

private:
    static bool onScreen(const AdUnitState& unit);
    void drawView(const UiModel& ui, OverlayPainter& painter, const AdUnitState& unit);
    void drawFullScreen(const UiModel& ui, OverlayPainter& painter, const AdUnitState& ad);

    Runtime& runtime_;
    LocalAdNetwork& network_;
    // When the full-screen ad on screen came up, for its countdown.
    const AdUnitState* shownAd_ = nullptr;
    double shownSince_ = 0.0;
    std::string scratch_;
};

} // namespace engine
