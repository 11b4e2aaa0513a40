/*
 * Drives the AdMob simulator through its client interface and checks that scripted outcomes reach
 * the ad callbacks in the right order and at the right simulated time. A test typically sets a
 * load outcome or show script, makes the client call, then steps the engine with RunFor, because
 * answers normally come with passing frames and not from the call itself. Load results are
 * gathered in a shared record and full-screen events in one list of strings, so whole sequences
 * can be compared at once. Scripts must be in place before the load or show that is meant to use
 * them.
 */
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/device.h"
#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;

namespace {

class AdmobSimTest : public services_test::SimFixture {
  protected:
    // Both accessors return the same object, here as the client interface and below as the
    // simulator type, so what is scripted through sim() decides what client() answers.
    admob::Client& client() { return sims->admob(); }
    AdmobSim& sim() { return sims->admob(); }

    // What a single load produced. The answered flag is needed because ad and error are both empty
    // after a no-fill answer as well as when no answer came.
    struct Loaded {
        bool answered = false;
        std::shared_ptr<admob::InterstitialAd> ad;
        std::optional<admob::AdError> error;
        // Simulated time of the answer, or -1 while there is none.
        double at = -1;
    };
    // Starts a load and returns at once with a record that the callback fills later. The caller
    // has to run frames before reading it.
    std::shared_ptr<Loaded> LoadInterstitial(const std::string& unit = "inter-unit",
                                             admob::AdRequest request = {}) {
        // Shared between caller and callback, so the record is still there if the answer comes
        // after the caller has dropped its copy.
        auto out = std::make_shared<Loaded>();
        client().loadInterstitialAd(unit, request, [this, out](auto ad, const auto& error) {
            out->answered = true;
            out->ad = ad;
            out->error = error;
            out->at = Now();
        });
        return out;
    }
    // Loads an ad and uses up one simulated second, which shifts every later time in a test by 1.0
    // s. The load outcome in force must succeed within that second; otherwise the expectation
    // fails and the result is null.
    std::shared_ptr<admob::InterstitialAd> LoadedInterstitial(const std::string& unit = "inter-unit") {
        auto l = LoadInterstitial(unit);
        RunFor(1, 0.1);
        EXPECT_TRUE(l->ad);
        return l->ad;
    }
    // Every event of a full-screen ad as "<event>@<seconds>".
    std::vector<std::string> trace;
    // Hooks the ad's events up to the shared trace list. The list is not cleared here, so tracing
    // a second ad appends to the first one's events, and tests then look at trace.back().
    void Trace(admob::FullScreenAd& ad) {
        auto note = [this](std::string e) {
            // The number after the @ is the time in tenths of a second, rounded to the nearest:
            // 1.1 s becomes 11. Rounding hides the small floating-point error of summed frame
            // times.
            trace.push_back(e + "@" + std::to_string(static_cast<int>(Now() * 10 + 0.5)));
        };
        ad.OnAdFullScreenContentOpened = [note] { note("opened"); };
        ad.OnAdImpressionRecorded = [note] { note("impression"); };
        ad.OnAdClicked = [note] { note("clicked"); };
        ad.OnAdPaid = [note](const admob::AdValue& v) {
            note("paid:" + std::to_string(v.value) + v.currencyCode);
        };
        ad.OnAdFullScreenContentClosed = [note] { note("closed"); };
        ad.OnAdFullScreenContentFailed = [note](const std::optional<admob::AdError>& e) {
            // A failure may come without an error object, which is written as "none" to keep it
            // apart from error code 0.
            note(e ? "failed:" + std::to_string(e->code) : "failed:none");
        };
    }
};

TEST_F(AdmobSimTest, LoadOutcomesAnswerAsScripted) {
    struct Case {
        const char* name;
        LoadOutcome outcome;
        bool ad;
        std::optional<int> errorCode;
        double at;  // -1: never answered
    };
    const Case cases[] = {
        {"success after its latency", LoadOutcome::Success(0.5), true, std::nullopt, 0.5},
        {"error with code and message", LoadOutcome::Error(3, "No fill.", 0.3), false, 3, 0.3},
        {"no ad and no error", LoadOutcome::NoFill(0.2), false, std::nullopt, 0.2},
        {"never answers", LoadOutcome::Never(), false, std::nullopt, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A pushed outcome serves one load, so each round gets its own and leaves nothing behind
        // for the next.
        sim().loads().push(AdKind::Interstitial, c.outcome);
        const double start = Now();
        auto l = LoadInterstitial();
        EXPECT_FALSE(l->answered) << "answers come later, never inside the call";
        // Five seconds is far beyond the longest scripted latency of 0.5 s, so an unanswered load
        // here really stands for one that never answers.
        RunFor(5, 0.1);
        EXPECT_EQ(l->answered, c.at >= 0);
        EXPECT_EQ(bool(l->ad), c.ad);
        EXPECT_EQ(l->error ? std::optional<int>(l->error->code) : std::nullopt, c.errorCode);
        if (c.at >= 0) {
            // The tolerance is half a 0.1 s frame, so an answer one frame early or late fails.
            EXPECT_NEAR(l->at - start, c.at, 0.05);
        }
    }
    ASSERT_TRUE(sim().lastAd(AdKind::Interstitial));
    // Of the four loads only the successful one creates an ad; error, no-fill and silence leave no
    // entry in the list.
    EXPECT_EQ(sim().ads(AdKind::Interstitial).size(), 1u);
}

TEST_F(AdmobSimTest, FailThenSucceedAndAlwaysNoFillWorkPerUnit) {
    // Unit "a" fails its first two loads with code 0 and then succeeds, while "b" never fills.
    // Unit "c" has no script and gets the default outcome, which shows that the scripts stay with
    // their own unit.
    sim().loads().failThenSucceed(AdKind::Interstitial, 2, 0, "Internal error.", "a");
    sim().loads().alwaysNoFill(AdKind::Interstitial, "b");
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        for (const char* unit : {"a", "b", "c"}) {
            auto l = LoadInterstitial(unit);
            RunFor(1, 0.1);
            seen.push_back(std::string(unit) + (l->ad ? ":ad" : l->error ? ":error" : ":none"));
        }
    }
    // The units alternate within each of the four rounds, so "a" must count its own loads: error
    // in rounds one and two, an ad in rounds three and four, whatever "b" and "c" do in between.
    EXPECT_EQ(seen, (std::vector<std::string>{"a:error", "b:none", "c:ad", "a:error", "b:none", "c:ad",
                                              "a:ad", "b:none", "c:ad", "a:ad", "b:none", "c:ad"}));
}

TEST_F(AdmobSimTest, RequestsAndTheirExtrasAreRecorded) {
    admob::AdRequest request;
    request.extras["npa"] = "1";
    LoadInterstitial("unit-x", request);
    // The call is recorded as soon as it is made, so it can be read before any frame has run. The
    // ad that carries the same request exists only after the load has succeeded, hence the RunFor
    // further down.
    auto call = sims->calls().last("admob", "loadInterstitialAd");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->args["adUnitId"], "unit-x");
    EXPECT_EQ(call->args["extras"]["npa"], "1");
    RunFor(1, 0.1);
    EXPECT_EQ(sim().lastAd(AdKind::Interstitial)->request().extras.at("npa"), "1");
}

// Each delay counts from the step before it, not from show(). Showing at 1.0 s gives opened at
// 1.1, impression and paid in the same frame, the click at 1.1 + 0.5 = 1.6 and the close at 1.6 +
// 1.0 = 2.6. The paid value is reported in millionths of the currency unit, so 0.03 arrives as
// 30000.
TEST_F(AdmobSimTest, StandardShowPlaysItsStepsInOrderAtTheirTimes) {
    sim().shows().setDefault(AdKind::Interstitial,
                             ShowScript().opened(0.1).impression().paid(0.03).click(0.5).closed(1.0));
    auto ad = LoadedInterstitial();  // loaded at 0.5 s, now 1.0 s
    Trace(*ad);
    ad->show();
    // Without inCall() even the first step waits for a later frame, so nothing may have been heard
    // yet.
    EXPECT_TRUE(trace.empty());
    RunFor(3, 0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"opened@11", "impression@11", "paid:30000USD@11", "clicked@16",
                                               "closed@26"}));
}

// With inCall() the steps without a delay fire before show() returns, so a handler can run while
// its caller is still inside the call. The first delayed step goes back to the frames: the close
// comes 0.5 s after the show at 1.0 s, traced as 15.
TEST_F(AdmobSimTest, InlineShowDeliversItsFirstStepsInsideTheCall) {
    sim().shows().setDefault(AdKind::Interstitial, ShowScript().opened().paid(0.001).closed(0.5).inCall());
    auto ad = LoadedInterstitial();
    Trace(*ad);
    ad->show();
    EXPECT_EQ(trace, (std::vector<std::string>{"opened@10", "paid:1000USD@10"}));
    RunFor(1, 0.1);
    EXPECT_EQ(trace.back(), "closed@15");
}

TEST_F(AdmobSimTest, ShowingAnAdTwiceOrAfterDestroyFailsToShow) {
    sim().shows().setDefault(AdKind::Interstitial, ShowScript().opened().closed(0.1));
    auto ad = LoadedInterstitial();
    Trace(*ad);
    EXPECT_TRUE(ad->canShowAd());
    ad->show();
    // The ad is used up by the call to show() itself, before its script has played or closed.
    EXPECT_FALSE(ad->canShowAd());
    RunFor(1, 0.1);
    ad->show();
    RunFor(1, 0.1);
    // The load took the clock to 1.0 s and the first show to 2.0 s. The refused second show
    // reports its failure one frame later, at 2.1 s, and not inside the call.
    EXPECT_EQ(trace.back(), "failed:" + std::to_string(admob::FullScreenError::AdReused) + "@21");

    auto other = LoadedInterstitial();
    Trace(*other);
    other->destroy();
    EXPECT_FALSE(other->canShowAd());
    other->show();
    RunFor(1, 0.1);
    // The second load ends at 4.0 s, so this failure is traced as 41. A destroyed ad reports a
    // different code from a reused one, although both refuse to show.
    EXPECT_EQ(trace.back(), "failed:" + std::to_string(admob::FullScreenError::AdNotReady) + "@41");
    // Refused shows count too: the first ad was asked twice and played once.
    EXPECT_EQ(sim().ads(AdKind::Interstitial)[0]->showCalls(), 2);
}

TEST_F(AdmobSimTest, FailedToShowCarriesItsErrorOrNone) {
    // The two scripts are used up in the order they were pushed, one in each round of the loop
    // below.
    sim().shows().push(AdKind::Interstitial, ShowScript::FailToShow(4, "Mediation error"));
    sim().shows().push(AdKind::Interstitial, ShowScript::FailToShow(std::nullopt));
    for (const char* expected : {"failed:4", "failed:none"}) {
        auto ad = LoadedInterstitial();
        Trace(*ad);
        ad->show();
        RunFor(1, 0.1);
        ASSERT_FALSE(trace.empty());
        // Cuts off the "@" and the time, since the second round runs later than the first and only
        // the outcome matters here.
        EXPECT_EQ(trace.back().substr(0, trace.back().find('@')), expected);
    }
}

// The reward arrives through the callback given to show(), apart from the ad's own event handlers,
// so its place relative to the close depends on the script alone. Code that grants rewards has to
// cope with a reward after the close, with none at all and with one that carries no object.
TEST_F(AdmobSimTest, RewardComesBeforeOrAfterTheCloseAndMayHaveNoObject) {
    struct Case {
        const char* name;
        ShowScript script;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"reward before close",
         ShowScript().opened().reward(0.5).closed(0.1),
         {"opened", "reward:coins", "closed"}},
        {"reward after close",
         ShowScript().opened().closed(0.5).reward(),
         {"opened", "closed", "reward:coins"}},
        {"closed early", ShowScript().opened().closed(0.5), {"opened", "closed"}},
        {"reward without object",
         ShowScript().opened().rewardWithoutObject(0.2).closed(0.1),
         {"opened", "reward:none", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim().shows().push(AdKind::RewardedInterstitial, c.script);
        std::shared_ptr<admob::RewardedInterstitialAd> ad;
        client().loadRewardedInterstitialAd("rvi", {}, [&](auto a, const auto&) { ad = a; });
        RunFor(1, 0.1);
        ASSERT_TRUE(ad);
        std::vector<std::string> events;
        ad->OnAdFullScreenContentOpened = [&] { events.push_back("opened"); };
        ad->OnAdFullScreenContentClosed = [&] { events.push_back("closed"); };
        // The callback takes an optional because this ad kind may report a reward without its
        // object. The plain rewarded ad hands over a Reward directly.
        ad->show([&](const std::optional<admob::Reward>& r) {
            events.push_back(r ? "reward:" + r->type : "reward:none");
        });
        // The handlers refer to locals of this round, so the script has to finish before the round
        // ends. The longest one takes 0.6 s of the 2 s allowed.
        RunFor(2, 0.1);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(AdmobSimTest, RewardedAdGetsTheRewardObject) {
    std::shared_ptr<admob::RewardedAd> ad;
    client().loadRewardedAd("rv", {}, [&](auto a, const auto&) { ad = a; });
    RunFor(1, 0.1);
    ASSERT_TRUE(ad);
    std::optional<admob::Reward> reward;
    bool closed = false;
    ad->OnAdFullScreenContentClosed = [&] { closed = true; };
    ad->show([&](const admob::Reward& r) { reward = r; });
    // No show script is set here, so the default one plays. The eight seconds leave it time to
    // give the reward and close.
    RunFor(8, 0.1);
    EXPECT_TRUE(closed);
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->amount, 1);
}

TEST_F(AdmobSimTest, CanShowAndDestroyAnswerAsToldForAKindOrOneAd) {
    struct Case {
        const char* name;
        Answer answer;
        bool expected;
        bool throws;
    };
    const Case cases[] = {
        {"real", Answer::Real(), true, false},
        {"true", Answer::True(), true, false},
        {"false", Answer::False(), false, false},
        {"throw", Answer::Throw("canShow broke"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the load, so the ad created next answers this way. Real() leaves the answer
        // to the ad's own state, which is true for a fresh ad.
        sim().setCanShow(AdKind::Interstitial, c.answer);
        auto ad = LoadedInterstitial();
        if (c.throws) {
            EXPECT_THROW(ad->canShowAd(), std::runtime_error);
        } else {
            EXPECT_EQ(ad->canShowAd(), c.expected);
        }
    }
    sim().setCanShow(AdKind::Interstitial, Answer::Real());
    sim().setDestroy(AdKind::Interstitial, Answer::Throw("destroy broke"));
    auto ad = LoadedInterstitial();
    EXPECT_THROW(ad->destroy(), std::runtime_error);
    // An answer set on a single ad takes precedence over the one for its kind, which still throws.
    // The earlier throwing call did not use the ad up, so destroying it again works and marks it
    // destroyed.
    sim().lastAd(AdKind::Interstitial)->setDestroy(Answer::Real());
    EXPECT_NO_THROW(ad->destroy());
    EXPECT_TRUE(sim().lastAd(AdKind::Interstitial)->destroyed());
}

TEST_F(AdmobSimTest, ResponseInfoReportsTheAdapterOrThrowsReadingIt) {
    auto outcome = LoadOutcome::Success(0.1);
    outcome.adapterClassName = "com.google.ads.mediation.applovin.AppLovinMediationAdapter";
    sim().loads().push(AdKind::Interstitial, outcome);
    // The same outcome object is changed between the two pushes, yet the first load must still
    // report its adapter without throwing.
    outcome.adapterClassNameError = "adapter gone";
    sim().loads().push(AdKind::Interstitial, outcome);
    auto first = LoadedInterstitial();
    EXPECT_EQ(first->getResponseInfo().getMediationAdapterClassName(),
              "com.google.ads.mediation.applovin.AppLovinMediationAdapter");
    EXPECT_NE(first->getResponseInfo().toString().find("AppLovinMediationAdapter"), std::string::npos);
    auto second = LoadedInterstitial();
    EXPECT_THROW(second->getResponseInfo().getMediationAdapterClassName(), std::runtime_error);
    // Only the adapter getter throws; the text form of the same response info stays readable.
    EXPECT_NO_THROW(second->getResponseInfo().toString());
}

TEST_F(AdmobSimTest, InitialisationSucceedsFailsOrNeverAnswers) {
    struct Case {
        const char* name;
        InitOutcome outcome;
        // Two levels of optional meet here: a failed initialisation answers with an empty status,
        // recorded as false, while no answer at all leaves this value unset.
        std::optional<bool> status;  // none: no answer
        int64_t frames;
    };
    const Case cases[] = {
        {"success after three frames", InitOutcome::Success(Delivery::AfterFrames(3)), true, 3},
        {"failure after 0.5 s", InitOutcome::Failure(Delivery::AfterSeconds(0.5)), false, 5},
        {"never", InitOutcome::Never(), std::nullopt, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new simulator, because a completed initialisation would carry over into
        // the next case. It shares the fixture's engine, so RunFor still drives it.
        auto local = std::make_shared<AdmobSim>(std::make_shared<SimContext>(E()));
        local->setInit(c.outcome);
        std::optional<bool> status;
        int64_t frames = -1;
        const int64_t start = E().time().frameCount();
        local->initialize([&](const std::optional<admob::InitializationStatus>& s) {
            status = s.has_value();
            // Counts frames from the call to the answer. With 0.1 s frames, a delay of 0.5 s comes
            // out as 5.
            frames = E().time().frameCount() - start;
        });
        RunFor(2, 0.1);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(local->initialized(), c.status.value_or(false));
    }
}

TEST_F(AdmobSimTest, ThreadDeliveriesMoveToTheMainThreadOnceAdEventsAreAskedForThere) {
    for (bool onMain : {false, true}) {
        SCOPED_TRACE(onMain ? "ad events on the main thread" : "ad events where they come");
        client().setRaiseAdEventsOnMainThread(onMain);
        auto outcome = LoadOutcome::Loaded(Delivery::OnThread(0.2));
        sim().loads().push(AdKind::Interstitial, outcome);
        std::thread::id answeredOn;
        client().loadInterstitialAd("u", {},
                                    [&](auto, const auto&) { answeredOn = std::this_thread::get_id(); });
        RunFor(1, 0.1);
        // The answer may be written by another thread, so that thread has to end before answeredOn
        // is read and before the local goes out of scope.
        sims->context().scheduler().joinThreads();
        // With the setting off the answer runs on the delivering thread and the ids differ; with
        // it on they must match.
        EXPECT_EQ(answeredOn == std::this_thread::get_id(), onMain);
    }
}

TEST_F(AdmobSimTest, BannerViewsKeepWhatWasAskedOfThem) {
    auto view = client().createBannerView("banner-unit", admob::AdSize::Banner(), admob::AdPosition::Bottom);
    auto mrec =
        client().createBannerView("mrec-unit", admob::AdSize::MediumRectangle(), admob::AdPosition::Center);
    auto created = sims->calls().calls("admob", "createBannerView");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].args["position"], "Bottom");
    EXPECT_EQ(created[0].args["size"]["height"], 50);
    EXPECT_EQ(created[1].args["kind"], "mrec");

    // The outcome is queued for the medium-rectangle kind only, so the plain banner below loads
    // with its default outcome although its load is started first.
    sim().loads().push(AdKind::MRec, LoadOutcome::Error(2, "Network error", 0.2));
    bool loaded = false;
    std::optional<admob::AdError> failed;
    view->OnBannerAdLoaded = [&] { loaded = true; };
    mrec->OnBannerAdLoadFailed = [&](const admob::AdError& e) { failed = e; };
    admob::AdRequest request;
    request.extras = {{"npa", "1"}, {"collapsible", "bottom"}};
    view->loadAd(request);
    mrec->loadAd({});
    // Hidden while its load is still under way. The finished load must not bring the view back,
    // which the visible() check confirms.
    view->hide();
    RunFor(1, 0.1);
    EXPECT_TRUE(loaded);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "Network error");

    auto simView = sim().bannerViews()[0];
    EXPECT_EQ(simView->loads().at(0).extras.at("collapsible"), "bottom");
    EXPECT_TRUE(simView->loaded());
    EXPECT_FALSE(simView->visible());
    view->show();
    EXPECT_TRUE(simView->visible());
    EXPECT_EQ(simView->hideCalls(), 1);
}

TEST_F(AdmobSimTest, BannerClicksAndPaidEventsAreInjectedAndADestroyedViewHearsNothing) {
    auto outcome = LoadOutcome::Success(0.1);
    ShowStep paid;
    paid.kind = ShowStep::Kind::Paid;
    paid.value = 0.0004;
    paid.delay = 0.5;
    // Steps after a load are timed from the load itself: the ad loads at 0.1 s and the paid event
    // follows at 0.6 s, inside the one second run below.
    outcome.afterLoad = {paid};
    sim().loads().push(AdKind::Banner, outcome);
    auto view = client().createBannerView("b", admob::AdSize::Banner(), admob::AdPosition::Top);
    std::vector<std::string> events;
    view->OnBannerAdLoaded = [&] { events.push_back("loaded"); };
    view->OnAdClicked = [&] { events.push_back("clicked"); };
    view->OnAdFullScreenContentOpened = [&] { events.push_back("opened"); };
    view->OnAdFullScreenContentClosed = [&] { events.push_back("closed"); };
    view->OnAdPaid = [&](const admob::AdValue& v) { events.push_back("paid:" + std::to_string(v.value)); };
    view->loadAd({});
    RunFor(1, 0.1);
    auto& simView = *sim().lastBannerView();
    sim().injectBannerClick(simView);
    // Injected before the paid event but delivered 0.3 s later, so "closed" ends up last in the
    // list. The click injection accounts for both "clicked" and "opened".
    sim().injectBannerReturn(simView, Delivery::AfterSeconds(0.3));
    sim().injectBannerPaid(simView, 0.002);
    RunFor(1, 0.1);
    EXPECT_EQ(events,
              (std::vector<std::string>{"loaded", "paid:400", "clicked", "opened", "paid:2000", "closed"}));

    view->destroy();
    events.clear();
    view->loadAd({});
    sim().injectBannerPaid(simView, 0.002);
    RunFor(1, 0.1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(simView.loads().size(), 1u) << "loads on a destroyed view are not taken";
}

TEST_F(AdmobSimTest, AdaptiveSizeFollowsTheScreen) {
    // Density-independent pixels are pixels times 160 / dpi, so 1920 px at 400 dpi gives 768,
    // which is the width that FullWidth must resolve to.
    E().device().SetResolution(1920, 1080, true);  // 768 x 432 dp at 400 dpi
    const auto wide =
        client().getCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(admob::AdSize::FullWidth);
    EXPECT_EQ(wide.type, admob::AdSize::Type::AnchoredAdaptive);
    EXPECT_EQ(wide.width, 768);
    EXPECT_EQ(wide.height, 90);
    // Same screen with a narrower banner: the height depends on the requested width too and falls
    // from 90 to 65.
    EXPECT_EQ(client().getCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(320).height, 65);
    E().device().SetResolution(800, 400, true);  // 320 x 160 dp: never below 50
    EXPECT_EQ(
        client().getCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(admob::AdSize::FullWidth).height,
        50);
}

}  // namespace
