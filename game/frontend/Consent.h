#pragma once
// The player's privacy consent, as the settings store keeps it.

#include "engine/scene/runtime.h"
#include "engine/store/settings_store.h"

namespace game {

// "PrivacyPolicy": 1 once the player has accepted.
inline constexpr const char* kPrivacyPolicyKey = "PrivacyPolicy";

inline bool consentGiven(engine::Runtime& runtime) {
    return runtime.store().getInt(kPrivacyPolicyKey, 0) == 1;
}

} // namespace game
