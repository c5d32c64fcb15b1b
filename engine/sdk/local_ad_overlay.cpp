#include "engine/sdk/local_ad_overlay.h"

#include "engine/scene/runtime.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/ui/ui_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

const char* fullScreenTitle(AdFormat format) {
    switch (format) {
    case AdFormat::Rewarded:
        return "Rewarded video";
    case AdFormat::AppOpen:
        return "App-open ad";
    default:
        return "Interstitial ad";
    }
}

// `r` less `margin` on every side.
ScreenRect inset(const ScreenRect& r, float margin) {
    // The size stops at zero, so a box thinner than both margins does not turn negative: a width
    // of 3 with a margin of 2 gives 0, not -1.
    return {r.x + margin, r.y + margin, std::max(0.0f, r.width - 2 * margin),
            std::max(0.0f, r.height - 2 * margin)};
}

// Centred in `r` at `largest` pixels, or smaller where that would not fit.
void fittedText(OverlayPainter& painter, std::string_view text, const ScreenRect& r, int largest,
                Colour c) {
    const int size = fittedTextSize(painter, text, r.size(), largest);
    painter.text(text, r, size, c, TextAlignment::Centre);
}

} // namespace

// A view that is hidden or has no ad yet covers no area, is not drawn and takes no press.
bool LocalAdOverlay::onScreen(const AdUnitState& unit) {
    return !isFullScreen(unit.format) && unit.created && unit.visible && unit.hasAd;
}

bool LocalAdOverlay::coversScreen() const {
    return network_.showingAd() != nullptr;
}

void LocalAdOverlay::coveredAreas(const UiModel& ui, std::vector<ScreenRect>& out) const {
    for (const AdUnitState& unit : network_.units()) {
        if (onScreen(unit)) {
            out.push_back(adViewArea(unit.format, unit.position, ui.screenArea(), ui.safeArea()));
        }
    }
}

ScreenRect LocalAdOverlay::closeButton(const UiModel& ui) {
    const auto w = static_cast<float>(ui.screenWidth());
    const auto h = static_cast<float>(ui.screenHeight());
    // At least 48 pixels, and 8% of the shorter edge once that edge passes 600. On 1080 x 1920 the
    // side is 86.4 and the corner lies at (977.6, 1817.6), near the top because y grows upwards.
    const float side = std::max(48.0f, std::min(w, h) * 0.08f);
    return {w - side - 16.0f, h - side - 16.0f, side, side};
}

bool LocalAdOverlay::press(const UiModel& ui, glm::vec2 point) {
    // While a full-screen ad is up, this branch returns true wherever the press lands, so views
    // beneath it get no clicks. The close button is tested first, since a press there must not
    // count as a click.
    if (const AdUnitState* shown = network_.showingAd()) {
        if (closeButton(ui).contains(point)) {
            network_.closeFullScreenAd();
        } else {
            network_.click(shown->adUnitId);
        }
        return true;
    }
    for (const AdUnitState& unit : network_.units()) {
        if (onScreen(unit) && adViewArea(unit.format, unit.position, ui.screenArea(), ui.safeArea())
                                  .contains(point)) {
            network_.click(unit.adUnitId);
            return true;
        }
    }
    return false;
}

void LocalAdOverlay::draw(const UiModel& ui, OverlayPainter& painter) {
    for (const AdUnitState& unit : network_.units()) {
        if (onScreen(unit)) {
            drawView(ui, painter, unit);
        }
    }
    const AdUnitState* shown = network_.showingAd();
    // A new ad is noticed by its unit's address, and its clock starts at the first draw that sees
    // it. A draw with no ad up stores null, so the same unit coming up later counts as new.
    if (shown != shownAd_) {
        shownAd_ = shown;
        shownSince_ = runtime_.clock().realTime();
    }
    if (shown != nullptr) {
        drawFullScreen(ui, painter, *shown);
    }
}

void LocalAdOverlay::drawView(const UiModel& ui, OverlayPainter& painter, const AdUnitState& unit) {
    const ScreenRect r = adViewArea(unit.format, unit.position, ui.screenArea(), ui.safeArea());
    // The unit's colour shows as a 2-pixel frame around the face; a fully transparent one is
    // replaced by dark grey.
    painter.rect(r, unit.color.a > 0.0f ? unit.color : Colour{0.1f, 0.1f, 0.1f, 1.0f});
    const ScreenRect face = inset(r, 2.0f);
    painter.rect(face, {0.95f, 0.95f, 0.92f, 1.0f});
    // Reusing the member string keeps its capacity, so most frames need no new allocation.
    scratch_.assign("Ad · ").append(unit.network);
    fittedText(painter, scratch_, inset(face, face.height * 0.1f),
               static_cast<int>(r.height * 0.3f), {0.2f, 0.2f, 0.2f, 1});
}

void LocalAdOverlay::drawFullScreen(const UiModel& ui, OverlayPainter& painter,
                                    const AdUnitState& ad) {
    const auto w = static_cast<float>(ui.screenWidth());
    const auto h = static_cast<float>(ui.screenHeight());
    painter.rect({0, 0, w, h}, {0.05f, 0.06f, 0.09f, 0.96f});
    const int title = std::max(18, ui.screenHeight() / 14);
    const float margin = w * 0.05f;
    fittedText(painter, fullScreenTitle(ad.format), {margin, h * 0.55f, w - 2 * margin, h * 0.2f},
               title, {1, 1, 1, 1});
    scratch_.assign("from ").append(ad.network);
    fittedText(painter, scratch_, {margin, h * 0.42f, w - 2 * margin, h * 0.12f}, title / 2,
               {0.8f, 0.8f, 0.8f, 1});
    // Held at zero for frames drawn after the time is up but before the network has closed the ad.
    // Rounding up keeps a started second on show: 5 seconds less 1.3 leaves 3.7 and reads "closes
    // in 4 s".
    const double left = std::max(0.0, network_.settings().displaySeconds -
                                          (runtime_.clock().realTime() - shownSince_));
    char countdown[48];
    std::snprintf(countdown, sizeof countdown, "closes in %.0f s", std::ceil(left));
    fittedText(painter, countdown, {margin, h * 0.3f, w - 2 * margin, h * 0.1f}, title / 2,
               {0.95f, 0.75f, 0.2f, 1});
    // Painted after the backdrop and texts, so that it lies on top of them, in the rectangle that
    // press tests.
    const ScreenRect close = closeButton(ui);
    painter.rect(close, {0.85f, 0.85f, 0.85f, 1.0f});
    fittedText(painter, "X", close, static_cast<int>(close.height * 0.6f), {0.1f, 0.1f, 0.1f, 1});
}

} // namespace engine
