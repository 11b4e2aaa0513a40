// Answers delivered from background threads, as a layer would receive them: each callback only hands
// work to a main-thread queue. Run under ThreadSanitizer in the "tsan" build.
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/native_helpers.h"
#include "tests/services/sim_fixture.h"

using namespace services;
using namespace services::sim;

namespace {

// The smallest main-thread queue a layer needs: any thread adds, the main thread runs.
class MainQueue {
  public:
    void Add(std::function<void()> f) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(f));
    }
    // Swaps the queue into a local under the lock and runs it after the lock is released, first in
    // first out. A callback may therefore call Add without deadlocking on the mutex; what it adds
    // waits for the next Drain.
    void Drain() {
        std::deque<std::function<void()>> q;
        {
            std::lock_guard lock(mutex_);
            q.swap(queue_);
        }
        for (auto& f : q) f();
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

class ThreadedDeliveryTest : public services_test::SimFixture {
  protected:
    void SetUp() override {
        SimFixture::SetUp();
        // Draining once per frame makes queued work run on the thread that steps the engine.
        hook = E().AddFrameHook([this] { queue.Drain(); });
    }
    void TearDown() override {
        // The hook captures this fixture, so it goes before the simulators and the engine are torn
        // down.
        E().RemoveFrameHook(hook);
        SimFixture::TearDown();
    }
    // Marks the current thread and queues the note for the main thread.
    void Note(std::string what) {
        // Runs on the caller's thread, and several deliveries may overlap, hence the atomic
        // counter. The vector is touched only inside the queued lambda, so it needs no lock of its
        // own.
        if (std::this_thread::get_id() != mainThread) ++offMain;
        queue.Add([this, what] { notes.push_back(what); });
    }

    MainQueue queue;
    int hook = 0;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    std::vector<std::string> notes;  // main thread only
};

TEST_F(ThreadedDeliveryTest, AnswersFromBackgroundThreadsArriveOnceAndInOrderPerSource) {
    auto reg = sims->services();
    sims->admob().loads().setDefault(AdKind::Interstitial, LoadOutcome::Loaded(Delivery::OnThread(0.2)));
    sims->admob().shows().setDefault(AdKind::Interstitial,
                                     ShowScript().opened().paid(0.001).closed(0.3).onThread());
    sims->max().setInit(InitOutcome::Success(Delivery::OnThread(0.1)));
    sims->max().loads().setNetworkDefault(LoadOutcome::Loaded(Delivery::OnThread(0.2)));
    sims->max().shows().setDefault(AdKind::Rewarded, ShowScript::Rewarded(true, 0.002, 0.5).onThread());
    sims->solarEngine().setInit(InitOutcome::Success(Delivery::OnThread(0.1)));
    sims->solarEngine().setAttribution({true, 0, "{}", Delivery::OnThread(0.1)});
    sims->messaging().setToken("t", Delivery::OnThread(0.05));
    sims->tracking().setAnswer({3, Delivery::OnThread()});

    reg.admob->loadInterstitialAd("i", {}, [this](std::shared_ptr<admob::InterstitialAd> ad, const auto&) {
        // Queued ahead of the lambda that shows the ad, so this note comes before any note from
        // the show. The lambda's copy of the pointer keeps the ad alive until the drain, and the
        // handlers are set before show() so that no answer is missed.
        Note("admob.loaded");
        // The ad is shown from the main thread, as the layer's dispatcher would.
        queue.Add([this, ad] {
            ad->OnAdFullScreenContentOpened = [this] { Note("admob.opened"); };
            ad->OnAdPaid = [this](const auto&) { Note("admob.paid"); };
            ad->OnAdFullScreenContentClosed = [this] { Note("admob.closed"); };
            ad->show();
        });
    });
    // Handlers kept by the client must not own it.
    max::Client* mx = reg.max.get();
    // Each step of this chain queues its note first and the next request second: initialised, then
    // load, then show. The notes therefore follow the order of the steps, and the requests are
    // made from the main thread.
    reg.max->OnSdkInitializedEvent.subscribe([this, mx](const auto&) {
        Note("max.initialised");
        queue.Add([mx] { mx->loadRewardedAd("rv"); });
    });
    reg.max->Rewarded.OnAdLoadedEvent.subscribe([this, mx](auto&, auto&) {
        Note("max.loaded");
        queue.Add([mx] { mx->showRewardedAd("rv"); });
    });
    reg.max->Rewarded.OnAdDisplayedEvent.subscribe([this](auto&, auto&) { Note("max.displayed"); });
    reg.max->Rewarded.OnAdReceivedRewardEvent.subscribe([this](auto&, auto&, auto&) { Note("max.reward"); });
    reg.max->Rewarded.OnAdHiddenEvent.subscribe([this](auto&, auto&) { Note("max.hidden"); });
    // Comes after all the max subscriptions, so no handler is added while a delivery thread may be
    // raising an event.
    reg.max->initializeSdk();
    reg.solarEngine->preInitialize("k");
    reg.solarEngine->initialize(
        "k", {}, {[this](int) { Note("solar.init"); }, [this](int, auto&) { Note("solar.attribution"); }});
    reg.firebaseMessaging->subscribeTokenReceived([this](const std::string&) { Note("token"); });
    reg.tracking->requestTrackingAuthorization([this](int) { Note("tracking"); });
    engine::NativeArgs args{{std::string(native::kCurrentActivity)},
                            [this](const std::string&, const std::string&) { Note("age"); }};
    E().nativeBridge().CallStatic(native::kAgeSignalsHelper, native::kCheckAgeSignals, args);

    RunFor(10, 1.0 / 60);
    // Joining first means every Note has reached the queue; the Step after it runs the frame hook
    // once more to move the last ones into the vector. Without that Step, late notes would be
    // missing from the checks below.
    sims->context().scheduler().joinThreads();
    Step();

    // Sources may interleave freely, so only notes sharing the prefix before the dot are compared:
    // "max.loaded" is kept for "max" and "admob.loaded" is not. Comparing whole lists also catches
    // a repeated or missing note.
    auto order = [&](std::vector<std::string> expected) {
        std::vector<std::string> got;
        for (const auto& n : notes)
            if (n.substr(0, n.find('.')) == expected[0].substr(0, expected[0].find('.'))) got.push_back(n);
        EXPECT_EQ(got, expected);
    };
    order({"admob.loaded", "admob.opened", "admob.paid", "admob.closed"});
    order({"max.initialised", "max.loaded", "max.displayed", "max.reward", "max.hidden"});
    order({"solar.init", "solar.attribution"});
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "token"), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "tracking"), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "age"), 1);
    // With the checks above met there are 4 + 5 + 2 + 3 = 14 notes. A single Note made on the main
    // thread would leave the counter one short.
    EXPECT_EQ(offMain.load(), static_cast<int>(notes.size())) << "every answer came from a background thread";
    EXPECT_GT(sims->context().scheduler().threadsStarted(), 5u);
}

// Here the handlers skip the queue and call back into the simulators from the delivery threads,
// while the main thread loads and reads. The simulators must neither deadlock on such a call nor
// race with it.
TEST_F(ThreadedDeliveryTest, CallbacksMayQueryTheSimulatorsWhileTheMainThreadWorks) {
    auto reg = sims->services();
    sims->max().setInit(InitOutcome::Success(Delivery::Inline()));
    sims->max().loads().setNetworkDefault(LoadOutcome::Loaded(Delivery::OnThread(0.02)));
    sims->admob().loads().setNetworkDefault(LoadOutcome::Loaded(Delivery::OnThread(0.02)));
    reg.max->initializeSdk();
    std::atomic<int> ready{0};
    reg.max->Interstitial.OnAdLoadedEvent.subscribe([&](const std::string& unit, auto&) {
        // Asking from the delivery thread, as a careless layer might.
        if (reg.max->isInterstitialReady(unit)) ++ready;
    });
    std::atomic<int> canShow{0};
    for (int round = 0; round < 40; ++round) {
        // A new unit each round, u0 to u39, ties each readiness answer to that round's own load.
        const std::string unit = std::string("u").append(std::to_string(round));
        reg.max->loadInterstitial(unit);
        reg.admob->loadInterstitialAd(unit, {}, [&](std::shared_ptr<admob::InterstitialAd> ad, const auto&) {
            if (ad && ad->canShowAd()) ++canShow;
        });
        Step(1, 0.01);
        // Meanwhile the main thread reads and changes the same simulators.
        reg.max->isInterstitialReady(unit);
        // The results are dropped on purpose: these calls exist to overlap with the handlers'
        // access. The steps of a round add up to 0.03 s, past the 0.02 s delivery delay.
        sims->admob().ads(AdKind::Interstitial);
        sims->calls().count("max");
        Step(2, 0.01);
    }
    RunFor(0.5, 0.01);
    // The handlers hold references to locals of this test, so every delivery thread has to finish
    // before the counters are read and go out of scope.
    sims->context().scheduler().joinThreads();
    // Exactly one answer per load, each finding its ad ready: a lost answer would give 39, a
    // doubled one 41.
    EXPECT_EQ(ready.load(), 40);
    EXPECT_EQ(canShow.load(), 40);
}

TEST_F(ThreadedDeliveryTest, SimulatorsGoAwayCleanlyWithAnswersStillOnTheirWay) {
    sims->max().setInit(InitOutcome::Success(Delivery::OnThread(0.05)));
    std::atomic<int> heard{0};
    sims->max().OnSdkInitializedEvent.subscribe([&](auto&) { ++heard; });
    sims->max().initializeSdk();
    sims->tracking().setAnswer({3, Delivery::OnThread()});  // already running when the simulators go
    sims->tracking().requestTrackingAuthorization([&](int) { ++heard; });
    // Destroys the simulators with the initialisation answer still pending, as no frame has been
    // stepped since the request. The reset in TearDown then finds an empty pointer and does
    // nothing.
    sims.reset();
    // Goes well past the 0.05 s delay, so an answer left scheduled would come due now, with its
    // simulator gone.
    RunFor(1, 0.1);
    // The tracking answer may or may not get out before the reset, so both 0 and 1 are accepted; 2
    // would mean the pending initialisation answer was heard too.
    EXPECT_LE(heard.load(), 1);
}

}  // namespace
