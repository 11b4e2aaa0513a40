/*
 * Checks the Firebase simulators: event limits and consent in analytics, the dependency check,
 * remote config, the crash reporting switch and messaging tokens. Failures are scripted on the
 * simulator and then seen through the client calls, either as an exception from the call itself or
 * as a failed result delivered later. Remote config values pass through separate stages, from the
 * server to fetched to active, and the tests move them on one operation at a time. Await turns
 * those callback operations into plain return values by running frames until they answer.
 */
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;
using firebase::Parameter;

namespace {

class FirebaseSimTest : public services_test::SimFixture {
  protected:
    firebase::Analytics& analytics() { return sims->analytics(); }
    RemoteConfigSim& rc() { return sims->remoteConfig(); }

    // Builds n valid parameters named p0, p1 and so on, so that only their number can break a
    // limit.
    std::vector<Parameter> Params(size_t n) {
        std::vector<Parameter> p;
        for (size_t i = 0; i < n; ++i) p.emplace_back(std::string("p").append(std::to_string(i)), 1);
        return p;
    }
    // Runs one remote-config operation to its answer.
    firebase::TaskResult Await(
        const std::function<void(std::function<void(const firebase::TaskResult&)>)>& op) {
        std::optional<firebase::TaskResult> r;
        // The callback refers to the local r, so an operation has to answer within the five
        // seconds or not at all.
        op([&](const firebase::TaskResult& t) { r = t; });
        RunUntil([&] { return r.has_value(); }, 5, 0.1);
        EXPECT_TRUE(r);
        // Without an answer the test has already failed above; the faulted result only lets the
        // caller go on without reading an empty optional.
        return r.value_or(firebase::TaskResult::Faulted("no answer"));
    }
};

TEST_F(FirebaseSimTest, EventsBreakingTheClientsLimitsAreDroppedWithAWarning) {
    struct Case {
        const char* name;
        std::string event;
        std::vector<Parameter> params;
        bool kept;
    };
    // Forty characters is the longest name allowed, for events and parameters alike, so one more
    // character makes the first rejected length.
    const std::string forty(40, 'a');
    const Case cases[] = {
        {"plain name", "Level_Complete_1", {}, true},
        {"40 characters", forty, {}, true},
        {"41 characters", forty + "b", {}, false},
        {"starts with a digit", "1Level", {}, false},
        {"starts with an underscore", "_Level", {}, false},
        {"hyphen", "Level-Start", {}, false},
        {"space", "Level Start", {}, false},
        {"empty", "", {}, false},
        {"reserved firebase_", "firebase_start", {}, false},
        {"reserved google_", "google_start", {}, false},
        {"reserved ga_", "ga_start", {}, false},
        {"25 parameters", "many", Params(25), true},
        {"26 parameters", "many", Params(26), false},
        {"parameter name of 41", "p", {Parameter(forty + "x", 1)}, false},
        {"parameter name reserved", "p", {Parameter("ga_session", 1)}, false},
        {"parameter name with a dot", "p", {Parameter("a.b", 1)}, false},
        {"text value of 100", "p", {Parameter("v", std::string(100, 'x'))}, true},
        {"text value of 101", "p", {Parameter("v", std::string(101, 'x'))}, false},
        {"long numbers are fine", "p", {Parameter("v", int64_t{1} << 40), Parameter("d", 1e300)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sims->analyticsLog().clear();
        // Several cases share the event names "p" and "many", so a warning left from an earlier
        // case would match the search below.
        log().Clear();
        analytics().logEvent(c.event, c.params);
        EXPECT_EQ(sims->analyticsLog().count("firebase"), c.kept ? 1u : 0u);
        EXPECT_EQ(log().ContainsSubstring("Firebase Analytics: event '" + c.event + "' dropped: "), !c.kept);
    }
    // The drop counter is not reset between cases, so it adds up to the 14 rows marked false out
    // of 19.
    EXPECT_EQ(sims->analytics().droppedEvents(), 14);
}

TEST_F(FirebaseSimTest, KeptEventsCarryTypedParametersFrameAndTime) {
    Step(3, 0.1);
    analytics().logEvent("ad_impression", {Parameter("ad_platform", "AppLovin"), Parameter("LevelNo", 7),
                                           Parameter("value", 0.0025)});
    auto e = sims->analyticsLog().last("firebase", "ad_impression");
    ASSERT_TRUE(e);
    ASSERT_EQ(e->params.size(), 3u);
    EXPECT_EQ(e->params[0].type, "text");
    EXPECT_EQ(e->params[1].type, "int");
    EXPECT_EQ(e->params[1].value, 7);
    EXPECT_EQ(e->params[2].type, "double");
    // Three steps of 0.1 s were made before logging, so the event is stamped with frame 3 and time
    // 0.3.
    EXPECT_EQ(e->frame, 3);
    EXPECT_NEAR(e->time, 0.3, 1e-9);
}

TEST_F(FirebaseSimTest, ConsentCollectionAndThrowingCalls) {
    using firebase::ConsentStatus;
    using firebase::ConsentType;
    const std::map<ConsentType, ConsentStatus> granted{
        {ConsentType::AnalyticsStorage, ConsentStatus::Granted},
        {ConsentType::AdStorage, ConsentStatus::Granted}};
    // Consent is kept exactly as passed, while the call record holds it as text under names such
    // as ad_storage.
    analytics().setConsent(granted);
    EXPECT_EQ(sims->analytics().consent(), granted);
    EXPECT_EQ(sims->calls().last("firebase.analytics", "setConsent")->args["ad_storage"], "granted");

    sims->analytics().setConsentThrows("consent store locked");
    EXPECT_THROW(analytics().setConsent({}), std::runtime_error);
    sims->analytics().setLogEventThrows("not started");
    EXPECT_THROW(analytics().logEvent("x"), std::runtime_error);
    // The scripted exception stays in force until it is removed, and the logging checks below
    // would otherwise throw.
    sims->analytics().setLogEventThrows(std::nullopt);

    analytics().setAnalyticsCollectionEnabled(false);
    // An event logged while collection is off is discarded, not held back: its count is still 0
    // after collection has been switched on again.
    analytics().logEvent("while_off");
    analytics().setAnalyticsCollectionEnabled(true);
    analytics().logEvent("while_on");
    EXPECT_EQ(sims->analyticsLog().count("firebase", "while_off"), 0u);
    EXPECT_EQ(sims->analyticsLog().count("firebase", "while_on"), 1u);
}

TEST_F(FirebaseSimTest, DependencyCheckAnswersItsStatusWhenScripted) {
    // Queued for one check only. The first answer comes after 7 s, inside the 8 s run, and the
    // second check falls back to the default status, Available.
    sims->firebaseApp().queueDependencies(
        {firebase::DependencyStatus::UnavailableUpdating, Delivery::AfterSeconds(7)});
    std::vector<std::pair<std::string, double>> answers;
    auto ask = [&] {
        sims->firebaseApp().checkAndFixDependenciesAsync([&](firebase::DependencyStatus s) {
            answers.emplace_back(firebase::DependencyStatusName(s), Now());
        });
    };
    ask();
    RunFor(8, 0.1);
    ask();
    RunFor(1, 0.1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].first, "UnavailableUpdating");
    EXPECT_NEAR(answers[0].second, 7.0, 1e-6);
    EXPECT_EQ(answers[1].first, "Available");
}

TEST_F(FirebaseSimTest, ValuesComeFromActiveThenDefaultsThenStatic) {
    auto instance = rc().defaultInstance();
    ASSERT_TRUE(instance);
    rc().setRemoteValue("AdsConfig", "{remote}");
    rc().setRemoteValue("DuzIdaz_threshold", "0.05");
    // Defaults take effect once this operation completes and need no activation. Until remote
    // values are active, the threshold therefore reads 0.02 although the server already holds
    // 0.05.
    EXPECT_TRUE(Await([&](auto done) {
                    instance->setDefaultsAsync({{"DuzIdaz_threshold", 0.02}}, done);
                }).isCompletedSuccessfully());
    EXPECT_EQ(instance->getValue("DuzIdaz_threshold").source, firebase::ValueSource::DefaultValue);
    EXPECT_EQ(instance->getValue("DuzIdaz_threshold").doubleValue(), 0.02);
    EXPECT_EQ(instance->getValue("missing").source, firebase::ValueSource::StaticValue);

    Await([&](auto done) { instance->fetchAsync(std::chrono::hours(12), done); });
    // This key has no default either, so before activation it falls through to the static value
    // and not to the fetched one.
    EXPECT_EQ(instance->getValue("AdsConfig").source, firebase::ValueSource::StaticValue)
        << "fetched is not active";
    // Activation moves the fetched values into use, where they win over defaults: the threshold
    // changes from 0.02 to 0.05.
    Await([&](auto done) { instance->activateAsync(done); });
    EXPECT_EQ(instance->getValue("AdsConfig").stringValue(), "{remote}");
    EXPECT_EQ(instance->getValue("DuzIdaz_threshold").doubleValue(), 0.05);
    EXPECT_EQ(instance->getValue("AdsConfig").source, firebase::ValueSource::RemoteValue);
}

TEST_F(FirebaseSimTest, AFetchInsideTheCacheLifetimeIsAnsweredFromTheCache) {
    auto instance = rc().defaultInstance();
    rc().setRemoteValue("k", "one");
    Await([&](auto done) { instance->fetchAsync(std::chrono::seconds(60), done); });
    // Changes the value on the server only; the copy fetched before stays "one" until a fetch
    // really reaches the server.
    rc().setRemoteValue("k", "two");
    RunFor(30, 0.5);
    // About 30 s have passed since the first fetch, less than the 60 s allowed, so the operation
    // completes without asking the server.
    Await([&](auto done) { instance->fetchAsync(std::chrono::seconds(60), done); });
    EXPECT_EQ(rc().fetched().at("k"), "one");
    // Another 31 s bring the age of the cached values to at least 61 s, past the 60 s limit. The
    // next fetch is the second to reach the server.
    RunFor(31, 0.5);
    Await([&](auto done) { instance->fetchAsync(std::chrono::seconds(60), done); });
    EXPECT_EQ(rc().fetched().at("k"), "two");
    EXPECT_EQ(rc().fetchesFromServer(), 2);
    EXPECT_EQ(sims->calls().last("firebase.remoteConfig", "fetchAsync")->args["cacheExpirationSeconds"], 60);
}

TEST_F(FirebaseSimTest, OperationsFailAsScripted) {
    rc().queueSetDefaults(TaskOutcome::Throws("defaults store broken"));
    rc().queueFetch(TaskOutcome::Faulted("fetch throttled"));
    rc().queueFetch(TaskOutcome::Canceled("fetch canceled"));
    rc().queueActivate(TaskOutcome::Faulted("activate failed"));
    rc().setGetValueThrows("AdsConfig", "value store broken");
    auto instance = rc().defaultInstance();
    // Throws means that the call itself fails before any task exists, so the null callback is
    // never used and Await is not needed.
    EXPECT_THROW(instance->setDefaultsAsync({}, nullptr), std::runtime_error);
    auto fetched = Await([&](auto done) { instance->fetchAsync(std::chrono::hours(12), done); });
    EXPECT_TRUE(fetched.isFaulted());
    EXPECT_EQ(fetched.error, "fetch throttled");
    // The faulted fetch before this one does not count as a cached result: a second call within
    // the same 12 hours still gets the next queued outcome.
    EXPECT_TRUE(Await([&](auto done) { instance->fetchAsync(std::chrono::hours(12), done); }).isCanceled());
    EXPECT_TRUE(Await([&](auto done) { instance->activateAsync(done); }).isFaulted());
    EXPECT_THROW(instance->getValue("AdsConfig"), std::runtime_error);
    // Neither the faulted nor the canceled fetch leaves any values behind.
    EXPECT_TRUE(rc().fetched().empty());

    // Without an instance the accessor returns null, so callers have to check it before use.
    rc().setInstanceAvailable(false);
    EXPECT_EQ(rc().defaultInstance(), nullptr);
}

TEST_F(FirebaseSimTest, TypedReadersConvertOrThrow) {
    struct Case {
        std::string text;
        // An empty optional in these three fields means that the reader must throw
        // std::invalid_argument for this text.
        std::optional<int64_t> asLong;
        std::optional<double> asDouble;
        std::optional<bool> asBool;
    };
    const Case cases[] = {
        {"12", 12, 12.0, std::nullopt},
        {"-3", -3, -3.0, std::nullopt},
        {"0.02", std::nullopt, 0.02, std::nullopt},
        {"1", 1, 1.0, true},
        {"0", 0, 0.0, false},
        {"TRUE", std::nullopt, std::nullopt, true},
        {"off", std::nullopt, std::nullopt, false},
        {"", std::nullopt, std::nullopt, false},
        {"12abc", std::nullopt, std::nullopt, std::nullopt},
        {"{{{not json", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        const firebase::ConfigValue v{c.text, firebase::ValueSource::RemoteValue};
        if (c.asLong) {
            EXPECT_EQ(v.longValue(), *c.asLong);
        } else {
            EXPECT_THROW(v.longValue(), std::invalid_argument);
        }
        if (c.asDouble) {
            EXPECT_DOUBLE_EQ(v.doubleValue(), *c.asDouble);
        } else {
            EXPECT_THROW(v.doubleValue(), std::invalid_argument);
        }
        if (c.asBool) {
            EXPECT_EQ(v.booleanValue(), *c.asBool);
        } else {
            EXPECT_THROW(v.booleanValue(), std::invalid_argument);
        }
        EXPECT_EQ(v.stringValue(), c.text);
    }
    // Written in its short form, unlike std::to_string, which would give "0.020000".
    EXPECT_EQ(firebase::DefaultValueText(0.02), "0.02");
    EXPECT_EQ(firebase::DefaultValueText(true), "true");
    EXPECT_EQ(firebase::DefaultValueText(int64_t{12}), "12");
}

TEST_F(FirebaseSimTest, CrashlyticsSwitchMayThrow) {
    auto& c = sims->crashlytics();
    c.setCrashlyticsCollectionEnabled(false);
    EXPECT_FALSE(c.isCrashlyticsCollectionEnabled());
    c.setThrows("not configured");
    EXPECT_THROW(c.setCrashlyticsCollectionEnabled(true), std::runtime_error);
    // The throwing call must leave the switch as it was, so collection stays off although true was
    // asked for.
    EXPECT_FALSE(c.isCrashlyticsCollectionEnabled());
}

TEST_F(FirebaseSimTest, MessagingHandsTheTokenToEachSubscriber) {
    auto& m = sims->messaging();
    // The delay runs separately for each subscriber from the moment it subscribes, not once from
    // this call.
    m.setToken("token-1", Delivery::AfterSeconds(0.5));
    std::vector<std::string> first, second;
    m.subscribeTokenReceived([&](const std::string& t) { first.push_back(t); });
    RunFor(0.3, 0.1);
    // Subscribed at 0.3 s, so its token is due at 0.8 s. At the 0.6 s check the first handler has
    // had its token, due at 0.5 s, and this one has not.
    const int id = m.subscribeTokenReceived([&](const std::string& t) { second.push_back(t); });
    RunFor(0.3, 0.1);
    EXPECT_EQ(first, (std::vector<std::string>{"token-1"}));
    EXPECT_TRUE(second.empty());
    // Cancelled at 0.6 s with the delivery still pending, which must then not reach the handler.
    m.unsubscribeTokenReceived(id);
    RunFor(1, 0.1);
    EXPECT_TRUE(second.empty()) << "an unsubscribed handler hears nothing";
    m.injectToken("token-2");
    // An injected token also needs a frame to arrive. It goes to handlers already subscribed, so
    // the first one hears a second token.
    RunFor(0.1, 0.1);
    EXPECT_EQ(first, (std::vector<std::string>{"token-1", "token-2"}));

    // With no token set, a new subscriber simply hears nothing; there is no call with an empty
    // text.
    m.setToken(std::nullopt);
    std::vector<std::string> late;
    m.subscribeTokenReceived([&](const std::string& t) { late.push_back(t); });
    RunFor(1, 0.1);
    EXPECT_TRUE(late.empty());
}

}  // namespace
