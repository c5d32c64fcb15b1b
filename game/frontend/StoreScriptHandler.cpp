#include "game/frontend/StoreScriptHandler.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "game/common/StoredKeys.h"

#include <algorithm>
#include <limits>
#include <string>

namespace game {

namespace {

struct LiveWallet {
    using type = engine::Ref<StoreScriptHandler>;
};

// An entry of a per-level or per-character table, or 0 with one line naming the index and the
// table when the designer left the index out.
int entryOrZero(const StoreScriptHandler& wallet, const std::vector<int>& table, int index,
                const char* tableName, const char* what) {
    if (index >= 0 && static_cast<size_t>(index) < table.size()) {
        return table[static_cast<size_t>(index)];
    }
    wallet.log().warning("StoreScriptHandler on '" + wallet.object().path() + "': " + what + " " +
                         std::to_string(index) + " has no entry in " + tableName + " (it has " +
                         std::to_string(table.size()) + "); counting 0");
    return 0;
}

} // namespace

StoreScriptHandler* StoreScriptHandler::storeScript(engine::Runtime& runtime) {
    return runtime.globals().get<LiveWallet>().get();
}

int StoreScriptHandler::getTotalEarnedCoins() {
    totalEarnedCoins = keys::TotalCoinsEarned.read(runtime().store());
    return totalEarnedCoins;
}

void StoreScriptHandler::setTotalEarnedCoins(int temp) {
    totalEarnedCoins = temp;
    keys::TotalCoinsEarned.write(runtime().store(), temp);
}

int StoreScriptHandler::clampBalance(std::int64_t sum) {
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), kMaxBalance));
}

void StoreScriptHandler::firstTimeComing(int temp) {
    engine::SettingsStore& store = runtime().store();
    if (keys::FirstTimeComing_1.read(store) != 0) {
        return;
    }
    keys::FirstTimeComing_1.write(store, 1);
    // The grant replaces the balance rather than adding to it.
    setTotalEarnedCoins(temp);
}

int StoreScriptHandler::getRewardOfLevel(int temp) {
    return entryOrZero(*this, rewardPerLevels, temp, "rewardPerLevels", "level");
}

int StoreScriptHandler::returnCostOfProduct(int temp) {
    return entryOrZero(*this, costOfProduct, temp, "costOfProduct", "character");
}

bool StoreScriptHandler::buyCurrentProduct(int temp) {
    getTotalEarnedCoins();
    if (temp < 0 || static_cast<size_t>(temp) >= costOfProduct.size()) {
        // A character without a price is not for sale: buying it for 0 would give it away.
        returnCostOfProduct(temp);
        return false;
    }
    return totalEarnedCoins >= costOfProduct[static_cast<size_t>(temp)];
}

void StoreScriptHandler::onCreate() {
    engine::Runtime& rt = runtime();
    StoreScriptHandler* live = storeScript(rt);
    if (live != nullptr && live != this) {
        log().info("StoreScriptHandler on '" + object().path() +
                   "': a wallet already lives, so this one removes itself and the first one's "
                   "tables stay in force");
        rt.destroy(object());
        return;
    }
    rt.globals().get<LiveWallet>() = engine::refTo(*this);
    // Inside an object that already survives loads (the persistent set) it keeps its place.
    if (object().scene() != &rt.persistentScene()) {
        rt.markSurvivesLoads(object());
    }
}

void StoreScriptHandler::describe(engine::KindRegistry& registry) {
    // The operations that return a value (the balance, a reward, a price, the affordability test)
    // are called from code only: a control has nowhere to put a result.
    registry.add<StoreScriptHandler>("StoreScriptHandler")
        .field("totalEarnedCoins", &StoreScriptHandler::totalEarnedCoins)
        .field("rewardPerLevels", &StoreScriptHandler::rewardPerLevels)
        .field("costOfProduct", &StoreScriptHandler::costOfProduct)
        .op("setTotalEarnedCoins", &StoreScriptHandler::setTotalEarnedCoins)
        .op("firstTimeComing", &StoreScriptHandler::firstTimeComing);
}

} // namespace game
