// The local analytics service and its queue, and the local push service.

#include "tests/engine/sdk/sdk_fixture.h"
#include "tests/support/runtime_fixture.h"

#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using sdk_testing::SdkRun;
using testing::ElementsAre;
using testing_support::TempDir;

namespace {

// Drives the analytics and push services through simulated runs, where a test makes a call, checks
// that nothing has come back yet, advances the run past the service's delay and then checks the
// outcome. Analytics results are read from the run's queue, from the queue file on disk or from
// the trace, which also shows events that were dropped. Tests about stored data give the run a
// temporary directory, and a second run on the same directory sees what the first one left. The
// push tests follow tokens, topic requests and messages to their listeners, including listeners
// that are removed or whose owner is destroyed.
constexpr double kFrame = 1.0 / 60.0;

// Runs given the same directory share one stored queue. The directory has to outlive them, so the
// tests declare it before the run.
HeadlessOptions keptIn(const TempDir& dir) {
    HeadlessOptions options;
    options.dataDir = dir.path();
    return options;
}

// Keeps the order of the events, so one ElementsAre check covers which events are there and their
// sequence.
std::vector<std::string> names(const std::vector<QueuedEvent>& events) {
    std::vector<std::string> out;
    for (const QueuedEvent& e : events) {
        out.push_back(e.name);
    }
    return out;
}

// An empty component that serves only as the owner a callback can be tied to.
class Holder : public Component {};

} // namespace

// [SECTION] Dependency check

TEST(LocalAnalytics, TheDependencyCheckAnswersLaterOnTheMainThread) {
    struct Case {
        bool unavailable;
        float timeScale;
        DependencyStatus expected;
    };
    // The case with time scale 0 shows that the answer does not depend on scaled game time: with
    // the game paused it must still arrive after the same advance.
    for (const Case c : {Case{false, 1.0f, DependencyStatus::Available},
                         Case{false, 0.0f, DependencyStatus::Available},
                         Case{true, 1.0f, DependencyStatus::UnavailableMissing}}) {
        SCOPED_TRACE(std::string(dependencyStatusName(c.expected)) + " at time scale " +
                     std::to_string(c.timeScale));
        HeadlessOptions options;
        options.analyticsUnavailable = c.unavailable;
        SdkRun run(1, options);
        run.rt().clock().setTimeScale(c.timeScale);
        // Empty means no answer yet, which a plain status could not express, since Available is
        // itself the value 0.
        std::optional<DependencyStatus> answer;
        run.analytics().checkDependencies([&answer](DependencyStatus s) { answer = s; });
        EXPECT_FALSE(answer) << "the answer never comes inside the call";
        // One frame more than the delay, so that rounding in the summed frame steps cannot leave
        // the clock just short of the due time.
        run.advance(run.analytics().settings().dependencyCheckSeconds + kFrame);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.expected);
        // Pins the numeric values of the statuses as well as their names: 0 for available, 3 for
        // missing.
        EXPECT_EQ(static_cast<int>(*answer), c.unavailable ? 3 : 0);
    }
}

// [SECTION] Events and the queue

TEST(LocalAnalytics, EventsBeforeCollectionIsOnAreDroppedAndAfterAreQueued) {
    SdkRun run;
    LocalAnalytics& analytics = run.analytics();
    // A new run starts with collection off, so this event and the next are dropped rather than
    // held back until collection is switched on.
    analytics.logEvent("Splash_Screen");
    analytics.logEvent("ad_impression", {{"ad_platform", "AppLovin"}, {"value", 0.01}});
    analytics.setCollectionEnabled(true);
    analytics.setUserId("device-1");
    analytics.logEvent("Level1Start");
    // Switching collection off stops later events but leaves Level1Start, already queued, where it
    // is.
    analytics.setCollectionEnabled(false);
    analytics.logEvent("Level1End");

    EXPECT_THAT(names(analytics.queue().events()), ElementsAre("Level1Start"));
    EXPECT_EQ(analytics.queue().events()[0].userId, "device-1");

    std::vector<std::string> lines;
    for (const auto& line : run.traced("analytics")) {
        // The trace also holds lines for calls such as set_collection_enabled, which carry no
        // event key and are skipped here.
        if (line.contains("event")) {
            // A line without a dropped key counts as queued. Dropped events are traced too, so the
            // trace lists four events where the queue holds one.
            lines.push_back(line["event"].get<std::string>() +
                            (line.value("dropped", false) ? " dropped" : " queued"));
        }
    }
    EXPECT_THAT(lines, ElementsAre("Splash_Screen dropped", "ad_impression dropped",
                                   "Level1Start queued", "Level1End dropped"));
}

TEST(LocalAnalytics, ParametersKeepTheirTypesAndOrder) {
    SdkRun run;
    run.analytics().setCollectionEnabled(true);
    run.analytics().logEvent("ad_impression", {{"ad_platform", "AppLovin"},
                                               {"ad_source", std::string("Ferrowind Media")},
                                               {"value", 0.0125},
                                               {"currency", "USD"}});
    run.analytics().logEvent(
        "level_up", {{"level", int64_t{5}}, {"character", "mrspoon"}, {"hit_accuracy", 3.14f}});
    run.analytics().logEvent("post_score", "score", 42);
    run.analytics().logEvent("progress", "percent", 0.4f);

    const auto events = run.analytics().queue().events();
    ASSERT_EQ(events.size(), 4U);
    // Comparing the dumped text checks the order of the keys along with their values and types.
    EXPECT_EQ(
        events[0].parameters.dump(),
        R"({"ad_platform":"AppLovin","ad_source":"Ferrowind Media","value":0.0125,"currency":"USD"})");
    EXPECT_TRUE(events[1].parameters["level"].is_number_integer());
    // 3.14f widened to double is not the double 3.14, so the expected value takes the same route
    // through float.
    EXPECT_EQ(events[1].parameters["hit_accuracy"].get<double>(), static_cast<double>(3.14f));
    EXPECT_TRUE(events[2].parameters["score"].is_number_integer());
    EXPECT_EQ(events[2].parameters["score"], 42);
    EXPECT_TRUE(events[3].parameters["percent"].is_number_float());
    // This is 0.4f widened to double; comparing with 0.4 would fail.
    EXPECT_EQ(events[3].parameters["percent"].get<double>(), 0.4000000059604645);

    const auto traced = run.traced("analytics");
    EXPECT_EQ(traced.back()["params"]["percent"], 0.4000000059604645);
}

TEST(LocalAnalytics, QueuedEventsSurviveTheProcess) {
    TempDir dir;
    {
        // The inner block ends the run before the next one opens the same directory, which stands
        // in for a process exiting and starting again.
        SdkRun run(1, keptIn(dir));
        run.analytics().setCollectionEnabled(true);
        run.analytics().setUserId("device-1");
        // Moves the clock off zero, so that the stored time of the first event, 2.0, can be told
        // from a default.
        run.advance(2.0);
        run.analytics().logEvent("Gameplay_Screen");
        run.analytics().logEvent("Level3Start", "level", 3);
    }
    std::string instanceId;
    {
        SdkRun run(1, keptIn(dir));
        instanceId = run.analytics().instanceId();
        run.analytics().logEvent("dropped: collection is off again in a new run");
        run.analytics().setCollectionEnabled(true);
        run.analytics().logEvent("Main_Menu_Screen");
        // The session count carries on from the stored one: the first run was session 1, so this
        // one is 2, although the collection setting was not carried over.
        EXPECT_EQ(run.analytics().session(), 2);
    }
    std::string error;
    const auto events = readAnalyticsQueue(dir.path(), error);
    ASSERT_TRUE(events) << error;
    EXPECT_THAT(names(*events), ElementsAre("Gameplay_Screen", "Level3Start", "Main_Menu_Screen"));
    const QueuedEvent& first = (*events)[0];
    // The time may be a rounding error away from 2.0, hence the tolerance.
    EXPECT_NEAR(first.time, 2.0, 1e-9);
    EXPECT_EQ(first.session, 1);
    EXPECT_EQ(first.userId, "device-1");
    EXPECT_EQ((*events)[1].parameters["level"], 3);
    EXPECT_EQ((*events)[2].session, 2);
    EXPECT_EQ((*events)[2].userId, "") << "the user id belongs to the run that set it";
    // An event logged without parameters is written with an empty object, not with null or a
    // missing key.
    EXPECT_EQ(first.json()["params"], nlohmann::ordered_json::object());

    SdkRun third(1, keptIn(dir));
    EXPECT_EQ(third.analytics().instanceId(), instanceId) << "the instance id is kept";
    EXPECT_EQ(instanceId.size(), 32U);
}

TEST(LocalAnalytics, ListingADirectoryWithoutAQueueFindsNothing) {
    TempDir dir;
    std::string error;
    const auto events = readAnalyticsQueue(dir.path(), error);
    // A missing queue is a success with an empty list. The unreadable file below gives no result
    // at all and fills in the error, so callers can tell the two apart.
    ASSERT_TRUE(events);
    EXPECT_TRUE(events->empty());

    dir.write("analytics.db", "this is not a database, and is long enough to be read as one");
    EXPECT_FALSE(readAnalyticsQueue(dir.path(), error));
    EXPECT_THAT(error, testing::HasSubstr("analytics.db: cannot be read as an analytics queue"));
}

TEST(LocalAnalytics, AnUnreadableQueueIsMovedAsideAndReplaced) {
    TempDir dir;
    dir.write("analytics.db", "this is not a database, and is long enough to be read as one");
    SdkRun run(1, keptIn(dir));
    // One log message is expected for the whole recovery; the next two checks look for its reason
    // and the new file name.
    EXPECT_EQ(run.logs().count("analytics: "), 1);
    EXPECT_TRUE(run.logs().contains("is unreadable"));
    EXPECT_TRUE(run.logs().contains("analytics.db.corrupt-1"));
    // The old file is kept under another name instead of being deleted.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "analytics.db.corrupt-1"));
    run.analytics().setCollectionEnabled(true);
    run.analytics().logEvent("Splash_Screen");
    std::string error;
    // The run is still open here, so the event must have reached the replacement file without
    // waiting for the run to end.
    EXPECT_THAT(names(*readAnalyticsQueue(dir.path(), error)), ElementsAre("Splash_Screen"));
}

TEST(LocalAnalytics, ResetClearsWhatIsKeptForTheInstallation) {
    TempDir dir;
    SdkRun run(1, keptIn(dir));
    LocalAnalytics& analytics = run.analytics();
    analytics.setCollectionEnabled(true);
    analytics.setUserId("device-1");
    analytics.setUserProperty("sign_up_method", "Google");
    analytics.logEvent("Splash_Screen");
    // A copy, so the reset cannot change the value it is compared with.
    const std::string before = analytics.instanceId();

    analytics.resetAnalyticsData();
    EXPECT_TRUE(analytics.queue().events().empty());
    EXPECT_EQ(analytics.userId(), "");
    EXPECT_TRUE(analytics.userProperties().empty());
    EXPECT_NE(analytics.instanceId(), before);
    EXPECT_TRUE(analytics.collectionEnabled()) << "collection stays as the game set it";

    std::optional<std::string> answered;
    analytics.getInstanceId([&answered](const TaskResult& r, const std::string& id) {
        EXPECT_TRUE(r.completed());
        answered = id;
    });
    EXPECT_FALSE(answered);
    run.advance(analytics.settings().requestSeconds + kFrame);
    // Comparing the optional directly also fails if no answer came, so no separate check is
    // needed.
    EXPECT_EQ(answered, analytics.instanceId());
}

TEST(LocalAnalytics, ASessionEndsAfterItsTimeoutWithoutActivity) {
    SdkRun run;
    LocalAnalytics& analytics = run.analytics();
    analytics.setCollectionEnabled(true);
    // With a timeout of 10 s, b comes 9 s after a and stays in its session, while c comes 10.5 s
    // after b and starts the next one.
    analytics.setSessionTimeout(std::chrono::seconds(10));
    EXPECT_EQ(analytics.sessionTimeout(), std::chrono::milliseconds(10000));
    analytics.logEvent("a");
    run.advance(9.0);
    analytics.logEvent("b");
    run.advance(10.5);
    analytics.logEvent("c");
    const auto events = analytics.queue().events();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].session, events[1].session);
    EXPECT_EQ(events[2].session, events[1].session + 1);
}

TEST(LocalAnalytics, TheTraceRecordsCalls) {
    SdkRun run;
    run.analytics().setCollectionEnabled(true);
    run.analytics().setUserProperty("sign_up_method", "Google");
    run.analytics().setSessionTimeout(std::chrono::minutes(30));
    const auto lines = run.traced("analytics");
    // Exactly one line for each of the three calls, so starting the run adds nothing to this
    // trace.
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0]["call"], "set_collection_enabled");
    EXPECT_EQ(lines[0]["enabled"], true);
    EXPECT_EQ(lines[1]["name"], "sign_up_method");
    EXPECT_EQ(lines[1]["value"], "Google");
    // The timeout is traced in seconds whatever unit it was given in: 30 minutes become 1800.
    EXPECT_EQ(lines[2]["seconds"], 1800.0);
}

// [SECTION] Push service

TEST(LocalPushService, TheTokenIsRegisteredWhenTheServiceStarts) {
    for (const bool onInit : {true, false}) {
        SCOPED_TRACE(onInit ? "registration at start" : "no registration at start");
        SdkRun run;
        LocalPushService& push = run.push();
        // Has to be set before the first listener is added, because that is what starts the
        // service and its registration.
        push.setTokenRegistrationOnInitEnabled(onInit);
        std::vector<std::string> tokens;
        // A full second with no listener, well over the 0.25 s a registration takes, shows that
        // time alone does not start the service.
        run.advance(1.0);
        EXPECT_EQ(push.token(), "") << "the service starts with its first listener";
        push.onTokenReceived([&tokens](const std::string& t) { tokens.push_back(t); });
        // With registration on, the token is due after 0.25 s. With it off, the wait is longer, so
        // a token that came by mistake would be seen.
        run.advance(push.tokenRegistrationOnInitEnabled() ? 0.25 + kFrame : 1.0);
        EXPECT_EQ(tokens.size(), onInit ? 1U : 0U);
        if (onInit) {
            EXPECT_EQ(tokens[0], push.token());
            EXPECT_THAT(tokens[0], testing::StartsWith("local:"));
        }
    }
}

TEST(LocalPushService, RequestsCompleteLaterWithTheirOutcome) {
    SdkRun run;
    LocalPushService& push = run.push();
    std::vector<std::string> results;
    // Builds a callback that records one line per outcome, such as "subscribe faulted
    // InvalidTopic". The label is captured by copy because the callback runs after this call has
    // returned, while results is captured by reference and must outlive the requests.
    const auto note = [&results](std::string what) {
        return [&results, what](const TaskResult& r) {
            std::string line = what + " " + std::string(taskStatusName(r.status));
            for (const SdkError& e : r.errors) {
                line += " " + std::string(PushService::errorName(e.code));
            }
            results.push_back(line);
        };
    };
    push.subscribe("TestTopic", note("subscribe"));
    // The space and the exclamation mark make the topic name invalid. The refusal arrives through
    // the callback with the same delay as a success, not inside the call.
    push.subscribe("bad topic!", note("subscribe"));
    push.requestPermission(note("permission"));
    EXPECT_TRUE(results.empty());
    run.advance(0.25 + kFrame);
    // The outcomes arrive in the order the requests were made, the failed one included.
    EXPECT_THAT(results, ElementsAre("subscribe completed", "subscribe faulted InvalidTopic",
                                     "permission completed"));
    EXPECT_THAT(push.topics(), ElementsAre("TestTopic"));
    EXPECT_TRUE(push.permissionRequested());

    results.clear();
    run.setOnline(false);
    push.unsubscribe("TestTopic", note("unsubscribe"));
    // The run stays offline until the first request has been answered; only then does the second
    // one go out online.
    run.advance(0.25 + kFrame);
    run.setOnline(true);
    push.unsubscribe("TestTopic", note("unsubscribe"));
    run.advance(0.25 + kFrame);
    EXPECT_THAT(results,
                ElementsAre("unsubscribe faulted ServiceUnavailable", "unsubscribe completed"));
    EXPECT_TRUE(push.topics().empty());
}

TEST(LocalPushService, GettingAndDeletingTheToken) {
    SdkRun run;
    LocalPushService& push = run.push();
    // With registration off, adding the listener below brings no token of its own, so the counts
    // come from the getToken calls.
    push.setTokenRegistrationOnInitEnabled(false);
    int heard = 0;
    push.onTokenReceived([&heard](const std::string&) { ++heard; });
    std::string got;
    push.getToken([&got](const TaskResult& r, const std::string& t) {
        EXPECT_TRUE(r.completed());
        got = t;
    });
    run.advance(0.25 + kFrame);
    EXPECT_EQ(got, push.token());
    EXPECT_EQ(heard, 1) << "a new token reaches the token listeners";

    bool deleted = false;
    push.deleteToken([&deleted](const TaskResult& r) { deleted = r.completed(); });
    run.advance(0.25 + kFrame);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(push.token(), "");
    // Asking again after a deletion creates a new token.
    push.getToken([&got](const TaskResult&, const std::string& t) { got = t; });
    run.advance(0.25 + kFrame);
    EXPECT_NE(got, "");
    // The count rises by just one over the deletion and the second request together.
    EXPECT_EQ(heard, 2);
}

TEST(LocalPushService, MessagesReachTheListenersStillRegistered) {
    SdkRun run;
    LocalPushService& push = run.push();
    SceneObject& object = run.rt().createObject("analytics");
    const Holder& owner = object.add<Holder>();
    std::vector<std::string> heard;
    // The token is kept so that this listener can be removed later. The next listener's token is
    // not kept, and it stays registered to the end.
    const ListenerToken mine =
        push.onMessageReceived({owner, [&heard](const PushMessage& m) {
                                    // Reads the notification without checking for it, so messages
                                    // sent while this listener is registered must carry one.
                                    heard.push_back("mine " + m.notification->title);
                                }});
    push.onMessageReceived([&heard](const PushMessage& m) { heard.push_back("other " + m.from); });
    const ListenerToken token = push.onTokenReceived([](const std::string&) {});

    PushMessage message;
    message.from = "/topics/TestTopic";
    message.notification = PushNotification{"Hello", "Body", "channel"};
    message.data = {{"key", "value"}};
    // Receiving only queues the message; the listeners hear it on the next frame, in the order
    // they registered.
    push.receive(message);
    EXPECT_TRUE(heard.empty());
    run.frame();
    EXPECT_THAT(heard, ElementsAre("mine Hello", "other /topics/TestTopic"));

    // As the analytics object does when it is destroyed: it unregisters its own handlers only.
    push.off(mine);
    // The same call removes listeners of either kind, message or token.
    push.off(token);
    push.receive(message);
    run.frame();
    EXPECT_THAT(heard,
                ElementsAre("mine Hello", "other /topics/TestTopic", "other /topics/TestTopic"));

    const auto lines = run.traced("push");
    const auto received = std::find_if(lines.begin(), lines.end(), [](const nlohmann::json& l) {
        // The default covers trace lines that have no event key.
        return l.value("event", "") == "message_received";
    });
    // Stops the test here if nothing was found, since the checks below dereference the iterator.
    ASSERT_NE(received, lines.end());
    EXPECT_EQ((*received)["title"], "Hello");
    EXPECT_EQ((*received)["data"]["key"], "value");
}

TEST(LocalPushService, AnOwnedCallbackIsDroppedWithItsOwner) {
    SdkRun run;
    SceneObject& object = run.rt().createObject("analytics");
    const Holder& owner = object.add<Holder>();
    bool called = false;
    run.push().subscribe("TestTopic", {owner, [&called](const TaskResult&) { called = true; }});
    // The owner goes while the request is still pending; the reference to it must not be used
    // after this.
    run.rt().destroy(object);
    // Longer than the 0.25 s the other requests take, so a callback that was still alive would
    // have run by now.
    run.advance(1.0);
    EXPECT_FALSE(called);
    EXPECT_THAT(run.push().topics(), ElementsAre("TestTopic")) << "the request itself still holds";
}
