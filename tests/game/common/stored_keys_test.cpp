// The table of stored keys: every key the game keeps, its type, and what it reads as with nothing
// stored; the "UnlockedPlayer" family.

#include "engine/core/log.h"
#include "game/common/StoredKeys.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using engine::ValueType;

// Checks a hand-written list of key names, types and defaults against the table the game exposes,
// then tries the typed keys and the numbered key family on fresh in-memory stores. The list and
// the table are walked with one index, so their order has to agree as well as their contents.
// Defaults are held as float for both types, and the integer keys in the list use 0, which
// converts exactly.
struct Expected {
    const char* name;
    ValueType type;
    float def;
};

// The keys as the game's documentation lists them, written out here independently of the code.
const Expected kExpected[] = {
    {"SelectedLevel", ValueType::Int, 0},
    {"TotalLevelsUnlocked", ValueType::Int, 0},
    {"TotalCoinsEarned", ValueType::Int, 0},
    {"FirstTimeComing_1", ValueType::Int, 0},
    {"currentSelectedPlayer", ValueType::Int, 0},
    {"ComingFromGP", ValueType::Int, 0},
    {"objectiveAd", ValueType::Int, 0},
    {"ad", ValueType::Int, 0},
    {"adremoved", ValueType::Int, 0},
    {"PrivacyPolicy", ValueType::Int, 0},
    {"Privacy Policy Accepted", ValueType::Int, 0},
    {"SFXVol", ValueType::Float, 1.0f},
    {"Vol", ValueType::Float, 1.0f},
    {"Music", ValueType::Float, 0.0f},
    {"Sound", ValueType::Float, 0.0f},
    {"levelselection", ValueType::Int, 0},
    {"Mode", ValueType::Int, 0},
    {"Weather", ValueType::Int, 0},
    {"Enviorment", ValueType::Int, 0},
    {"Difficulity", ValueType::Int, 0},
    {"Controls", ValueType::Int, 0},
    {"Quality", ValueType::Int, 0},
    {"TotalScore", ValueType::Int, 0},
};

TEST(StoredKeysTest, TheTableNamesEveryKeyOnceWithItsTypeAndDefault) {
    const auto table = game::storedKeys();
    // Fatal, because the loop below uses one counter for both arrays and a shorter expected list
    // would be read past its end.
    ASSERT_EQ(table.size(), std::size(kExpected));
    std::set<std::string_view> names;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, kExpected[i].name);
        EXPECT_EQ(table[i].type, kExpected[i].type) << kExpected[i].name;
        EXPECT_EQ(table[i].def, kExpected[i].def) << kExpected[i].name;
        // insert gives false in second when the name is already in the set, which is how a
        // repeated row shows up.
        EXPECT_TRUE(names.insert(table[i].name).second) << "named twice: " << table[i].name;
        // Compares addresses, not contents: the lookup must hand back this very row, so the table
        // here has to be a view of the game's storage and not a copy.
        EXPECT_EQ(game::findStoredKey(kExpected[i].name), &table[i]);
    }
}

TEST(StoredKeysTest, TypedKeysReadTheirDefaultWhenAbsentAndWriteTheirOwnType) {
    engine::Log log;
    log.setEcho(false);
    auto store = engine::SettingsStore::inMemory(log);

    // Nothing writes the two volumes, so every run reads them at full.
    EXPECT_EQ(game::keys::SFXVol.read(*store), 1.0f);
    EXPECT_EQ(game::keys::Vol.read(*store), 1.0f);
    EXPECT_EQ(game::keys::Music.read(*store), 0.0f);
    EXPECT_EQ(game::keys::TotalLevelsUnlocked.read(*store), 0);

    game::keys::TotalCoinsEarned.write(*store, 610);
    game::keys::Sound.write(*store, 0.25f);
    // The stored type is checked apart from the value, because 610 kept as a float would still
    // compare equal to 610.
    EXPECT_EQ(store->typeOf("TotalCoinsEarned"), ValueType::Int);
    EXPECT_EQ(store->typeOf("Sound"), ValueType::Float);
    EXPECT_EQ(game::keys::TotalCoinsEarned.read(*store), 610);
    EXPECT_EQ(game::keys::Sound.read(*store), 0.25f);
    // A stored value wins over the default, even one equal to the other type's zero.
    game::keys::SFXVol.write(*store, 0.0f);
    EXPECT_EQ(game::keys::SFXVol.read(*store), 0.0f);
}

TEST(StoredKeysTest, TheUnlockedPlayerFamilyWritesPlainDecimalNumbers) {
    EXPECT_EQ(game::unlockedPlayerKey(0), "UnlockedPlayer0");
    EXPECT_EQ(game::unlockedPlayerKey(3), "UnlockedPlayer3");
    EXPECT_EQ(game::unlockedPlayerKey(12), "UnlockedPlayer12");
    EXPECT_THROW(game::unlockedPlayerKey(-1), std::invalid_argument);

    struct Case {
        const char* name;
        bool member;
    };
    // A member is the prefix followed by a number spelled as unlockedPlayerKey spells it: 3 and 12
    // pass, while a leading zero, a sign, a trailing letter, no digits or a lower-case prefix do
    // not. Accepting 03 would give character 3 a second key.
    const Case cases[] = {
        {"UnlockedPlayer3", true},   {"UnlockedPlayer12", true},  {"UnlockedPlayer03", false},
        {"UnlockedPlayer", false},   {"UnlockedPlayer-1", false}, {"UnlockedPlayer+1", false},
        {"UnlockedPlayer3a", false}, {"unlockedPlayer3", false},
    };
    for (const Case& c : cases) {
        const game::StoredKeyInfo* info = game::findStoredKey(c.name);
        EXPECT_EQ(info != nullptr, c.member) << c.name;
        if (info != nullptr) {
            EXPECT_EQ(info->type, ValueType::Int);
        }
    }

    engine::Log log;
    log.setEcho(false);
    auto store = engine::SettingsStore::inMemory(log);
    // Nothing is stored for character 3 yet, so 0 is the reading of an absent key.
    EXPECT_EQ(game::readUnlockedPlayer(*store, 3), 0);
    game::writeUnlockedPlayer(*store, 3, 1);
    EXPECT_EQ(store->getInt("UnlockedPlayer3"), 1);
    EXPECT_FALSE(store->typeOf("UnlockedPlayer03").has_value());
    EXPECT_EQ(game::readUnlockedPlayer(*store, 3), 1);
}

} // namespace
