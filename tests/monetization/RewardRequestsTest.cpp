// Every reward request of the facade, through every gate and failure, on the real managers over the
// simulated networks: exactly one answer, the right one, on the main thread, in a later frame.
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "monetization/QualityAdjuster.h"
#include "services/native_helpers.h"
#include "tests/monetization/formats_fixture.h"

namespace formats_test {
namespace {

constexpr auto kMenu = VardenixPlaceholders::Menu;
// This text and the next differ only in the capitals of "Internet Connection", and they are
// compared exactly. Videos and rewarded interstitials use them the other way round: with no
// internet a video shows this one and a rewarded interstitial the next, so pick by the row's
// expected text and not by the name.
constexpr const char* kToastNoInternet = "Rewarded Videos are Not Available. Check your Internet Connection.";
constexpr const char* kToastNothingReady =
    "Rewarded Videos are Not Available. Check your internet connection.";

// Taken down inside the callback: which of the two was called, in which frame and on which thread.
struct Answer {
    bool completed;
    int64_t frame;
    std::thread::id thread;
};

// Sets up the real managers with both networks on AdMob and offers the switches the table rows
// turn. The members and the using declarations are public because the rows' lambdas stand outside
// the class and reach everything through a reference to it.
class RewardRequests : public FormatsFixture {
  public:
    void SetUp() override {
        FormatsFixture::SetUp();
        Configure(kNetworkAdmob, kNetworkAdmob);
        rvInter = AddRVInter();
    }

    // Loads every format the request may reach; those scripted never to load stay missing.
    void LoadAll() {
        // A row may have changed a network in the record just before, so the record is installed
        // again ahead of the loads.
        Install(*PlaceholderReader::Instance().root);  // the networks as the case left them
        rv->loadRewardedVideoAds();
        inter->loadInterestitials();
        rvInter->loadAdmobRVInter();
        // Gives the simulated loads time to arrive before a request is made.
        RunFor(1.5);
    }

    // Returns the live record, so a change made through it takes effect in the game's
    // configuration. Any name other than "RVInters" gives the Menu record, a misspelt one
    // included.
    Placeholder& Record(const char* record) {
        auto& root = *PlaceholderReader::Instance().root;
        return std::string(record) == "RVInters" ? root.RVInters : root.Menu;
    }
    void NoInternet() {
        E().application().internetReachability(engine::NetworkReachability::NotReachable);
        // Being offline is not enough for this gate: the facade's own check has to be switched on
        // as well.
        v->setEnableNoInternetCheck(true);
    }
    // A switched-on quality adjuster that rates the device Poor (400 MB free), with the stop switch on.
    void PoorDevice() {
        // 400 << 20 is 419,430,400 bytes. The answer is registered before the adjuster is asked to
        // rate the device, so that it is the figure in place at that moment.
        E().nativeBridge().Register(
            services::native::kMemoryInfo, services::native::kAvailMem,
            [](const engine::NativeArgs&) { return engine::NativeValue{int64_t{400} << 20}; });
        auto* q = Make("QualityAdjuster")->AddComponent<QualityAdjuster>();
        q->EnableQualityAdjuster = true;
        q->AdjustQualitySettings("test");
        FirebaseManager::Instance().DisableSDKOnLowMemory = true;
    }

    std::vector<Answer> answers;
    // Set by the test immediately before it makes the request.
    int64_t requestFrame = -1;
    AdmobRVInter* rvInter = nullptr;
    using FormatsFixture::admob;
    using FormatsFixture::max;
    using FormatsFixture::v;
};

// Video and VideoAsInterstitial make the same facade call; the second first turns on
// ShowInterInsteadOfRV.
enum class Ask { Video, RVInter, VideoAsInterstitial };

// One request with its expected end. What decides which ads get loaded belongs in beforeLoads,
// such as a network or a load that never answers; what should meet ads already loaded belongs in
// beforeRequest, such as a closed gate or a failing show. Both are plain function pointers, so
// their lambdas cannot capture anything.
struct RewardCase {
    const char* name;
    Ask ask;
    void (*beforeLoads)(RewardRequests&);  // may be null
    // Called without a null check, so a row with nothing to do passes Nothing.
    void (*beforeRequest)(RewardRequests&);
    bool completed;
    const char* toast;  // shown to the player, or null
};
void PrintTo(const RewardCase& c, std::ostream* os) {
    *os << c.name;
}

void Nothing(RewardRequests&) {}

const RewardCase kCases[] = {
    // ------------------------------------------------ rewarded videos
    {"Video_Watched", Ask::Video, nullptr, Nothing, true, nullptr},
    {"Video_WatchedOnMax", Ask::Video, [](RewardRequests& t) { t.Record("Menu").RV.Network = kNetworkMax; },
     [](RewardRequests& t) { t.max->shows().push(AdKind::Rewarded, ShowScript::Rewarded()); }, true, nullptr},
    {"Video_DisabledForThePlaceholder", Ask::Video, nullptr,
     [](RewardRequests& t) { t.Record("Menu").RV.Enabled = false; }, false, kToastNothingReady},
    {"Video_QualityStop", Ask::Video, nullptr, [](RewardRequests& t) { t.PoorDevice(); }, false, nullptr},
    {"Video_NoInternet", Ask::Video, nullptr, [](RewardRequests& t) { t.NoInternet(); }, false,
     kToastNoInternet},
    {"Video_NotInitialised", Ask::Video, nullptr, [](RewardRequests& t) { t.v->SDKInitCallSent = false; },
     false, nullptr},
    {"Video_NothingReady", Ask::Video,
     [](RewardRequests& t) { t.admob->loads().setDefault(AdKind::Rewarded, LoadOutcome::Never()); }, Nothing,
     false, kToastNothingReady},
    {"Video_AdmobShowFails", Ask::Video, nullptr,
     [](RewardRequests& t) { t.admob->shows().push(AdKind::Rewarded, ShowScript::FailToShow()); }, false,
     nullptr},
    {"Video_MaxDisplayFails", Ask::Video,
     [](RewardRequests& t) { t.Record("Menu").RV.Network = kNetworkMax; },
     [](RewardRequests& t) {
         // Scripted after the loads: the ad is there and accepted for showing, and only its
         // display fails.
         t.max->shows().push(AdKind::Rewarded, ShowScript::FailToShow(-4205, "display"));
     },
     false, nullptr},
    {"Video_AdmobClosedEarly", Ask::Video, nullptr,
     [](RewardRequests& t) { t.admob->shows().push(AdKind::Rewarded, ShowScript().opened(0.1).closed(1)); },
     false, nullptr},
    {"Video_MaxClosedEarlyOnAThread", Ask::Video,
     [](RewardRequests& t) { t.Record("Menu").RV.Network = kNetworkMax; },
     [](RewardRequests& t) {
         // The close is delivered from another thread, yet the answer is still expected on the
         // main one.
         t.max->shows().push(AdKind::Rewarded, ShowScript().opened(0.1).closed(1).onThread());
     },
     false, nullptr},
    // ------------------------------------------------ rewarded interstitials
    {"RVInter_Watched", Ask::RVInter, nullptr, Nothing, true, nullptr},
    {"RVInter_WatchedOnAThread", Ask::RVInter, nullptr,
     [](RewardRequests& t) {
         t.admob->shows().push(AdKind::RewardedInterstitial,
                               ShowScript().opened(0.1).reward(0.5).closed(0.1).onThread());
     },
     true, nullptr},
    {"RVInter_RewardHalfASecondAfterClose", Ask::RVInter, nullptr,
     [](RewardRequests& t) {
         // Each delay counts from the step before: open at 0.1 s, close at 0.6 s, reward at 1.1 s.
         // A close without a reward is thus not final at once; the answer has to wait a little for
         // a late one.
         t.admob->shows().push(AdKind::RewardedInterstitial,
                               ShowScript().opened(0.1).closed(0.5).reward(0.5));
     },
     true, nullptr},
    {"RVInter_RewardAfterTheGrace", Ask::RVInter, nullptr,
     [](RewardRequests& t) {
         // Here the reward comes at 2.1 s, 1.5 s after the close. The request has failed by then,
         // and the late reward must neither turn that round nor add a second answer.
         t.admob->shows().push(AdKind::RewardedInterstitial,
                               ShowScript().opened(0.1).closed(0.5).reward(1.5));
     },
     false, nullptr},
    {"RVInter_RewardWithoutARewardObject", Ask::RVInter, nullptr,
     [](RewardRequests& t) {
         // A reward callback that carries no reward object does not count as earned.
         t.admob->shows().push(AdKind::RewardedInterstitial,
                               ShowScript().opened(0.1).rewardWithoutObject(0.5).closed(0.1));
     },
     false, nullptr},
    {"RVInter_ClosedEarly", Ask::RVInter, nullptr,
     [](RewardRequests& t) {
         t.admob->shows().push(AdKind::RewardedInterstitial, ShowScript().opened(0.1).closed(1));
     },
     false, nullptr},
    {"RVInter_ShowFails", Ask::RVInter, nullptr,
     [](RewardRequests& t) { t.admob->shows().push(AdKind::RewardedInterstitial, ShowScript::FailToShow()); },
     false, nullptr},
    {"RVInter_SlotOff", Ask::RVInter, nullptr,
     [](RewardRequests& t) { t.Record("RVInters").RVInter.Enabled = false; }, false, nullptr},
    {"RVInter_NoAdUnitId", Ask::RVInter, nullptr, [](RewardRequests& t) { t.v->AdmobRVInterID.clear(); },
     false, kToastNoInternet},
    {"RVInter_NothingReady", Ask::RVInter,
     [](RewardRequests& t) {
         // The default covers every load of this kind, so a retry cannot make an ad ready later in
         // the test.
         t.admob->loads().setDefault(AdKind::RewardedInterstitial, LoadOutcome::Never());
     },
     Nothing, false, kToastNoInternet},
    {"RVInter_QualityStop", Ask::RVInter, nullptr, [](RewardRequests& t) { t.PoorDevice(); }, false, nullptr},
    {"RVInter_NoInternet", Ask::RVInter, nullptr, [](RewardRequests& t) { t.NoInternet(); }, false,
     kToastNothingReady},
    {"RVInter_SlotOnMaxServedAsVideo", Ask::RVInter, nullptr,
     [](RewardRequests& t) { t.Record("RVInters").RVInter.Network = kNetworkMax; }, true, nullptr},
    {"RVInter_SlotOnMaxVideoClosedEarly", Ask::RVInter, nullptr,
     [](RewardRequests& t) {
         // A rewarded interstitial slot set to MAX is answered with a rewarded video. The network
         // of that video comes from the Menu record, still on AdMob, which is why the next row
         // scripts its early close there.
         t.Record("RVInters").RVInter.Network = kNetworkMax;
         t.admob->shows().push(AdKind::Rewarded, ShowScript().opened(0.1).closed(1));
     },
     false, nullptr},
    // ------------------------------------------------ interstitials instead of rewarded videos
    {"AsInterstitial_Closes", Ask::VideoAsInterstitial, nullptr, Nothing, true, nullptr},
    {"AsInterstitial_AdmobShowFails", Ask::VideoAsInterstitial, nullptr,
     [](RewardRequests& t) { t.admob->shows().push(AdKind::Interstitial, ShowScript::FailToShow()); }, false,
     nullptr},
    {"AsInterstitial_MaxDisplayFails", Ask::VideoAsInterstitial,
     [](RewardRequests& t) { t.Record("Menu").Inter.Network = kNetworkMax; },
     [](RewardRequests& t) {
         // For an interstitial standing in for a video, closing it earns the reward, so a failed
         // display is what has to end in the failure callback.
         t.max->shows().push(AdKind::Interstitial, ShowScript::FailToShow(-4205, "display"));
     },
     false, nullptr},
    {"AsInterstitial_Disabled", Ask::VideoAsInterstitial, nullptr,
     [](RewardRequests& t) { t.Record("Menu").Inter.Enabled = false; }, false, nullptr},
    {"AsInterstitial_NothingReady", Ask::VideoAsInterstitial,
     [](RewardRequests& t) { t.admob->loads().setDefault(AdKind::Interstitial, LoadOutcome::Never()); },
     Nothing, false, nullptr},
};

class RewardRequestTable : public RewardRequests, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardRequestTable, EndWithExactlyOneAnswerOnALaterFrame) {
    const RewardCase& c = GetParam();
    if (c.beforeLoads) c.beforeLoads(*this);
    LoadAll();
    c.beforeRequest(*this);
    // Both callbacks write to the same list, so a request that calls each of them once shows up as
    // two answers and fails the count.
    auto answer = [this](bool completed) {
        return [this, completed] {
            answers.push_back({completed, E().time().frameCount(), std::this_thread::get_id()});
        };
    };
    requestFrame = E().time().frameCount();
    switch (c.ask) {
        case Ask::Video:
            v->showRewardedVideoAds(kMenu, "Coins", answer(true), answer(false));
            break;
        case Ask::RVInter:
            v->showRVInter(kMenu, "Coins", answer(true), answer(false));
            break;
        case Ask::VideoAsInterstitial:
            v->ShowInterInsteadOfRV = true;
            v->showRewardedVideoAds(kMenu, "Coins", answer(true), answer(false));
            break;
    }
    // An answer given inside the call would reach the game before the request has returned to it.
    EXPECT_TRUE(answers.empty()) << "never inside the request";
    RunFor(9);
    // The wait has to come in this order: 9 s for the show to play out, then the join so that
    // callbacks on threads have finished, then 2 s more for the main thread to handle what they
    // handed over. Stopping earlier could miss a second answer.
    context->scheduler().joinThreads();
    RunFor(2);

    // Fatal on purpose, since the lines below read the first element.
    ASSERT_EQ(answers.size(), 1u) << "exactly one answer";
    EXPECT_EQ(answers[0].completed, c.completed);
    EXPECT_GT(answers[0].frame, requestFrame);
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
    const auto& toasts = E().application().toasts();
    // With a text given, exactly one such toast must appear and others are not looked at; with
    // null there must be no toast at all.
    if (c.toast)
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), std::string(c.toast)), 1);
    else
        EXPECT_TRUE(toasts.empty());
}

INSTANTIATE_TEST_SUITE_P(Gates, RewardRequestTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what a refused request leaves behind

TEST_F(RewardRequests, RefusedRewardLeavesNothingForTheNextInterstitialClose) {
    // Fails the first interstitial load only, so that both requests below find nothing ready while
    // a later load can still succeed.
    admob->loads().push(AdKind::Interstitial, LoadOutcome::NoFill());
    LoadAll();
    // The game's own request, refused while nothing is ready: its callback waits for the next close.
    int closed = 0, paid = 0, failed = 0;
    // Refused, but the callback is kept by the facade and not dropped.
    EXPECT_FALSE(v->ShowInterestitial(kMenu, "PlayBtn", [&] { ++closed; }));
    v->ShowInterInsteadOfRV = true;
    // Also refused, as an interstitial, and answered with the failure callback. Neither of its
    // callbacks may take the place of the one already waiting.
    v->showRewardedVideoAds(
        kMenu, "Coins", [&] { ++paid; }, [&] { ++failed; });
    RunFor(0.5);
    EXPECT_EQ(failed, 1);

    // From here on the game asks for a plain interstitial again, once a new load has come in.
    v->ShowInterInsteadOfRV = false;
    ASSERT_TRUE(RunUntil([&] { return inter->AdmobAdAvailable; }, 5));
    // No callback is passed this time, so the one that runs on the close can only be the one kept
    // from the first request.
    ASSERT_TRUE(v->ShowInterestitial(kMenu, "PlayBtn"));
    RunFor(4);
    EXPECT_EQ(closed, 1) << "the game's callback was not displaced by the refused reward";
    // A success callback left over from the refused request would be called by this close and pay
    // for an ad the player never asked for.
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(failed, 1);
}

}  // namespace
}  // namespace formats_test
