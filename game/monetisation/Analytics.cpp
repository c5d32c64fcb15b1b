/*
 * Sets up the analytics and push services once the player has consented, and sends the game's
 * named events. InIt starts a dependency check whose answer leads to InitializeFirebase, which
 * configures the services, registers the push handlers and then raises `isFirebaseInitialized`.
 * Screen, level and progress events are not sent until that flag is up, while the diagnostic
 * operations ask for consent instead. Most push results come back through LogTaskCompletion into
 * DebugLog, which keeps a size-limited text beside the normal log.
 */
#include "game/monetisation/Analytics.h"

#include "engine/core/log.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "game/monetisation/AdManager.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace game {

namespace {

using engine::AnalyticsParameter;
using engine::TaskResult;

// Text from a push message written so that it cannot start a log line of its own.
std::string escapeControls(std::string_view text) {
    // A title made of "Hi", a line feed and "x" comes out as the single line Hi\nx. Bytes from
    // 0x80 up pass unchanged, so UTF-8 text stays readable.
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test for
        // being below 0x20; the unsigned value prevents that.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Room for the backslash, the x, two hex digits and the closing null: byte 7 gives
            // \x07.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

// Level indexes are 0-based in the game and reported 1-based.
std::string levelEventName(int levelIndex, std::string_view suffix) {
    // Index 0 with "Start" gives Level1Start. Widening before adding 1 keeps the largest int from
    // overflowing.
    return "Level" + std::to_string(static_cast<long long>(levelIndex) + 1) + std::string(suffix);
}

} // namespace

engine::AnalyticsService& Analytics::service() const {
    return runtime().model<engine::AnalyticsService>();
}

engine::PushService& Analytics::push() const {
    return runtime().model<engine::PushService>();
}

bool Analytics::consented(std::string_view request) {
    return gate_.admits(runtime(), log(), "Analytics", request);
}

void Analytics::onCreate() {
    deviceId = runtime().model<engine::DeviceServices>().deviceId();
}

// Takes the push handlers off the service, since their callbacks call into this component.
void Analytics::onDestroy() {
    unregisterPushHandlers();
}

// [SECTION] Set-up

void Analytics::InIt() {
    if (!consented("InIt")) {
        return;
    }
    // Raised before the request, so that an answer delivered during the call is not overwritten
    // and the check left looking unfinished.
    checkPending_ = true;
    service().checkDependencies(
        {*this, [this](engine::DependencyStatus status) { dependenciesChecked(status); }});
}

void Analytics::dependenciesChecked(engine::DependencyStatus status) {
    // Cleared for each status, a failed one included; otherwise AdManager would take the check as
    // still under way and never run the set-up again.
    checkPending_ = false;
    dependencyStatus = status;
    if (status == engine::DependencyStatus::Available) {
        InitializeFirebase();
        return;
    }
    log().error("Could not resolve all Firebase dependencies: " +
                std::string(engine::dependencyStatusName(status)));
}

void Analytics::InitializeFirebase() {
    // Asked again although InIt has asked already, because this is also an operation of its own
    // and can be called without InIt.
    if (!consented("InitializeFirebase")) {
        return;
    }
    DebugLog("Enabling data collection.");
    service().setCollectionEnabled(true);
    DebugLog("Set user properties.");
    service().setUserProperty("sign_up_method", "Google");
    // The user id is the device id that onCreate read, so onCreate has to run before the set-up.
    service().setUserId(deviceId);
    service().setSessionTimeout(std::chrono::minutes(30));
    // Raised before the push calls, whereas `isFirebaseInitialized` comes after them. If one of
    // those calls throws, events stay unsent and AdManager can still run the set-up again.
    firebaseInitialized = true;
    registerPushHandlers();
    push().subscribe(topic, {*this, [this](const TaskResult& task) {
                                 LogTaskCompletion(task, "SubscribeAsync");
                             }});
    DebugLog("Firebase Messaging Initialized");
    push().requestPermission({*this, [this](const TaskResult& task) {
                                  LogTaskCompletion(task, "RequestPermissionAsync");
                              }});
    // From here on the event methods send. Either this flag or `firebaseLoaded` stops AdManager
    // from repeating the set-up, and `firebaseLoaded` is also one of the three flags its onUpdate
    // waits for.
    isFirebaseInitialized = true;
    AdManager::Instance(runtime())->firebaseLoaded = true;
}

// A second set-up keeps the first registration, so each message is logged once.
void Analytics::registerPushHandlers() {
    if (!messageHandler_) {
        messageHandler_ = push().onMessageReceived(
            {*this, [this](const engine::PushMessage& message) { OnMessageReceived(message); }});
    }
    if (!tokenHandler_) {
        tokenHandler_ = push().onTokenReceived(
            {*this, [this](const std::string& token) { OnTokenReceived(token); }});
    }
}

void Analytics::unregisterPushHandlers() {
    // A component that never finished its set-up has no handlers, so its destruction does not look
    // up the push service at all.
    if (messageHandler_ || tokenHandler_) {
        push().off(messageHandler_);
        push().off(tokenHandler_);
    }
    // Emptied so that a second call does nothing and registerPushHandlers can register afresh.
    messageHandler_ = {};
    tokenHandler_ = {};
}

// [SECTION] Diagnostics

void Analytics::DebugLog(const std::string& s) {
    // Each message goes to the normal log and to `logText`, where it ends with a newline; trimLog
    // relies on that to cut between lines. The scroll position is then set to the end to follow
    // the newest line.
    log().info(s);
    logText += s;
    logText += '\n';
    trimLog();
    scrollViewVector.y = kScrolledToEnd;
}

// Drops the oldest whole lines until the text fits.
void Analytics::trimLog() {
    const auto limit = static_cast<size_t>(kMaxLogSize);
    if (logText.size() <= limit) {
        return;
    }
    // At least 1 here because of the return above, so `excess - 1` cannot wrap around.
    const size_t excess = logText.size() - limit;
    // The search starts at the last character that has to go, so a line ending exactly there is
    // enough. With a limit of 10 and three lines of 5 characters each, newline included, the
    // excess is 5; the search from index 4 finds the newline at 4, and erasing 5 characters leaves
    // exactly 10.
    const size_t cut = logText.find('\n', excess - 1);
    // Needs a text without a final newline, which DebugLog does not produce. A newest line that is
    // longer than the limit by itself takes the other way: its own newline is found and the whole
    // text goes.
    if (cut == std::string::npos) {
        logText.clear();
        return;
    }
    logText.erase(0, cut + 1);
}

// Returns true just for a task that completed. A cancelled or faulted one is logged and gives
// false; a task in none of the three states gives false without a line. The callbacks in this
// class use it for its logging and ignore the result.
bool Analytics::LogTaskCompletion(const TaskResult& task, const std::string& operation) {
    if (task.cancelled()) {
        DebugLog(operation + " canceled.");
        return false;
    }
    if (task.faulted()) {
        DebugLog(operation + " encounted an error.");
        for (const engine::SdkError& error : task.errors) {
            // Only an error from the SDK has a code with a name to print, as in "Error.<name>:
            // message"; any other error is logged by its message alone.
            const std::string prefix =
                error.fromSdk
                    ? "Error." + std::string(engine::PushService::errorName(error.code)) + ": "
                    : std::string();
            DebugLog(prefix + error.message);
        }
        return false;
    }
    if (task.completed()) {
        DebugLog(operation + " completed");
        return true;
    }
    return false;
}

// Writes one line for each part that is present and skips empty ones. Whatever text the message
// brings goes through escapeControls first, so a line feed in a title or a data value cannot look
// like a separate log entry.
void Analytics::OnMessageReceived(const engine::PushMessage& message) {
    DebugLog("Received a new message");
    if (message.notification) {
        DebugLog("title: " + escapeControls(message.notification->title));
        DebugLog("body: " + escapeControls(message.notification->body));
        if (!message.notification->androidChannelId.empty()) {
            DebugLog("android channel_id: " +
                     escapeControls(message.notification->androidChannelId));
        }
    }
    if (!message.from.empty()) {
        DebugLog("from: " + escapeControls(message.from));
    }
    if (!message.link.empty()) {
        DebugLog("link: " + escapeControls(message.link));
    }
    if (!message.data.empty()) {
        DebugLog("data:");
        for (const auto& [key, value] : message.data) {
            // Keys are escaped as well as values, since both come from the sender.
            DebugLog("  " + escapeControls(key) + ": " + escapeControls(value));
        }
    }
}

// Logs that a token came but not the token itself; the callback in GetToken ignores its text too.
void Analytics::OnTokenReceived(const std::string& /*token*/) {
    DebugLog("Received Registration Token");
}

// [SECTION] Sending

void Analytics::sendIfReady(std::string_view name) {
    // An exception from logEvent goes on to the caller here; sendGuarded is the variant that logs
    // it instead.
    if (isFirebaseInitialized) {
        service().logEvent(name);
    }
}

// For events whose failure must not stop the caller: an error in sending becomes a log line, and
// the game code that reported the event carries on.
void Analytics::sendGuarded(std::string_view name) {
    if (!isFirebaseInitialized) {
        return;
    }
    try {
        service().logEvent(name);
    } catch (const std::exception& e) {
        log().error(e.what());
    }
}

// [SECTION] Screen events

void Analytics::Splash_Screen_Event() {
    // In this group the quoted string is what gets sent, and it can differ from the method's name:
    // GameRevive_Event sends GameRevive_Screen. Analytics counts by that string, so changing one
    // starts a new event instead of continuing the old count.
    sendIfReady("Splash_Screen");
}
void Analytics::Main_Menu_Screen_Event() {
    sendIfReady("Main_Menu_Screen");
}
void Analytics::Character_Selection_Screen_Event() {
    sendIfReady("Caharcter_Selection_Screen");
}
void Analytics::Loading_Screen_Event() {
    sendIfReady("Loading_Screen");
}
void Analytics::Gameplay_Screen_Event() {
    sendIfReady("Gameplay_Screen");
}
void Analytics::GameComplete_Screen_Event() {
    sendIfReady("GameComplete_Screen");
}
void Analytics::GameEnd_Screen_Event() {
    // Sent through the guarded path, as is GameRevive_Event; the other screen events let an error
    // through.
    sendGuarded("GameEnd_Screen_Event");
}
void Analytics::GameFailed_Screen_Event() {
    sendIfReady("GameFailed_Screen");
}
void Analytics::GameRevive_Event() {
    sendGuarded("GameRevive_Screen");
}
void Analytics::GamePaused_Screen_Event() {
    sendIfReady("GamePasued_Screen");
}
void Analytics::Shop_Screen_Event() {
    sendIfReady("Shop_Screen");
}
void Analytics::Setting_Screen_Event() {
    sendIfReady("Setting_Screen");
}
void Analytics::Exit_Screen_Event() {
    sendIfReady("Exit_Screen");
}
void Analytics::Garage_Screen_Event() {
    sendIfReady("Garage_Screen");
}
void Analytics::LevelSelection_Screen_Event() {
    sendIfReady("LevelSelection_Screen");
}
void Analytics::Mode_Screen_Event() {
    sendIfReady("Mode_Screen");
}
void Analytics::Weather_Screen_Event() {
    sendIfReady("Weather_Screen");
}
void Analytics::Enviorment_Screen_Event() {
    sendIfReady("Enviorment_Screen");
}
void Analytics::Difficulity_Screen_Event() {
    sendIfReady("Difficulity_Screen");
}

// [SECTION] Level and progress events

void Analytics::Modes_Start_Level_Event(int LevelNumber) {
    // Tests the flag itself instead of calling sendIfReady, because the name is also logged, and
    // only after it was sent. For index 4 both the event and the log line read Level5Start.
    if (!isFirebaseInitialized) {
        return;
    }
    const std::string name = levelEventName(LevelNumber, "Start");
    service().logEvent(name);
    log().info(name);
}

void Analytics::Modes_End_Level_Event(int LevelNumber) {
    // Sends Level5End for index 4; unlike the start event it leaves no line in the log.
    sendIfReady(levelEventName(LevelNumber, "End"));
}

// Sends the very event of Modes_Start_Level_Event, so a level start reported through both is
// counted twice. The same goes for End_Level_Event and its counterpart.
void Analytics::Start_Level_Event(int LevelNumber) {
    Modes_Start_Level_Event(LevelNumber);
}

void Analytics::End_Level_Event(int LevelNumber) {
    Modes_End_Level_Event(LevelNumber);
}

void Analytics::LevelNumber_Event(int levelnumber) {
    if (isFirebaseInitialized) {
        // The number goes out as given, without the 1 that levelEventName adds: 4 is reported as
        // level 4 here but as Level5Start there.
        service().logEvent("level_up", "level", static_cast<std::int64_t>(levelnumber));
    }
}

void Analytics::Score_Event(int score) {
    if (isFirebaseInitialized) {
        service().logEvent("post_score", "score", score);
    }
}

void Analytics::Carrer_Modes_Event() {
    sendIfReady("Carrer_Mode");
}
void Analytics::Cargo_Modes_Event() {
    sendIfReady("Cargo_Mode");
}

void Analytics::Start_NewLEVEl_Event() {
    // Logged before the readiness test inside sendGuarded, so this line shows up even when the
    // event is not sent. The three methods below do the same.
    log().info("Start_NewLEVEl_Event");
    sendGuarded("Start_NewLEVEl_Event");
}

void Analytics::Total_LevelHurdles_Event(int val) {
    // Counted from 1 like the level names: 0 gives levelPatch#1. The widening again keeps the
    // addition from overflowing.
    const std::string name = "levelPatch#" + std::to_string(static_cast<long long>(val) + 1);
    log().info(name);
    sendGuarded(name);
}

void Analytics::Total_LevelEnemy_Event(int val) {
    // Used as it comes, with no 1 added: 3 gives Enemy#3.
    const std::string name = "Enemy#" + std::to_string(val);
    log().info(name);
    sendGuarded(name);
}

void Analytics::Boos_Level_Event() {
    log().info("BossLevelStart");
    sendGuarded("BossLevelStart");
}

// [SECTION] Diagnostics, not gated by the set-up

void Analytics::AnalyticsLogin() {
    // Consent is the sole condition here and in the operations below; `isFirebaseInitialized` is
    // not looked at, so they can reach the services before the set-up has finished.
    if (!consented("AnalyticsLogin")) {
        return;
    }
    DebugLog("Logging a login event.");
    service().logEvent("login");
}

void Analytics::AnalyticsProgress() {
    if (!consented("AnalyticsProgress")) {
        return;
    }
    DebugLog("Logging a progress event.");
    service().logEvent("progress", "percent", 0.4F);
}

void Analytics::AnalyticsScore() {
    if (!consented("AnalyticsScore")) {
        return;
    }
    DebugLog("Logging a post-score event.");
    // The same event and parameter as Score_Event, with a fixed 42, so a call adds to the same
    // figures as real scores.
    service().logEvent("post_score", "score", 42);
}

void Analytics::AnalyticsGroupJoin() {
    if (!consented("AnalyticsGroupJoin")) {
        return;
    }
    DebugLog("Logging a group join event.");
    service().logEvent("join_group", "group_id", "spoon_welders");
}

void Analytics::AnalyticsLevelUp() {
    if (!consented("AnalyticsLevelUp")) {
        return;
    }
    DebugLog("Logging a level up event.");
    // Shares its event name with LevelNumber_Event but carries three parameters of different
    // types: a 64-bit integer, a text and a float.
    service().logEvent("level_up", {AnalyticsParameter{"level", static_cast<std::int64_t>(5)},
                                    AnalyticsParameter{"character", "mrspoon"},
                                    AnalyticsParameter{"hit_accuracy", 3.14F}});
}

void Analytics::ResetAnalyticsData() {
    if (!consented("ResetAnalyticsData")) {
        return;
    }
    DebugLog("Reset analytics data.");
    service().resetAnalyticsData();
}

void Analytics::DisplayAnalyticsInstanceId() {
    if (!consented("DisplayAnalyticsInstanceId")) {
        return;
    }
    // The answer arrives in the callback, not as a return value. Whatever is neither cancelled nor
    // faulted is taken as a success and its id is logged.
    service().getInstanceId({*this, [this](const TaskResult& task, const std::string& id) {
                                 if (task.cancelled()) {
                                     DebugLog("App instance ID fetch was canceled.");
                                 } else if (task.faulted()) {
                                     std::string reason;
                                     for (const engine::SdkError& error : task.errors) {
                                         // Puts the separator before each message but the first:
                                         // errors "a" and "b" give "a; b".
                                         reason += reason.empty() ? "" : "; ";
                                         reason += error.message;
                                     }
                                     DebugLog("Encounted an error fetching app instance ID " +
                                              reason);
                                 } else {
                                     DebugLog("App instance ID: " + id);
                                 }
                             }});
}

void Analytics::ToggleTokenOnInit() {
    if (!consented("ToggleTokenOnInit")) {
        return;
    }
    // Reads the current setting from the service and flips it. The line below logs the new value,
    // before it is applied.
    const bool enabled = !push().tokenRegistrationOnInitEnabled();
    DebugLog(std::string("Set TokenRegistrationOnInitEnabled to ") + (enabled ? "True" : "False"));
    push().setTokenRegistrationOnInitEnabled(enabled);
}

// A second operation name for the same toggle; calling both flips the setting back.
void Analytics::Toggle_Token_On_Init() {
    ToggleTokenOnInit();
}

void Analytics::Subscribe() {
    if (!consented("Subscribe")) {
        return;
    }
    // InitializeFirebase already subscribes to the same `topic`, so this mainly matters after
    // Unsubscribe. The field is read at each call: if it changes between the two, Unsubscribe
    // names the new topic and the earlier subscription stays.
    push().subscribe(topic, {*this, [this](const TaskResult& task) {
                                 LogTaskCompletion(task, "SubscribeAsync");
                             }});
}

void Analytics::Unsubscribe() {
    if (!consented("Unsubscribe")) {
        return;
    }
    push().unsubscribe(topic, {*this, [this](const TaskResult& task) {
                                   LogTaskCompletion(task, "UnsubscribeAsync");
                               }});
}

void Analytics::GetToken() {
    if (!consented("GetToken")) {
        return;
    }
    push().getToken({*this, [this](const TaskResult& task, const std::string& /*token*/) {
                         LogTaskCompletion(task, "GetTokenAsync");
                     }});
}

void Analytics::DeleteToken() {
    if (!consented("DeleteToken")) {
        return;
    }
    push().deleteToken(
        {*this, [this](const TaskResult& task) { LogTaskCompletion(task, "DeleteTokenAsync"); }});
}

// Entries added with property have just a getter, while those added with field give a pointer to
// the member itself. Thus `logText`, the device id and the set-up flags are exposed through
// getters, and `topic` and the scroll positions as fields. `dependencyStatus` is shown as its
// number.
void Analytics::describe(engine::KindRegistry& registry) {
    registry.add<Analytics>("Analytics")
        .property("deviceId", [](const Analytics& a) { return a.deviceId; })
        .field("controlsScrollViewVector", &Analytics::controlsScrollViewVector)
        .field("scrollViewVector", &Analytics::scrollViewVector)
        .property("logText", [](const Analytics& a) { return a.logText; })
        .property("kMaxLogSize", [](const Analytics&) { return Analytics::kMaxLogSize; })
        .property("dependencyStatus",
                  [](const Analytics& a) { return static_cast<int>(a.dependencyStatus); })
        .property("firebaseInitialized", [](const Analytics& a) { return a.firebaseInitialized; })
        .property("isFirebaseInitialized",
                  [](const Analytics& a) { return a.isFirebaseInitialized; })
        .field("topic", &Analytics::topic)
        .op("InIt", &Analytics::InIt)
        .op("InitializeFirebase", &Analytics::InitializeFirebase)
        .op("DebugLog", &Analytics::DebugLog)
        .op("Splash_Screen_Event", &Analytics::Splash_Screen_Event)
        .op("Main_Menu_Screen_Event", &Analytics::Main_Menu_Screen_Event)
        .op("Character_Selection_Screen_Event", &Analytics::Character_Selection_Screen_Event)
        .op("Loading_Screen_Event", &Analytics::Loading_Screen_Event)
        .op("Gameplay_Screen_Event", &Analytics::Gameplay_Screen_Event)
        .op("GameComplete_Screen_Event", &Analytics::GameComplete_Screen_Event)
        .op("GameEnd_Screen_Event", &Analytics::GameEnd_Screen_Event)
        .op("GameFailed_Screen_Event", &Analytics::GameFailed_Screen_Event)
        .op("GameRevive_Event", &Analytics::GameRevive_Event)
        .op("GamePaused_Screen_Event", &Analytics::GamePaused_Screen_Event)
        .op("Shop_Screen_Event", &Analytics::Shop_Screen_Event)
        .op("Setting_Screen_Event", &Analytics::Setting_Screen_Event)
        .op("Exit_Screen_Event", &Analytics::Exit_Screen_Event)
        .op("Garage_Screen_Event", &Analytics::Garage_Screen_Event)
        .op("LevelSelection_Screen_Event", &Analytics::LevelSelection_Screen_Event)
        .op("Mode_Screen_Event", &Analytics::Mode_Screen_Event)
        .op("Weather_Screen_Event", &Analytics::Weather_Screen_Event)
        .op("Enviorment_Screen_Event", &Analytics::Enviorment_Screen_Event)
        .op("Difficulity_Screen_Event", &Analytics::Difficulity_Screen_Event)
        .op("Modes_Start_Level_Event", &Analytics::Modes_Start_Level_Event)
        .op("Modes_End_Level_Event", &Analytics::Modes_End_Level_Event)
        .op("Start_Level_Event", &Analytics::Start_Level_Event)
        .op("End_Level_Event", &Analytics::End_Level_Event)
        .op("LevelNumber_Event", &Analytics::LevelNumber_Event)
        .op("Score_Event", &Analytics::Score_Event)
        .op("Carrer_Modes_Event", &Analytics::Carrer_Modes_Event)
        .op("Cargo_Modes_Event", &Analytics::Cargo_Modes_Event)
        .op("Start_NewLEVEl_Event", &Analytics::Start_NewLEVEl_Event)
        .op("Total_LevelHurdles_Event", &Analytics::Total_LevelHurdles_Event)
        .op("Total_LevelEnemy_Event", &Analytics::Total_LevelEnemy_Event)
        .op("Boos_Level_Event", &Analytics::Boos_Level_Event)
        .op("AnalyticsLogin", &Analytics::AnalyticsLogin)
        .op("AnalyticsProgress", &Analytics::AnalyticsProgress)
        .op("AnalyticsScore", &Analytics::AnalyticsScore)
        .op("AnalyticsGroupJoin", &Analytics::AnalyticsGroupJoin)
        .op("AnalyticsLevelUp", &Analytics::AnalyticsLevelUp)
        .op("ResetAnalyticsData", &Analytics::ResetAnalyticsData)
        .op("DisplayAnalyticsInstanceId", &Analytics::DisplayAnalyticsInstanceId)
        .op("ToggleTokenOnInit", &Analytics::ToggleTokenOnInit)
        .op("Toggle_Token_On_Init", &Analytics::Toggle_Token_On_Init)
        .op("Subscribe", &Analytics::Subscribe)
        .op("Unsubscribe", &Analytics::Unsubscribe)
        .op("GetToken", &Analytics::GetToken)
        .op("DeleteToken", &Analytics::DeleteToken);
}

} // namespace game
