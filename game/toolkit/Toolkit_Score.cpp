/*
 * Keeps a score total that lives in the settings store and is mirrored in members and a label.
 * Creation publishes the component through the run's globals, and start loads the saved total.
 * Adding and subtracting both go through change(), which limits, stores, reads back and redraws.
 * Start must run before either is used, or a sum based on 0 would replace the saved total.
 */
#include "game/toolkit/Toolkit_Score.h"

#include "engine/core/log.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/common/StoredKeys.h"

#include <limits>
#include <string>

namespace game {

namespace {

// The struct serves as the key into the run's globals, and `type` names what is held there. The
// unnamed namespace keeps the key to this file, so other code goes through Instance().
struct PublishedScore {
    using type = engine::Ref<Toolkit_Score>;
};

} // namespace

engine::Ref<Toolkit_Score>& Toolkit_Score::Instance(engine::Runtime& runtime) {
    return runtime.globals().get<PublishedScore>();
}

void Toolkit_Score::onCreate() {
    Instance(runtime()) = engine::refTo(*this);
}

void Toolkit_Score::onStart() {
    toolKit_Total_Score = keys::TotalScore.read(runtime().store());
    show();
}

void Toolkit_Score::Toolkit_Score_Add_Score(int Score) {
    // Widening the total first makes the sum 64-bit: 2147483647 + 1 gives 2147483648, which
    // change() then limits to 2147483647.
    change(std::int64_t{toolKit_Total_Score} + Score);
}

void Toolkit_Score::Toolkit_Score_Sub_Score(int Score) {
    change(std::int64_t{toolKit_Total_Score} - Score);
}

// Works in 64 bits, where the sum of two 32-bit values cannot overflow, then holds the result
// within the stored integer's range.
void Toolkit_Score::change(std::int64_t total) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (total < kMin || total > kMax) {
        total = total < kMin ? kMin : kMax;
        log().warning(runtime().describe(*this) + ": the score total stays at its limit, " +
                      std::to_string(total));
    }
    currentScore = static_cast<std::int32_t>(total);
    keys::TotalScore.write(runtime().store(), currentScore);
    toolKit_Total_Score = keys::TotalScore.read(runtime().store());
    show();
}

void Toolkit_Score::show() {
    if (toolKit_Score_Text) {
        toolKit_Score_Text->setText(std::to_string(toolKit_Total_Score));
    }
}

void Toolkit_Score::describe(engine::KindRegistry& registry) {
    registry.add<Toolkit_Score>("Toolkit_Score")
        .field("toolKit_Score_Text", &Toolkit_Score::toolKit_Score_Text)
        .property("toolKit_Total_Score",
                  [](const Toolkit_Score& s) { return s.toolKit_Total_Score; })
        .property("currentScore", [](const Toolkit_Score& s) { return s.currentScore; })
        .op("Toolkit_Score_Add_Score", &Toolkit_Score::Toolkit_Score_Add_Score)
        .op("Toolkit_Score_Sub_Score", &Toolkit_Score::Toolkit_Score_Sub_Score);
}

} // namespace game
