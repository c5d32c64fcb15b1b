/*
 * Counts a level's time down frame by frame, redraws the display only when the whole second
 * changes, and raises an event at zero. Once stopped, by an outcome or by running out, it never
 * restarts.
 */
#include "game/level/LevelTimer.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"
#include "game/level/GameplayScript_Handler.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace game {

void LevelTimer::describe(engine::KindRegistry& registry) {
    using L = LevelTimer;
    registry.add<L>("LevelTimer")
        .field("seconds", &L::seconds)
        .field("text", &L::text)
        .field("timeUp", &L::timeUp)
        .property("remaining", [](const L& t) { return t.remaining(); });
}

void LevelTimer::onStart() {
    remaining_ = seconds;
    if (!text) {
        runtime().log().warning(runtime().describe(*this) +
                                ": text: not set; the countdown runs without a display");
    }
    show();
}

void LevelTimer::onUpdate() {
    if (stopped_) {
        return;
    }
    const GameplayScript_Handler* controller = GameplayScript_Handler::gsh(runtime());
    // Checked before time is subtracted, so an outcome that has already begun wins over a
    // countdown about to end in this frame.
    if (controller != nullptr && controller->outcomeStarted()) {
        stopped_ = true;
        return;
    }
    remaining_ -= runtime().clock().deltaTime();
    if (remaining_ > 0.0f) {
        show();
        return;
    }
    remaining_ = 0.0f;
    // Set before the event is raised, so later updates return early and cannot raise it again.
    stopped_ = true;
    show();
    timeUp.raise();
}

void LevelTimer::show() {
    // With 59.2 seconds left this gives 60, drawn as "1:00"; "0:00" appears only at zero.
    const int whole = static_cast<int>(std::ceil(remaining_));
    if (whole == shown_ || !text) {
        return;
    }
    shown_ = whole;
    // Fits the string's own buffer, so a change of the second allocates nothing.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d:%02d", whole / 60, whole % 60);
    text->setText(digits);
}

} // namespace game
