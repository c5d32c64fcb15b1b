#pragma once
// The template screens' running score total, kept under "TotalScore" and published as the run's
// Instance when created. It reads the total once at its start; add and subtract work from the
// total it last read or stored, store the result at once and read it back. At the limits of a
// 32-bit integer the total stays at the limit, with one line. A label, when given, shows the
// total at the start and after each change.

#include "engine/scene/component.h"
#include "engine/ui/text.h"

#include <cstdint>

namespace game {

class Toolkit_Score : public engine::Component {
public:
    // The published score, or empty; a later one replaces it.
    static engine::Ref<Toolkit_Score>& Instance(engine::Runtime& runtime);

    std::int32_t toolKit_Total_Score = 0;
    std::int32_t currentScore = 0;
    // Where the total is shown; none is fine.
    engine::Ref<engine::Text> toolKit_Score_Text;

    void onCreate() override;
    void onStart() override;

    // Bound to controls; a negative amount added subtracts.
    void Toolkit_Score_Add_Score(int Score);
    void Toolkit_Score_Sub_Score(int Score);

    static void describe(engine::KindRegistry& registry);

private:
    void change(std::int64_t total);
    void show();
};

} // namespace game
