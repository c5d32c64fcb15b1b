#pragma once
// The player's privacy consent, as the settings store keeps it ("PrivacyPolicy": 1 once the
// player has accepted).

#include "engine/scene/runtime.h"
#include "game/common/StoredKeys.h"

namespace game {

inline bool consentGiven(engine::Runtime& runtime) {
    return keys::PrivacyPolicy.read(runtime.store()) == 1;
}

inline void storeConsent(engine::Runtime& runtime) {
    keys::PrivacyPolicy.write(runtime.store(), 1);
}

} // namespace game
