#pragma once
// The keys the game keeps in the settings store, each named once here with its type and the value
// a read gives when nothing is stored. Components read and write through these constants rather
// than spelling keys, so a key's name and type cannot drift between its writer and its readers:
//
//   const int level = keys::SelectedLevel.read(runtime().store());
//   keys::ComingFromGP.write(runtime().store(), 1);
//
// Keys that the game writes but never reads (a default of "none") read as 0, as the store does for
// a reader that passes no default. The one family of keys made at run time, "UnlockedPlayer"
// followed by a character number, has its own helpers below.

#include "engine/store/settings_store.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace game {

template <class T> struct StoredKey {
    std::string_view name;
    T def;

    T read(const engine::SettingsStore& store) const;
    void write(engine::SettingsStore& store, T value) const;
    // Adds the write to a batch, committed with the batch's other writes.
    void write(engine::SettingsBatch& batch, T value) const;
};

template <>
inline std::int32_t StoredKey<std::int32_t>::read(const engine::SettingsStore& s) const {
    return s.getInt(name, def);
}
template <>
inline void StoredKey<std::int32_t>::write(engine::SettingsStore& s, std::int32_t value) const {
    s.setInt(name, value);
}
template <>
inline void StoredKey<std::int32_t>::write(engine::SettingsBatch& b, std::int32_t value) const {
    b.setInt(name, value);
}
template <> inline float StoredKey<float>::read(const engine::SettingsStore& s) const {
    return s.getFloat(name, def);
}
template <> inline void StoredKey<float>::write(engine::SettingsStore& s, float value) const {
    s.setFloat(name, value);
}
template <> inline void StoredKey<float>::write(engine::SettingsBatch& b, float value) const {
    b.setFloat(name, value);
}

using IntKey = StoredKey<std::int32_t>;
using FloatKey = StoredKey<float>;

namespace keys {

// Progress. Level and character numbers are 0-based; "TotalLevelsUnlocked" is the number of the
// highest open level, not a count.
inline constexpr IntKey SelectedLevel{"SelectedLevel", 0};
inline constexpr IntKey TotalLevelsUnlocked{"TotalLevelsUnlocked", 0};
inline constexpr IntKey TotalCoinsEarned{"TotalCoinsEarned", 0};
inline constexpr IntKey FirstTimeComing_1{"FirstTimeComing_1", 0};
inline constexpr IntKey currentSelectedPlayer{"currentSelectedPlayer", 0};

// Flow and ad flags (0 or 1).
inline constexpr IntKey ComingFromGP{"ComingFromGP", 0};
inline constexpr IntKey objectiveAd{"objectiveAd", 0};
inline constexpr IntKey ad{"ad", 0};
inline constexpr IntKey adremoved{"adremoved", 0};

// Consent (0 or 1).
inline constexpr IntKey PrivacyPolicy{"PrivacyPolicy", 0};
inline constexpr IntKey PrivacyPolicyAccepted{"Privacy Policy Accepted", 0};

// Audio, 0.0 to 1.0. Nothing writes "SFXVol" or "Vol", so both read 1.0 unless set from outside.
inline constexpr FloatKey SFXVol{"SFXVol", 1.0f};
inline constexpr FloatKey Vol{"Vol", 1.0f};
inline constexpr FloatKey Music{"Music", 0.0f};
inline constexpr FloatKey Sound{"Sound", 0.0f};

// The template screens.
inline constexpr IntKey levelselection{"levelselection", 0};
inline constexpr IntKey Mode{"Mode", 0};
inline constexpr IntKey Weather{"Weather", 0};
inline constexpr IntKey Enviorment{"Enviorment", 0};
inline constexpr IntKey Difficulity{"Difficulity", 0};
inline constexpr IntKey Controls{"Controls", 0};
inline constexpr IntKey Quality{"Quality", 0};
inline constexpr IntKey TotalScore{"TotalScore", 0};

// "UnlockedPlayer" + the character number in decimal ("UnlockedPlayer3"), a flag: 1 is owned.
inline constexpr std::string_view UnlockedPlayerPrefix = "UnlockedPlayer";

} // namespace keys

// The key of character `character` (0 or more) in the "UnlockedPlayer" family.
std::string unlockedPlayerKey(int character);
std::int32_t readUnlockedPlayer(const engine::SettingsStore& store, int character);
void writeUnlockedPlayer(engine::SettingsStore& store, int character, std::int32_t value);

// One row of the table of stored keys, for tools and checks that go over every key.
struct StoredKeyInfo {
    std::string_view name;
    engine::ValueType type;
    // The value a read gives with nothing stored.
    float def;
};

// Every fixed key, in the order above; the "UnlockedPlayer" family is not listed.
std::span<const StoredKeyInfo> storedKeys();
// The row of `name`, a member of the "UnlockedPlayer" family included; null for a key the game
// does not use.
const StoredKeyInfo* findStoredKey(std::string_view name);

} // namespace game
