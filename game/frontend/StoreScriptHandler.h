#pragma once
// The coin wallet: the player's coin balance and the game's two price lists, the coins each level
// pays when completed (`rewardPerLevels`, by level number) and the price of each character of the
// store (`costOfProduct`, by the store's order). The balance lives under "TotalCoinsEarned" in the
// settings store, so it outlasts the run; the wallet only adds the one-time starting grant and
// the affordability test, and leaves all arithmetic on the balance to its callers:
//
//   if (auto* wallet = game::StoreScriptHandler::storeScript(runtime())) {
//       wallet->setTotalEarnedCoins(wallet->getTotalEarnedCoins() +
//                                   wallet->getRewardOfLevel(level));
//   }
//
// The first wallet created in a run publishes itself and survives every scene load; a wallet that
// a later scene brings along destroys its own object on creation, so the first one's tables stay
// in force for the whole run.
//
// A level outside `rewardPerLevels` pays 0 and a character outside `costOfProduct` costs 0 and
// cannot be bought; each logs one line naming the index and the table.

#include "engine/scene/component.h"

#include <cstdint>
#include <vector>

namespace engine {
class Runtime;
}

namespace game {

class StoreScriptHandler : public engine::Component {
public:
    // The largest balance that can be stored. Sums that would pass it are held at it, so a huge
    // stored balance never wraps round to a negative one.
    static constexpr std::int64_t kMaxBalance = 2147483647;

    // [SECTION] Fields
    // The balance as last read or written: a cache, the stored value is the truth.
    int totalEarnedCoins = 0;
    std::vector<int> rewardPerLevels;
    std::vector<int> costOfProduct;

    // The live wallet of this runtime, or null (none yet, or it has been destroyed).
    static StoreScriptHandler* storeScript(engine::Runtime& runtime);

    // [SECTION] Operations
    // Reads the stored balance (0 when none) into `totalEarnedCoins` and returns it.
    int getTotalEarnedCoins();
    // Stores `temp` as the balance, unchecked.
    void setTotalEarnedCoins(int temp);
    // A balance computed in 64 bits (the balance plus a reward, a count-up's step) held to the
    // 32-bit range, so at most kMaxBalance: the value to store.
    static int clampBalance(std::int64_t sum);
    // The one-time starting grant: the first call of an installation replaces the balance with
    // `temp`; every later call does nothing.
    void firstTimeComing(int temp);
    // The coins level `temp` pays.
    int getRewardOfLevel(int temp);
    // The price of character `temp`.
    int returnCostOfProduct(int temp);
    // Whether the stored balance covers character `temp`'s price; changes no balance.
    bool buyCurrentProduct(int temp);

    // [SECTION] Runtime hooks
    void onCreate() override;

    static void describe(engine::KindRegistry& registry);
};

} // namespace game
