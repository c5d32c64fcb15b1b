/*
 * Builds one table from the typed key constants and answers lookups by name from it. Keys made at
 * run time have no row each: they share a single one, found by prefix and number.
 */
#include "game/common/StoredKeys.h"

#include <array>
#include <stdexcept>

namespace game {

namespace {

// Defaults of both types are kept as float. Whole numbers are exact there up to 16,777,216, so a
// larger int default could change.
constexpr StoredKeyInfo row(const IntKey& key) {
    return {key.name, engine::ValueType::Int, static_cast<float>(key.def)};
}
constexpr StoredKeyInfo row(const FloatKey& key) {
    return {key.name, engine::ValueType::Float, key.def};
}

// Filled by hand: a key added to the header stays unknown to storedKeys() and findStoredKey()
// until it has a row here.
constexpr std::array kTable{
    row(keys::SelectedLevel),
    row(keys::TotalLevelsUnlocked),
    row(keys::TotalCoinsEarned),
    row(keys::FirstTimeComing_1),
    row(keys::currentSelectedPlayer),
    row(keys::ComingFromGP),
    row(keys::objectiveAd),
    row(keys::ad),
    row(keys::adremoved),
    row(keys::PrivacyPolicy),
    row(keys::PrivacyPolicyAccepted),
    row(keys::SFXVol),
    row(keys::Vol),
    row(keys::Music),
    row(keys::Sound),
    row(keys::levelselection),
    row(keys::Mode),
    row(keys::Weather),
    row(keys::Enviorment),
    row(keys::Difficulity),
    row(keys::Controls),
    row(keys::Quality),
    row(keys::TotalScore),
};

constexpr StoredKeyInfo kUnlockedPlayerRow{keys::UnlockedPlayerPrefix, engine::ValueType::Int,
                                           0.0f};

// Accepts the spelling std::to_string gives for 0 or more: "0" and "12" pass, while "", "07" and
// "-1" do not. Length is not limited, so a number too big for an int passes too.
bool isDecimalNumber(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string unlockedPlayerKey(int character) {
    if (character < 0) {
        throw std::invalid_argument("a character number is 0 or more, got " +
                                    std::to_string(character));
    }
    return std::string(keys::UnlockedPlayerPrefix) + std::to_string(character);
}

std::int32_t readUnlockedPlayer(const engine::SettingsStore& store, int character) {
    return store.getInt(unlockedPlayerKey(character), 0);
}

void writeUnlockedPlayer(engine::SettingsStore& store, int character, std::int32_t value) {
    store.setInt(unlockedPlayerKey(character), value);
}

std::span<const StoredKeyInfo> storedKeys() {
    return kTable;
}

// "UnlockedPlayer3" matches no table row, but its suffix "3" is a number, so it gets the family
// row, whose `name` is the bare prefix and not the name asked for. The rows are static, so the
// pointer stays valid.
const StoredKeyInfo* findStoredKey(std::string_view name) {
    for (const StoredKeyInfo& info : kTable) {
        if (info.name == name) {
            return &info;
        }
    }
    if (name.starts_with(keys::UnlockedPlayerPrefix) &&
        isDecimalNumber(name.substr(keys::UnlockedPlayerPrefix.size()))) {
        return &kUnlockedPlayerRow;
    }
    return nullptr;
}

} // namespace game
