/*
 * Decides by asking consentGiven anew on each request, so a request refused earlier passes once
 * consent is stored.
 */
#include "game/monetisation/ConsentGate.h"

#include "engine/core/log.h"
#include "game/frontend/Consent.h"

#include <algorithm>

namespace game {

bool ConsentGate::admits(engine::Runtime& runtime, engine::Log& log, std::string_view owner,
                         std::string_view request) {
    if (consentGiven(runtime)) {
        return true;
    }
    drop(log, owner, request, "no privacy consent is stored");
    return false;
}

void ConsentGate::drop(engine::Log& log, std::string_view owner, std::string_view request,
                       std::string_view reason) {
    // The request text alone is the key: a later refusal for another reason or owner adds no line.
    if (std::find(dropped_.begin(), dropped_.end(), request) != dropped_.end()) {
        return;
    }
    dropped_.emplace_back(request);
    log.info(std::string(owner) + ": " + std::string(request) + " dropped: " + std::string(reason) +
             " (logged once)");
}

} // namespace game
