/*
 * After each frame, makes at most one press: the purchase first, and the right arrow only when no
 * purchase was clicked. Each button is found by the call bound to its click, checked for being
 * pressable, then clicked. The only state that changes from call to call is the time before which
 * no further press is made.
 */
#include "app/store_player.h"

#include "app/finger.h"
#include "engine/input/bound_call.h"
#include "engine/scene/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_model.h"
#include "game/frontend/SelectionStoreHandler.h"
#include "game/frontend/StoreScriptHandler.h"

namespace app {

namespace {

// The store whose operation the button's click calls, or null.
const game::SelectionStoreHandler* storeCalledBy(const engine::Button& button,
                                                 const engine::BoundCall& call) {
    for (const engine::EventCall& event : button.onClick.calls()) {
        if (engine::callMatches(event, call)) {
            // The first matching call decides. The cast gives null when its component is some
            // other type, and the caller then treats the store as missing.
            return dynamic_cast<const game::SelectionStoreHandler*>(event.component.get());
        }
    }
    return nullptr;
}

} // namespace

StorePlayer::StorePlayer()
    : buy_{"SelectionStoreHandler", "buyProduct", {}, "SelectionStoreHandler.buyProduct()"},
      right_{"SelectionStoreHandler",
             "leftRightState",
             {true},
             "SelectionStoreHandler.leftRightState(true)"} {}

void StorePlayer::afterFrame(engine::Runtime& runtime) {
    const double now = runtime.clock().realTime();
    if (now < nextPressAt_) {
        return;
    }
    if (pressBuyWhenAffordable(runtime) || pressRight(runtime)) {
        // The pause starts only after a click, so a frame with nothing to press is tried again on
        // the next one. A press at 12.0 s holds off the next until 12.5 s.
        nextPressAt_ = now + kPause;
    }
}

// The buy button shows only for a character not yet owned.
bool StorePlayer::pressBuyWhenAffordable(engine::Runtime& runtime) {
    auto& ui = runtime.model<engine::UiModel>();
    const engine::Button* buy = engine::topmostButtonCalling(ui, buy_);
    if (buy == nullptr || !pressable(ui, *buy)) {
        return false;
    }
    const game::SelectionStoreHandler* store = storeCalledBy(*buy, buy_);
    game::StoreScriptHandler* wallet = game::StoreScriptHandler::storeScript(runtime);
    // Both pointers are tested before either is used. A refusal from the wallet returns false,
    // which lets afterFrame go on to the arrow.
    if (store == nullptr || wallet == nullptr ||
        !wallet->buyCurrentProduct(store->currentSelected)) {
        return false;
    }
    click(runtime, *buy);
    return true;
}

bool StorePlayer::pressRight(engine::Runtime& runtime) {
    auto& ui = runtime.model<engine::UiModel>();
    const engine::Button* right = engine::topmostButtonCalling(ui, right_);
    if (right == nullptr || !pressable(ui, *right)) {
        return false;
    }
    click(runtime, *right);
    return true;
}

} // namespace app
