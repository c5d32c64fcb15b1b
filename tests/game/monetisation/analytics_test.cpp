// The analytics object: its set-up, the readiness gate of the game's events and their names, its
// diagnostic log, the push-message handlers, and the screen-event component.

#include "engine/scene/kinds.h"
#include "game/monetisation/ToolKit_Firebase_Events.h"
#include "tests/game/monetisation/game_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using engine::TaskResult;
using engine::Value;
using game::AdManager;
using game::Analytics;
using game_testing::GameRun;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing_support::TempDir;

namespace {

// Long enough for the dependency check (0.2 s) and the push requests (0.25 s) to answer.
constexpr double kSetUpSeconds = 0.5;

// The write returns the path of build.json, so its parent is the assets folder that a run takes as
// its asset root. The scene list is empty, so the objects in these tests are the ones the test
// code creates.
std::filesystem::path emptyAssets(const TempDir& dir) {
    return dir.write("assets/build.json", R"({ "scenes": [] })").parent_path();
}

// The facade and the analytics object on one object, as the persistent set holds them, in a run
// whose player has given consent.
struct AnalyticsRun {
    // Initialisation follows the order of the members, not of this list: dir is declared before
    // run, so the temporary folder exists when its path is handed over and when the assets are
    // written inside it. Swapping the two declarations would use dir before it is built.
    explicit AnalyticsRun(engine::HeadlessOptions options = {})
        : run(dir.path(), options, emptyAssets(dir)) {
        // Stored before the analytics object exists, so a set-up started later finds the consent
        // already in place.
        run.store().setInt("PrivacyPolicy", 1);
        engine::SceneObject& object = run.rt().createObject("AdManager");
        facade = &object.add<AdManager>();
        analytics = &object.add<Analytics>();
        // A scene file would fill this reference by id and kind; with objects made in code it has
        // to be linked by hand.
        facade->VantorAnalytics = engine::refTo(*analytics);
    }

    // InIt only starts the work, and the answers arrive as simulated time passes. Even if the two
    // waits run one after the other they take 0.2 + 0.25 = 0.45 s, which fits in the 0.5 s
    // advanced here.
    void setUp() {
        analytics->InIt();
        run.advance(kSetUpSeconds);
    }

    // Calls an operation by its registered name, as a scene event would.
    void call(const char* operation, std::vector<Value> args = {}) {
        const engine::OperationDesc* op = analytics->kind()->operation(operation);
        // A failed ASSERT leaves only this helper, so an unregistered name is reported and not
        // invoked, but the calling test carries on with its next statement.
        ASSERT_NE(op, nullptr) << operation;
        op->invoke(*analytics, args);
    }

    // Splits the diagnostic log at line feeds. A line feed at the very end adds no empty last
    // entry, and an empty log gives an empty vector, so the tests can compare whole lists of
    // lines.
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream in(analytics->logText);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Declared before run so that it is destroyed after it: the folder has to outlast the runtime
    // that keeps its data there.
    TempDir dir;
    GameRun run;
    // Both pointers are borrowed. The scene object in the runtime owns the components, so a
    // pointer must not be followed once that object has been destroyed.
    AdManager* facade = nullptr;
    Analytics* analytics = nullptr;
};

} // namespace

// [SECTION] Set-up

TEST(AnalyticsSetUp, SwitchesCollectionOnIdentifiesTheInstallAndMarksItselfAndTheFacadeReady) {
    AnalyticsRun r;
    r.setUp();
    engine::LocalAnalytics& service = r.run.analytics();

    EXPECT_TRUE(service.collectionEnabled());
    EXPECT_EQ(r.analytics->deviceId, r.run.rt().model<engine::DeviceServices>().deviceId());
    EXPECT_EQ(r.analytics->deviceId.size(), 32U);
    EXPECT_EQ(service.userId(), r.analytics->deviceId);
    EXPECT_EQ(service.userProperties().at("sign_up_method"), "Google");
    EXPECT_EQ(service.sessionTimeout(), std::chrono::minutes(30));
    EXPECT_TRUE(r.run.push().topics().contains("TestTopic"));
    EXPECT_TRUE(r.run.push().permissionRequested());
    EXPECT_EQ(r.analytics->dependencyStatus, engine::DependencyStatus::Available);
    EXPECT_TRUE(r.analytics->firebaseInitialized);
    // The object keeps two readiness flags and the facade a third. The three are checked
    // separately because code may read one without the others.
    EXPECT_TRUE(r.analytics->isFirebaseInitialized);
    EXPECT_TRUE(r.facade->firebaseLoaded);

    // The set-up's own lines come first; the answers of the push service arrive later.
    const std::vector<std::string> lines = r.logLines();
    // Stops the test before the range below could reach past the end of a shorter log.
    ASSERT_GE(lines.size(), 3U);
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 3),
                ElementsAre("Enabling data collection.", "Set user properties.",
                            "Firebase Messaging Initialized"));
    // Only the presence of these lines is checked, not their order, since they are answers to
    // separate requests.
    EXPECT_THAT(lines, testing::IsSupersetOf({"SubscribeAsync completed",
                                              "RequestPermissionAsync completed",
                                              "Received Registration Token"}));
}

TEST(AnalyticsSetUp, AFailedDependencyCheckLogsTheErrorAndSendsNothing) {
    engine::HeadlessOptions options;
    options.analyticsUnavailable = true;
    AnalyticsRun r(options);
    r.setUp();

    ASSERT_TRUE(
        r.run.logs().contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
    // The assertion above matters here: with no such line in the log, this loop would pass without
    // having checked a level.
    for (const auto& line : r.run.logs().lines()) {
        if (line.text.starts_with("Could not resolve")) {
            EXPECT_EQ(line.level, engine::LogLevel::Error);
        }
    }
    // Compares the stored number and not just the enumerator, so renumbering the status values
    // would fail here.
    EXPECT_EQ(static_cast<int>(r.analytics->dependencyStatus), 3);
    EXPECT_FALSE(r.analytics->isFirebaseInitialized);
    EXPECT_FALSE(r.facade->firebaseLoaded);
    // One operation with a level argument and one without, both called after the failed check,
    // when the gate must still be closed.
    r.call("Modes_Start_Level_Event", {Value(0.0)});
    r.call("Gameplay_Screen_Event");
    // Looks in the trace and not in the queue. An empty queue could also mean that the service
    // received the event and dropped it, while a count of zero in the trace shows it was never
    // handed over.
    EXPECT_EQ(r.run.countTraced("analytics", "event", "Level1Start"), 0)
        << "nothing reaches the service, not even to be dropped";
    EXPECT_EQ(r.run.countTraced("analytics", "call", "set_collection_enabled"), 0);
}

// [SECTION] Game events

struct EventCase {
    // The name under which the operation is registered, which is how call() finds it; it often
    // differs from the event name that is sent.
    const char* operation;
    std::vector<Value> args;
    const char* event;
    // The parameters as the queue keeps them.
    const char* params = "{}";
};

// Every game event: the name the backend receives for each operation.
const std::vector<EventCase>& gameEvents() {
    // The order matters, because the test below matches queue position i to case i. Names are
    // compared letter for letter, so a changed spelling counts as a different event. Level
    // operations take a zero-based index and send it plus one: 0 gives Level1Start, 9 gives
    // Level10Start and 4 gives Level5End. Total_LevelHurdles_Event also adds one (3 gives
    // levelPatch#4), but Total_LevelEnemy_Event sends its number unchanged (3 gives Enemy#3), as
    // does LevelNumber_Event.
    static const std::vector<EventCase> cases = {
        {"Splash_Screen_Event", {}, "Splash_Screen"},
        {"Main_Menu_Screen_Event", {}, "Main_Menu_Screen"},
        {"Character_Selection_Screen_Event", {}, "Caharcter_Selection_Screen"},
        {"Loading_Screen_Event", {}, "Loading_Screen"},
        {"Gameplay_Screen_Event", {}, "Gameplay_Screen"},
        {"GameComplete_Screen_Event", {}, "GameComplete_Screen"},
        {"GameEnd_Screen_Event", {}, "GameEnd_Screen_Event"},
        {"GameFailed_Screen_Event", {}, "GameFailed_Screen"},
        {"GameRevive_Event", {}, "GameRevive_Screen"},
        {"GamePaused_Screen_Event", {}, "GamePasued_Screen"},
        {"Shop_Screen_Event", {}, "Shop_Screen"},
        {"Setting_Screen_Event", {}, "Setting_Screen"},
        {"Exit_Screen_Event", {}, "Exit_Screen"},
        {"Garage_Screen_Event", {}, "Garage_Screen"},
        {"LevelSelection_Screen_Event", {}, "LevelSelection_Screen"},
        {"Mode_Screen_Event", {}, "Mode_Screen"},
        {"Weather_Screen_Event", {}, "Weather_Screen"},
        {"Enviorment_Screen_Event", {}, "Enviorment_Screen"},
        {"Difficulity_Screen_Event", {}, "Difficulity_Screen"},
        {"Modes_Start_Level_Event", {Value(0.0)}, "Level1Start"},
        {"Modes_Start_Level_Event", {Value(9.0)}, "Level10Start"},
        {"Modes_End_Level_Event", {Value(0.0)}, "Level1End"},
        {"Start_Level_Event", {Value(4.0)}, "Level5Start"},
        {"End_Level_Event", {Value(4.0)}, "Level5End"},
        {"LevelNumber_Event", {Value(7.0)}, "level_up", R"({"level":7})"},
        {"Score_Event", {Value(1250.0)}, "post_score", R"({"score":1250})"},
        {"Carrer_Modes_Event", {}, "Carrer_Mode"},
        {"Cargo_Modes_Event", {}, "Cargo_Mode"},
        {"Start_NewLEVEl_Event", {}, "Start_NewLEVEl_Event"},
        {"Total_LevelHurdles_Event", {Value(3.0)}, "levelPatch#4"},
        {"Total_LevelEnemy_Event", {Value(3.0)}, "Enemy#3"},
        {"Boos_Level_Event", {}, "BossLevelStart"},
    };
    return cases;
}

TEST(AnalyticsEvents, AreDroppedBeforeTheSetUpHasFinishedAndSentUnderTheirNamesAfter) {
    AnalyticsRun r;
    // Collection switched on by someone else does not open the gate: the object's own set-up does.
    r.run.analytics().setCollectionEnabled(true);
    for (const EventCase& c : gameEvents()) {
        r.call(c.operation, c.args);
    }
    // The service has collection on at this point, so the empty queue is the work of the object's
    // own gate.
    EXPECT_THAT(r.run.queued(), IsEmpty());

    r.setUp();
    for (const EventCase& c : gameEvents()) {
        r.call(c.operation, c.args);
    }
    const std::vector<engine::QueuedEvent> queued = r.run.analytics().queue().events();
    // Equal sizes prove two things: the calls made before the set-up were discarded and not held
    // back for later, and the indexing below stays in range.
    ASSERT_EQ(queued.size(), gameEvents().size());
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(gameEvents()[i].operation);
        EXPECT_EQ(queued[i].name, gameEvents()[i].event);
        // Compares the serialised text, so the number format counts too: the argument 7.0 has to
        // arrive as the integer 7, not as 7.0.
        EXPECT_EQ(queued[i].parameters.dump(), gameEvents()[i].params);
        EXPECT_EQ(queued[i].userId, r.analytics->deviceId);
    }
}

TEST(AnalyticsEvents, NamesMarkedAlwaysLoggedAreLoggedBeforeReadinessAndLevelStartsOnlyWhenSent) {
    struct Case {
        const char* operation;
        int arg;
        const char* line;
        bool loggedBeforeReadiness;
    };
    // Two operations produce the same Level1Start line, one for modes and one for plain levels,
    // and both must hold the line back until the event is really sent.
    const Case cases[] = {
        {"Total_LevelEnemy_Event", 3, "Enemy#3", true},
        {"Total_LevelHurdles_Event", 3, "levelPatch#4", true},
        {"Modes_Start_Level_Event", 0, "Level1Start", false},
        {"Start_Level_Event", 0, "Level1Start", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // A new run for each case, because readiness cannot be left over from the case before and
        // the log counts have to start at zero.
        AnalyticsRun r;
        r.call(c.operation, {Value(static_cast<double>(c.arg))});
        EXPECT_EQ(r.run.logs().count(c.line), c.loggedBeforeReadiness ? 1 : 0);
        EXPECT_THAT(r.run.queued(), IsEmpty());

        r.setUp();
        // Removes the line that the first call may have written, so the count of one below belongs
        // to the second call alone.
        r.run.logs().clear();
        r.call(c.operation, {Value(static_cast<double>(c.arg))});
        EXPECT_EQ(r.run.logs().count(c.line), 1);
        // One entry although the operation was called twice: the call made before readiness was
        // logged at most, never queued.
        EXPECT_THAT(r.run.queued(), ElementsAre(c.line));
        EXPECT_THAT(r.logLines(), testing::Not(testing::Contains(c.line)))
            << "the platform log, not the diagnostic one";
    }
}

TEST(AnalyticsEvents, DiagnosticOperationsLogFirstAndAreNotGated) {
    struct Case {
        const char* operation;
        const char* line;
        const char* event;
        const char* params;
    };
    // The long decimals are single-precision values widened to double: 0.4F becomes
    // 0.4000000059604645 and 3.14F becomes 3.140000104904175. Passing double constants instead
    // would change the text that is sent and fail these cases.
    const Case cases[] = {
        {"AnalyticsLogin", "Logging a login event.", "login", "{}"},
        {"AnalyticsProgress", "Logging a progress event.", "progress",
         R"({"percent":0.4000000059604645})"},
        {"AnalyticsScore", "Logging a post-score event.", "post_score", R"({"score":42})"},
        {"AnalyticsGroupJoin", "Logging a group join event.", "join_group",
         R"({"group_id":"spoon_welders"})"},
        {"AnalyticsLevelUp", "Logging a level up event.", "level_up",
         R"({"level":5,"character":"mrspoon","hit_accuracy":3.140000104904175})"},
    };
    AnalyticsRun r;
    // Only the service is switched on and InIt is never called, so the object is not ready. Events
    // that still reach the queue show that these operations skip the readiness gate.
    r.run.analytics().setCollectionEnabled(true);
    for (const Case& c : cases) {
        r.call(c.operation);
    }
    const std::vector<engine::QueuedEvent> queued = r.run.analytics().queue().events();
    ASSERT_EQ(queued.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].operation);
        // Without a set-up there are no other lines in the diagnostic log, so line i belongs to
        // case i.
        EXPECT_EQ(r.logLines()[i], cases[i].line);
        EXPECT_EQ(queued[i].name, cases[i].event);
        EXPECT_EQ(queued[i].parameters.dump(), cases[i].params);
    }
}

TEST(AnalyticsEvents, QueuedEventsAreThereForTheNextProcess) {
    // Lives outside the inner block, so the folder is still there after the run that wrote to it
    // has been destroyed.
    TempDir data;
    {
        engine::HeadlessOptions options;
        GameRun run(data.path(), options, emptyAssets(data));
        run.store().setInt("PrivacyPolicy", 1);
        engine::SceneObject& object = run.rt().createObject("AdManager");
        auto& facade = object.add<AdManager>();
        auto& analytics = object.add<Analytics>();
        facade.VantorAnalytics = engine::refTo(analytics);
        analytics.InIt();
        run.advance(kSetUpSeconds);
        // Called directly, the methods number as they do by name: index 2 is sent as Level3Start,
        // while the enemy number 5 stays 5.
        analytics.Modes_Start_Level_Event(2);
        analytics.Total_LevelEnemy_Event(5);
    }
    std::string error;
    // Reads the queue back from the data folder with no runtime alive, as a newly started process
    // would find it.
    const auto queued = engine::readAnalyticsQueue(data.path(), error);
    ASSERT_TRUE(queued) << error;
    ASSERT_EQ(queued->size(), 2U);
    EXPECT_EQ((*queued)[0].name, "Level3Start");
    EXPECT_EQ((*queued)[1].name, "Enemy#5");
}

// [SECTION] Diagnostic log

TEST(AnalyticsDebugLog, KeepsOnlyTheNewestWholeLinesWithinTheLimit) {
    AnalyticsRun r;
    // 100-character lines (99 and a line feed): 163 fit in 16382, the 164th does not.
    const auto line = [](int i) {
        // The number comes first and dots fill the rest up to 99 characters, so each line is
        // unique and a line cut at its front would no longer match.
        std::string s = std::to_string(i);
        return s + std::string(99 - s.size(), '.');
    };
    for (int i = 0; i < 400; ++i) {
        r.analytics->DebugLog(line(i));
    }
    const std::string& text = r.analytics->logText;
    EXPECT_LE(text.size(), static_cast<size_t>(Analytics::kMaxLogSize));
    const std::vector<std::string> lines = r.logLines();
    ASSERT_EQ(lines.size(), 163U);
    EXPECT_EQ(lines.front(), line(400 - 163)) << "the oldest kept line is whole";
    EXPECT_EQ(lines.back(), line(399));
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(r.analytics->scrollViewVector.y, 2147483648.0F);
    EXPECT_EQ(r.run.logs().count(line(0)), 1) << "every line also goes to the platform log";

    // A text of exactly the limit is kept whole, and a trim drops no more than it must.
    AnalyticsRun exact;
    const std::string first(99, 'a');
    // Sized to land exactly on the limit: the first line takes 99 + 1 characters and this one
    // 16281 + 1, together 16382.
    const std::string second(Analytics::kMaxLogSize - 101, 'b');
    exact.analytics->DebugLog(first);
    exact.analytics->DebugLog(second);
    EXPECT_EQ(exact.analytics->logText.size(), static_cast<size_t>(Analytics::kMaxLogSize));
    // Another 100 characters bring the text to 16482. Dropping the oldest line, also 100
    // characters, returns it to exactly 16382, so the long line has to survive.
    exact.analytics->DebugLog(first);
    EXPECT_THAT(exact.logLines(), ElementsAre(second, first));
}

TEST(AnalyticsDebugLog, TaskCompletionsAreReportedByHowTheyEnded) {
    struct Case {
        TaskResult task;
        bool result;
        std::vector<std::string> lines;
    };
    TaskResult faulted;
    faulted.status = engine::TaskStatus::Faulted;
    // The last value of each error decides how it is printed. The first is marked true and gets
    // its code's name in front, as in "Error.InvalidTopic: topic rejected"; the second is marked
    // false and shows its message alone.
    faulted.errors = {{engine::push_error::kInvalidTopic, "topic rejected", true},
                      {0, "socket closed", false}};
    const Case cases[] = {
        {TaskResult::success(), true, {"SubscribeAsync completed"}},
        {TaskResult{engine::TaskStatus::Cancelled, {}}, false, {"SubscribeAsync canceled."}},
        {faulted,
         false,
         {"SubscribeAsync encounted an error.", "Error.InvalidTopic: topic rejected",
          "socket closed"}},
    };
    for (const Case& c : cases) {
        AnalyticsRun r;
        // The return value is true for the successful task only; a cancelled and a faulted one
        // both give false, and the log lines tell them apart.
        EXPECT_EQ(r.analytics->LogTaskCompletion(c.task, "SubscribeAsync"), c.result);
        EXPECT_THAT(r.logLines(), ElementsAreArray(c.lines));
    }
}

TEST(AnalyticsDebugLog, PushRequestsInstanceIdAndTokenSettingReportUnderTheirOwnNames) {
    AnalyticsRun r;
    r.setUp();
    // The set-up has already logged a SubscribeAsync completion. Without this clear, that old line
    // could satisfy the check for the new request further down.
    r.analytics->logText.clear();
    // The toggles flip whatever is stored, so the expected order of False and then True depends on
    // the setting being on here.
    ASSERT_TRUE(r.run.push().tokenRegistrationOnInitEnabled());

    r.call("ToggleTokenOnInit");
    EXPECT_FALSE(r.run.push().tokenRegistrationOnInitEnabled());
    // A second registered name that works on the same setting: it undoes the first toggle instead
    // of keeping a state of its own.
    r.call("Toggle_Token_On_Init");
    EXPECT_TRUE(r.run.push().tokenRegistrationOnInitEnabled());
    EXPECT_THAT(r.logLines(), ElementsAre("Set TokenRegistrationOnInitEnabled to False",
                                          "Set TokenRegistrationOnInitEnabled to True"));

    r.analytics->logText.clear();
    for (const char* operation :
         {"Unsubscribe", "Subscribe", "GetToken", "DeleteToken", "DisplayAnalyticsInstanceId"}) {
        r.call(operation);
    }
    EXPECT_THAT(r.logLines(), IsEmpty()) << "the answers come later";
    r.run.advance(kSetUpSeconds);
    // The requests are answered independently, so the lines are compared as a set with no order.
    // The instance ID is read from the service because its value is not fixed by the test.
    const std::vector<std::string> answers = {
        "UnsubscribeAsync completed", "SubscribeAsync completed", "GetTokenAsync completed",
        "DeleteTokenAsync completed", "App instance ID: " + r.run.analytics().instanceId()};
    EXPECT_THAT(r.logLines(), testing::IsSupersetOf(answers));
}

// [SECTION] Push messages

TEST(AnalyticsPush, AMessageIsLoggedPartByPartWithControlCharactersEscaped) {
    AnalyticsRun r;
    r.setUp();
    // A second set-up keeps one registration: the message is logged once.
    r.setUp();
    r.analytics->logText.clear();
    engine::PushMessage message;
    message.from = "/topics/TestTopic";
    message.link = "https://example.com/a\tb";
    // The title carries a line feed followed by the text of a line the set-up itself writes.
    // Unescaped, it would look like a genuine second entry in the log.
    message.notification =
        engine::PushNotification{"Sale\nFirebase Messaging Initialized", "Half price", "offers"};
    // In the literal, the hex escape ends at z because z is not a hex digit; a letter from a to f
    // in its place would be read as part of the escape.
    message.data = {{"coins", "100"}, {"note", "a\x01z\r"}};
    r.run.push().receive(message);
    r.run.frame();

    // Line feed and tab come out as \n and \t, and the other control characters as \x with two
    // uppercase hex digits, so the carriage return becomes \x0D. The exact list also shows that
    // the message was reported once in spite of two set-ups.
    EXPECT_THAT(r.logLines(),
                ElementsAre("Received a new message",
                            "title: Sale\\nFirebase Messaging Initialized", "body: Half price",
                            "android channel_id: offers", "from: /topics/TestTopic",
                            "link: https://example.com/a\\tb", "data:", "  coins: 100",
                            "  note: a\\x01z\\x0D"));
}

TEST(AnalyticsPush, ATokenIsAcknowledgedWithoutBeingWritten) {
    AnalyticsRun r;
    r.setUp();
    const std::string token = r.run.push().token();
    // An empty string is found in any text, so the two searches below mean something only with a
    // real token.
    ASSERT_FALSE(token.empty());
    EXPECT_THAT(r.logLines(), testing::Contains("Received Registration Token"));
    EXPECT_EQ(r.analytics->logText.find(token), std::string::npos);
    EXPECT_FALSE(r.run.logs().contains(token));
}

TEST(AnalyticsPush, ADestroyedObjectRemovesOnlyItsOwnHandlers) {
    AnalyticsRun r;
    r.setUp();
    int heard = 0;
    // A listener that does not belong to the analytics object. It has to go on hearing messages
    // after that object has removed its own handlers.
    r.run.push().onMessageReceived([&heard](const engine::PushMessage&) { ++heard; });
    r.run.rt().destroy(r.analytics->object());
    // Lets a frame pass so that the destruction is carried out before the message arrives. From
    // here on r.analytics must not be used, which is why the check below reads the platform log.
    r.run.frame();

    r.run.push().receive(engine::PushMessage{});
    r.run.frame();
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(r.run.logs().contains("Received a new message"));
}

// [SECTION] Screen-event component

TEST(ToolKitFirebaseEvents, SendsItsScreenEventEachTimeItsObjectIsShownOnceReady) {
    AnalyticsRun r;
    engine::SceneObject& screen = r.run.rt().createObject("PausePanel");
    // Hidden before the component is added, so that adding it does not already count as being
    // shown.
    screen.setActive(false);
    screen.add<game::ToolKit_Firebase_Events>().FirebaseEvents =
        game::ToolKit_Firebase_Events::Events::PauseScreen;

    screen.setActive(true);
    screen.setActive(false);
    // An event from a screen shown too early is lost, not postponed: the final check finds only
    // the two later ones.
    EXPECT_THAT(r.run.queued(), IsEmpty()) << "shown before the set-up";

    r.setUp();
    for (int i = 0; i < 2; ++i) {
        screen.setActive(true);
        screen.setActive(false);
    }
    EXPECT_THAT(r.run.queued(), ElementsAre("GamePasued_Screen", "GamePasued_Screen"));
}

TEST(ToolKitFirebaseEvents, EachValueSendsItsScreensEvent) {
    // Listed in the order of the enum's numeric values, starting at 0. Inserting or moving an
    // enumerator shifts the events of existing scenes that store the number, and fails here.
    const char* expected[] = {
        "Splash_Screen",     "Main_Menu_Screen", "Garage_Screen",     "Caharcter_Selection_Screen",
        "Setting_Screen",    "Exit_Screen",      "Shop_Screen",       "LevelSelection_Screen",
        "GamePasued_Screen", "Gameplay_Screen",  "GameFailed_Screen", "GameComplete_Screen",
        "Mode_Screen",       "Weather_Screen",   "Enviorment_Screen", "Difficulity_Screen",
    };
    AnalyticsRun r;
    r.setUp();
    engine::SceneObject& screen = r.run.rt().createObject("Screen");
    screen.setActive(false);
    auto& events = screen.add<game::ToolKit_Firebase_Events>();
    // Runs through 17 values for 16 expected names. The field is changed while the object is
    // hidden, and the next activation has to use the new value.
    for (int value = 0; value <= 16; ++value) {
        events.FirebaseEvents = static_cast<game::ToolKit_Firebase_Events::Events>(value);
        screen.setActive(true);
        screen.setActive(false);
    }
    EXPECT_THAT(r.run.queued(), ElementsAreArray(expected)) << "16 sends nothing";
}
