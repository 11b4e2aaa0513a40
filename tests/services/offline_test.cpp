// Without a network the simulated services answer as offline clients do, so that an offline run of the
// game means something: loads and shows fail, starts that need a server fail, analytics is held.
#include <functional>
#include <optional>
#include <string>

#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;

namespace {

// Takes the network away before each test body, so a script that needs it has to switch it on
// itself.
class Offline : public services_test::SimFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first because the next line already uses the simulators.
        SimFixture::SetUp();
        sims->platform().setOnline(false);
    }

  public:
    // Reached by the scripts of the cases.
    using services_test::SimFixture::sims;
    using testing_harness::EngineFixture::RunFor;
};

// What one call answers: "ok", or the failure it reports.
struct OfflineCase {
    const char* name;
    // Gets the fixture as an argument because the cases are built before any fixture exists.
    // Callbacks may write the answer after the script has returned, so the string must live in the
    // test until time has run.
    std::function<void(Offline&, std::string& answer)> call;
    // Compared as exact text. The online answer needs no field, since it is "ok" in each case.
    const char* offlineAnswer;
};

// The parameter interface is mixed in here rather than in Offline, so that plain TEST_F cases can
// use Offline too.
class OfflineAnswers : public Offline, public ::testing::WithParamInterface<OfflineCase> {};

// Runs the same script twice on one set of simulators, first offline and then online.
// Subscriptions from the first run remain, so in the MAX cases two handlers write the same text in
// the second run.
TEST_P(OfflineAnswers, FailAsTheRealClientWouldAndSucceedOnceOnline) {
    std::string answer;
    GetParam().call(*this, answer);
    RunFor(2);
    EXPECT_EQ(answer, GetParam().offlineAnswer);

    sims->platform().setOnline(true);
    // Without this, an answer left from the offline run could be mistaken for the second one; a
    // silent client now shows as an empty string.
    answer.clear();
    GetParam().call(*this, answer);
    RunFor(2);
    EXPECT_EQ(answer, "ok");
}

// Starting the SDK needs the network, so it is switched on for one second. It is left off whatever
// it was before, and the caller has to restore its own state.
void StartMax(Offline& f) {
    f.sims->platform().setOnline(true);
    f.sims->max().initializeSdk();
    f.RunFor(1);
    f.sims->platform().setOnline(false);
}

// The last argument names each test after its case, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, OfflineAnswers,
    ::testing::Values(
        OfflineCase{"AdmobLoad",
                    [](Offline& f, std::string& answer) {
                        f.sims->admob().loadInterstitialAd(
                            "inter", {}, [&answer](auto ad, const std::optional<admob::AdError>& e) {
                                // A missing ad without an error reads "none", which matches
                                // neither expected answer. Code 2 with its message gives "2
                                // Network error.".
                                answer = ad ? "ok" : e ? std::to_string(e->code) + " " + e->message : "none";
                            });
                    },
                    "2 Network error."},
        OfflineCase{"AdmobShow",
                    [](Offline& f, std::string& answer) {
                        // Only the show is under test, so the ad is loaded online and the earlier
                        // state is put back before show. In the second run that state is already
                        // online.
                        const bool wasOnline = f.sims->context().online();
                        f.sims->platform().setOnline(true);
                        std::shared_ptr<admob::InterstitialAd> ad;
                        f.sims->admob().loadInterstitialAd("inter", {},
                                                           [&ad](auto loaded, const auto&) { ad = loaded; });
                        // The load callback writes to a local pointer, so it has to arrive before
                        // the script goes on.
                        f.RunFor(1);
                        ASSERT_TRUE(ad);
                        f.sims->platform().setOnline(wasOnline);
                        ad->OnAdFullScreenContentOpened = [&answer] { answer = "ok"; };
                        ad->OnAdFullScreenContentFailed = [&answer](const std::optional<admob::AdError>& e) {
                            answer = e ? std::to_string(e->code) + " " + e->message : "none";
                        };
                        ad->show();
                    },
                    "0 Network error."},
        OfflineCase{"MaxStart",
                    [](Offline& f, std::string& answer) {
                        // Subscribed before the start so that its result cannot be missed. The
                        // failed offline start does not block the online one.
                        f.sims->max().OnSdkInitializedEvent.subscribe(
                            [&answer](const max::SdkConfiguration& c) {
                                answer = c.isSuccessfullyInitialized ? "ok" : "failed";
                            });
                        f.sims->max().initializeSdk();
                    },
                    "failed"},
        OfflineCase{"MaxLoad",
                    [](Offline& f, std::string& answer) {
                        const bool wasOnline = f.sims->context().online();
                        // A load before the SDK has started fails with a code of its own, which
                        // would hide the offline code -1009 expected here.
                        StartMax(f);
                        f.sims->platform().setOnline(wasOnline);
                        f.sims->max().Interstitial.OnAdLoadedEvent.subscribe(
                            [&answer](const std::string&, const max::AdInfo&) { answer = "ok"; });
                        f.sims->max().Interstitial.OnAdLoadFailedEvent.subscribe(
                            [&answer](const std::string&, const max::ErrorInfo& e) {
                                answer = std::to_string(e.code);
                            });
                        f.sims->max().loadInterstitial("max-inter");
                    },
                    "-1009"},
        OfflineCase{"RemoteConfigFetch",
                    [](Offline& f, std::string& answer) {
                        // A zero expiry asks for fresh values, so cached ones cannot stand in for
                        // the network.
                        f.sims->remoteConfig().fetchAsync(
                            std::chrono::seconds(0), [&answer](const firebase::TaskResult& r) {
                                answer = r.isCompletedSuccessfully() ? "ok" : r.error;
                            });
                    },
                    "The client is offline."},
        OfflineCase{"ConsentUpdate",
                    [](Offline& f, std::string& answer) {
                        // An absent error means success, so the answer is "ok" even though no
                        // status is read.
                        f.sims->consent().update({}, [&answer](const std::optional<ump::FormError>& e) {
                            answer = e ? e->message : "ok";
                        });
                    },
                    "Error making request."},
        OfflineCase{"ByteBrewStart",
                    [](Offline& f, std::string& answer) {
                        f.sims->byteBrew().initializeByteBrew();
                        // This start takes no callback, so the script lets a second pass and then
                        // asks for the state.
                        f.RunFor(1);
                        answer = f.sims->byteBrew().isByteBrewInitialized() ? "ok" : "not started";
                    },
                    "not started"}),
    [](const ::testing::TestParamInfo<OfflineCase>& info) { return std::string(info.param.name); });

// Shows that the queued mark is fixed when an event is logged: the first event keeps it although
// the network is back by the time the log is read.
TEST_F(Offline, AnalyticsIsHeldUntilTheNetworkIsBack) {
    sims->analytics().logEvent("Offline");
    sims->platform().setOnline(true);
    sims->analytics().logEvent("Online");
    const auto events = sims->analyticsLog().events("firebase");
    // ASSERT stops the test here, since the lines below index both entries.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].queued);
    EXPECT_EQ(events[0].toJson().value("queued", false), true);
    EXPECT_FALSE(events[1].queued);
    // The JSON form leaves the key out for an event sent online instead of writing false.
    EXPECT_FALSE(events[1].toJson().contains("queued"));
}

}  // namespace
