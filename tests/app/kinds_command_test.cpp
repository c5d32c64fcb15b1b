// `convoy kinds`, run as a separate process, against the kinds registry built here the way the
// command builds it: the reference has to say what the registry says, kind by kind.

#include "engine/scene/kinds.h"
#include "engine/setup.h"
#include "game/combat/Enemy.h"
#include "game/kinds.h"
#include "tests/support/convoy_process.h"
#include "tests/support/runtime_fixture.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using testing::HasSubstr;
using testing::IsEmpty;
using Result = testing_support::ConvoyResult;

// Checks what `convoy kinds` prints, as text and as JSON, against a registry filled in this
// process. The constructor fills the registry; run() starts the command and runJson() parses its
// standard output, and the tests compare the two sides by name, in order. For the Enemy kind there
// is a second source: the keys that the asset files set on it, gathered by a recursive walk, each
// of which the command has to list as a field. The last test covers the exit codes and messages
// for bad input.
class KindsCommand : public testing::Test {
protected:
    // Both sets are needed: the full listing is compared with this registry name for name, so
    // kinds left out here would fail it.
    KindsCommand() {
        engine::registerEngineKinds(kinds);
        game::registerGameKinds(kinds);
    }

    Result run(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"kinds"};
        all.insert(all.end(), args.begin(), args.end());
        return testing_support::runConvoy(dir.path(), all);
    }

    // Only standard output is parsed. When the run fails, its error text is reported first, and
    // output that is not JSON then makes parse throw and ends the test.
    json runJson(const std::vector<std::string>& args) const {
        const Result r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out);
    }

    testing_support::TempDir dir;
    engine::KindRegistry kinds;
};

// Expects an array whose items each hold a string "name". Order and duplicates are kept, so
// comparing two results compares the order too.
std::vector<std::string> namesOf(const json& list) {
    std::vector<std::string> names;
    for (const json& item : list) {
        names.push_back(item["name"].get<std::string>());
    }
    return names;
}

struct Described {
    std::vector<std::string> fields;
    std::vector<std::string> properties;
    std::vector<std::string> operations;
};

Described fromRegistry(const engine::KindDesc& kind) {
    Described d;
    // What decides is whether the registry can read the value: with a reader it is a field,
    // without one a property. On Enemy, "nextfirerate" is the one expected among the properties.
    for (const engine::FieldDesc& f : kind.fields) {
        (f.read ? d.fields : d.properties).emplace_back(f.name);
    }
    for (const engine::OperationDesc& op : kind.operations) {
        d.operations.emplace_back(op.name);
    }
    return d;
}

TEST_F(KindsCommand, ListsEveryKindOfTheRegistryInOrderWithItsFieldsPropertiesAndOperations) {
    const json all = runJson({"--json"});
    ASSERT_TRUE(all.is_array());
    std::vector<std::string> registered;
    for (const auto& kind : kinds.kinds()) {
        registered.emplace_back(kind->name);
    }
    // Has to stop the test on a mismatch: the loop below dereferences kinds.find() for each listed
    // name, which relies on all of them being in the registry.
    ASSERT_EQ(namesOf(all), registered);

    for (const json& kind : all) {
        const engine::KindDesc& desc = *kinds.find(kind["name"].get<std::string>());
        const Described expected = fromRegistry(desc);
        SCOPED_TRACE(desc.name);
        EXPECT_EQ(namesOf(kind["fields"]), expected.fields);
        EXPECT_EQ(namesOf(kind["properties"]), expected.properties);
        EXPECT_EQ(namesOf(kind["operations"]), expected.operations);
        EXPECT_EQ(kind["abstract"].get<bool>(), !desc.make);
        // Operations are paired by position, and only the number of their arguments is compared,
        // not the names or types.
        for (size_t i = 0; i < desc.operations.size(); ++i) {
            EXPECT_EQ(kind["operations"][i]["args"].size(), desc.operations[i].args.size());
        }
        // Defaults come from a fresh instance, which an abstract kind does not have.
        for (const json& field : kind["fields"]) {
            EXPECT_EQ(field.contains("default"), desc.make != nullptr) << field["name"];
        }
    }

    // The text form heads each kind with its name, in the same order.
    const Result text = run({});
    ASSERT_EQ(text.code, 0) << text.err;
    std::vector<std::string> headings;
    std::istringstream lines(text.out);
    for (std::string line; std::getline(lines, line);) {
        // A heading starts in the first column and detail lines are indented. The name runs to the
        // first space; with no space, find gives npos and substr takes the whole line.
        if (!line.empty() && line[0] != ' ') {
            headings.push_back(line.substr(0, line.find(' ')));
        }
    }
    EXPECT_EQ(headings, registered);
}

// Every key that a shipped scene or template sets on an enemy car, on the component itself or in
// a template instance's overrides ("car/path": { ":Enemy": { ... } }).
void collectEnemyKeys(const json& value, std::set<std::string>& keys) {
    if (value.is_object()) {
        // contains() comes first because reading a missing key of a const object is undefined
        // behaviour in this library.
        const bool isEnemy = value.contains("kind") && value["kind"] == "Enemy";
        for (const auto& [key, item] : value.items()) {
            // "kind" and "enabled" are left out, so the command is not expected to list them among
            // Enemy's fields.
            if (isEnemy && key != "kind" && key != "enabled") {
                keys.insert(key);
            }
            // The colon is part of the match: "car:Enemy" and ":Enemy" count, while
            // "car:ArmedEnemy" does not.
            if (key.ends_with(":Enemy") && item.is_object()) {
                for (const auto& [field, _] : item.items()) {
                    keys.insert(field);
                }
            }
            // Goes into each value, matched or not, since children and overrides can nest to any
            // depth. The set drops repeated keys.
            collectEnemyKeys(item, keys);
        }
    } else if (value.is_array()) {
        for (const json& item : value) {
            collectEnemyKeys(item, keys);
        }
    }
}

TEST_F(KindsCommand, OneKindInJsonNamesEveryFieldThatScenesSetOnAnEnemyCar) {
    std::set<std::string> setInFiles;
    for (const auto& entry : fs::recursive_directory_iterator(CONVOY_ASSETS)) {
        if (entry.path().extension() == ".json") {
            std::ifstream in(entry.path());
            // With exceptions off, a file that does not parse gives a discarded value, which is
            // neither object nor array and so adds no keys.
            collectEnemyKeys(json::parse(in, nullptr, false), setInFiles);
        }
    }
    // Shows that the scan found something; with an empty set the loop over `setInFiles` below
    // would check nothing and pass.
    ASSERT_THAT(setInFiles, testing::IsSupersetOf({"target", "health", "Mover", "Tyres"}));

    const json enemy = runJson({"Enemy", "--json"});
    ASSERT_TRUE(enemy.is_object());
    EXPECT_EQ(enemy["name"], "Enemy");
    EXPECT_EQ(enemy["inherits"], "ArmedEnemy");
    std::map<std::string, json> fields;
    for (const json& f : enemy["fields"]) {
        fields[f["name"].get<std::string>()] = f;
    }
    // Runs before the lookups with [] further down, because those insert a null entry for a
    // missing name and contains() would then find it.
    for (const std::string& key : setInFiles) {
        EXPECT_TRUE(fields.contains(key)) << key << " is set in scene files";
    }
    // The expected defaults come from a new Enemy and not from numbers written here, so changing a
    // default in the class needs no change in this test.
    const game::Enemy fresh;
    EXPECT_EQ(fields["health"]["type"], "number");
    EXPECT_EQ(fields["health"]["default"].get<float>(), fresh.health);
    EXPECT_EQ(fields["isDriveable"]["default"].get<bool>(), fresh.isDriveable);
    EXPECT_EQ(fields["target"]["type"], "object");
    EXPECT_EQ(fields["Mover"]["type"], "component PathMover");
    EXPECT_EQ(fields["Tyres"]["type"], "list of object");
    EXPECT_EQ(fields["BodyColors"]["type"], "list of asset material");
    EXPECT_EQ(fields["Tyres"]["default"], json::array());
    EXPECT_EQ(namesOf(enemy["properties"]), std::vector<std::string>{"nextfirerate"});
}

TEST_F(KindsCommand, AnUnknownKindIsOneLineAndExitOneAndBadArgumentsExitTwo) {
    // A well-formed request for a kind that does not exist gives 1, while wrong usage, such as two
    // names or an unknown option, gives 2.
    const Result unknown = run({"Enemyy"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_THAT(unknown.out, IsEmpty());
    EXPECT_EQ(unknown.err, "convoy: no kind is named 'Enemyy'; convoy kinds lists them all\n");

    EXPECT_EQ(run({"Enemy", "Helicopter"}).code, 2);
    const Result option = run({"--yaml"});
    EXPECT_EQ(option.code, 2);
    EXPECT_THAT(option.err, HasSubstr("unknown option for kinds: '--yaml'"));
}

} // namespace
