// The banner managers of both networks behind the facade, on the simulated clients: re-showing a hidden
// banner, hiding while loading, collapsible and adaptive banners, fail-over from MAX to AdMob, clicks
// and revenue.
#include <algorithm>
#include <ostream>
#include <string>

#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/MaxBanners.h"
#include "tests/monetization/formats_fixture.h"

namespace formats_test {
namespace {

namespace admob = services::admob;
// Placeholder passed with the simple and big shows. The revenue cases compare the reported
// placeholder with this same constant.
constexpr auto kMenu = VardenixPlaceholders::Menu;

// Big is the medium rectangle: its settings sit in MedRect, its units in the Mrect IDs, and the
// simulated clients file it under the MRec kind. Simple and Double are both of the plain Banner
// kind.
enum class Slot { Simple, Double, Big };
enum class Net { Admob, Max };
// The result becomes part of generated test names, so it must stay unique per slot and hold only
// letters, digits or underscores, as GoogleTest demands.
const char* SlotName(Slot s) {
    return s == Slot::Simple ? "Simple" : s == Slot::Double ? "Double" : "Big";
}
const char* NetName(Net n) {
    return n == Net::Admob ? "Admob" : "Max";
}

// Puts both banner managers side by side under one facade. Requests go in through the facade,
// while the checks read the managers and the simulated clients directly, so a test can also prove
// that the network it did not pick stayed idle.
class Banners : public FormatsFixture {
  protected:
    // The base set-up has to run first because the lines after it already use what it prepares.
    // Each slot gets its own unit ID per network, since View and Creates tell the slots apart by
    // ID alone. With a shared ID the Simple and Double counts would run together.
    void SetUp() override {
        FormatsFixture::SetUp();
        v->AdmobBannerID = "admob-banner";
        v->AdmobDoubleBannerID = "admob-banner-2";
        v->AdmobMrectID = "admob-mrec";
        v->MaxBannerUnitID = "max-banner";
        v->MaxDoubleBannerUnitID = "max-banner-2";
        v->MaxMrectUnitID = "max-mrec";
        v->SDKsessionNumber = 1;
        auto* go = Make("Banners", &v->gameObject());
        admobBanners = go->AddComponent<AdmobBanners>();
        maxBanners = go->AddComponent<MaxBanners>();
        // AdMob is the starting network, so a test that never calls OnNetwork runs there with
        // fail-over off.
        OnNetwork(Net::Admob);
    }

    // Every slot enabled on one network.
    void OnNetwork(Net net, bool failOver = false) {
        // Configure comes before the entries are touched, and the entries are looked up afresh
        // afterwards. Calling this again in a test body switches all three slots together, so one
        // test never has slots on mixed networks.
        Configure(0, 0, failOver);
        Placeholder& rec = PlaceholderReader::Instance().root->BannerAds;
        for (AdType* e : {&rec.SimpleBanner, &rec.MedRect, &rec.DoubleBanners}) {
            e->Enabled = true;
            e->Network = net == Net::Admob ? kNetworkAdmob : kNetworkMax;
        }
    }
    // Returns a reference into the live settings, so a test can change a flag such as Adaptive in
    // place. Do it after OnNetwork and before Show.
    AdType& Entry(Slot s) {
        Placeholder& rec = PlaceholderReader::Instance().root->BannerAds;
        return s == Slot::Simple ? rec.SimpleBanner : s == Slot::Double ? rec.DoubleBanners : rec.MedRect;
    }

    // Through the facade, as the game asks; the managers are reached on a later frame.
    void Show(Slot s, bool expandable = false, AdPosition position = AdPosition::Bottom) {
        // Only the simple slot uses the expandable and position arguments; the other two ask for
        // fixed places. Those places matter later: the fail-over test expects the AdMob
        // replacement of the big slot at BottomRight, which is the AdMob position passed here.
        if (s == Slot::Simple)
            v->ShowBanner(kMenu, "Menu", AdSize::Banner(), position, MaxAdViewPosition::BottomCenter,
                          expandable);
        else if (s == Slot::Double)
            v->showSecondBanner(AdSize::Banner(), AdPosition::BottomLeft, MaxAdViewPosition::TopRight);
        else
            v->showBigBanner(kMenu, "BigBanner", AdPosition::BottomRight, MaxAdViewPosition::BottomRight);
    }
    // The calling place tells the managers who hides: 0 stands for the game and 1 for an app-open
    // ad. With 1 a banner caught while loading ends as HiddenbyOpenAds instead of Hidden or None.
    void Hide(Slot s, int callingPlace = 0) {
        if (s == Slot::Simple)
            v->hideBanner(callingPlace);
        else if (s == Slot::Double)
            v->hideSecondBanner(callingPlace);
        else
            v->hideBigBanner(callingPlace);
    }
    // Reads the named manager itself, not the facade, so after a fail-over the two networks can be
    // checked separately for the same slot.
    BannerStatus Status(Slot s, Net n) const {
        if (n == Net::Admob)
            return s == Slot::Simple   ? admobBanners->SimpleBannerStatus
                   : s == Slot::Double ? admobBanners->DoubleBannerStatus
                                       : admobBanners->BigBannerStatus;
        return s == Slot::Simple   ? maxBanners->SimpleBannerStatus
               : s == Slot::Double ? maxBanners->DoubleBannerStatus
                                   : maxBanners->BigBannerStatus;
    }
    std::string Unit(Slot s, Net n) const {
        if (n == Net::Admob)
            return s == Slot::Simple   ? v->AdmobBannerID
                   : s == Slot::Double ? v->AdmobDoubleBannerID
                                       : v->AdmobMrectID;
        return s == Slot::Simple   ? v->MaxBannerUnitID
               : s == Slot::Double ? v->MaxDoubleBannerUnitID
                                   : v->MaxMrectUnitID;
    }
    // Load outcomes set as a default for AdKind::Banner therefore hit the simple and the second
    // banner alike, while the big one needs its own for MRec.
    AdKind Kind(Slot s) const { return s == Slot::Big ? AdKind::MRec : AdKind::Banner; }
    // Gives the newest AdMob view of the slot's unit, or null when none was built. A rebuilt
    // banner adds a second view with the same ID while the first stays listed, so the loop runs on
    // to the last match instead of stopping at the first.
    std::shared_ptr<services::sim::SimBannerView> View(Slot s) const {
        std::shared_ptr<services::sim::SimBannerView> last;
        for (const auto& view : admob->bannerViews())
            if (view->adUnitId() == Unit(s, Net::Admob)) last = view;
        return last;
    }
    // Counts how often a banner was built, which is how the tests tell a re-shown banner from a
    // new one. AdMob has one view per build, so views are counted; MAX has one record per unit
    // with its own counter, and no record means zero.
    int Creates(Slot s, Net n) const {
        if (n == Net::Admob) {
            const auto views = admob->bannerViews();
            return static_cast<int>(std::count_if(views.begin(), views.end(), [&](const auto& view) {
                return view->adUnitId() == Unit(s, Net::Admob);
            }));
        }
        const auto record = max->adView(Kind(s), Unit(s, n));
        return record ? record->creates : 0;
    }
    // Asks the simulated client, not the manager's status, and wants the banner loaded as well as
    // visible, so an empty view does not pass. The MAX record outlives its ad view, which is why
    // destroyed has to be ruled out too.
    bool Visible(Slot s, Net n) const {
        if (n == Net::Admob) {
            const auto view = View(s);
            return view && view->visible() && view->loaded();
        }
        const auto record = max->adView(Kind(s), Unit(s, n));
        return record && record->visible && record->loaded && !record->destroyed;
    }

    // Plain pointers to components that live on the "Banners" object; the fixture does not delete
    // them.
    AdmobBanners* admobBanners = nullptr;
    MaxBanners* maxBanners = nullptr;
};

// ---------------------------------------------------------------- hide and show again

struct SlotOnNet {
    Slot slot;
    Net net;
};
// GoogleTest finds this by argument lookup, so it must stay in the same namespace as the struct.
// Without it a failing case is printed as raw bytes.
void PrintTo(const SlotOnNet& c, std::ostream* os) {
    *os << SlotName(c.slot) << "On" << NetName(c.net);
}

class EverySlot : public Banners, public ::testing::WithParamInterface<SlotOnNet> {};

// Shows, hides and shows again on one slot and one network, then counts builds. The status alone
// could not tell a re-shown banner from a fresh one, since both end as Shown.
TEST_P(EverySlot, HiddenThenShownAgainIsTheSameBannerWithoutANewRequest) {
    const auto slot = GetParam().slot;
    const auto net = GetParam().net;
    OnNetwork(net);
    Show(slot);
    // Waits up to three seconds and stops the test if the banner never appears; hiding one that is
    // still loading takes another path, covered by HiddenWhileLoading.
    ASSERT_TRUE(RunUntil([&] { return Status(slot, net) == BannerStatus::Shown; }, 3));
    EXPECT_TRUE(Visible(slot, net));
    Hide(slot);
    RunFor(0.1);
    EXPECT_EQ(Status(slot, net), BannerStatus::Hidden);
    EXPECT_FALSE(Visible(slot, net));
    Show(slot);
    // One second is longer than the half-second load, so a mistaken second request would have
    // finished by now and shown up in the count below.
    RunFor(1);
    EXPECT_EQ(Status(slot, net), BannerStatus::Shown);
    EXPECT_TRUE(Visible(slot, net));
    EXPECT_EQ(Creates(slot, net), 1);
    if (slot == Slot::Simple) {
        // Analytics is not up here: the facade's show-request report waits in the buffer.
        const auto requests = std::count_if(v->adDataList.begin(), v->adDataList.end(), [](const AdData& d) {
            // Filters on the banner format, which is why the check is limited to the simple slot.
            return d.AdStatus == AdStatus::ShowAdRequested && d.AdFormat == AdFormats::Banner;
        });
        // Show ran twice but only one entry is expected, because the second call merely brought
        // the existing banner back.
        EXPECT_EQ(requests, 1) << "reported only for the request that built a new banner";
    }
    // The other network's manager hid nothing and shows nothing.
    const Net other = net == Net::Admob ? Net::Max : Net::Admob;
    // None, not Hidden: a hide meant for one network must not leave a trace in the manager of the
    // other, or a later show there could take it for a banner to bring back.
    EXPECT_EQ(Status(slot, other), BannerStatus::None);
    EXPECT_EQ(Creates(slot, other), 0);
}

// Three slots on two networks make six cases, named for example SimpleOnAdmob. The std::string
// around the first name is needed because two character pointers cannot be joined with a plus.
INSTANTIATE_TEST_SUITE_P(
    Slots, EverySlot,
    ::testing::Values(SlotOnNet{Slot::Simple, Net::Admob}, SlotOnNet{Slot::Double, Net::Admob},
                      SlotOnNet{Slot::Big, Net::Admob}, SlotOnNet{Slot::Simple, Net::Max},
                      SlotOnNet{Slot::Double, Net::Max}, SlotOnNet{Slot::Big, Net::Max}),
    [](const auto& info) { return std::string(SlotName(info.param.slot)) + "On" + NetName(info.param.net); });

// ---------------------------------------------------------------- hidden while loading

struct WhileLoading {
    const char* name;
    Net net;
    int callingPlace;
    // Expected status a second after the hide, when the load has had time to finish.
    BannerStatus afterLoad;
    // 1 means the hidden banner was kept and reused; 2 means the second show built another one.
    int createsAfterShowAgain;
};
void PrintTo(const WhileLoading& c, std::ostream* os) {
    *os << c.name;
}

class HiddenWhileLoading : public Banners, public ::testing::WithParamInterface<WhileLoading> {};

// Hides a banner in the middle of its load and makes sure the late load event does not put it on
// screen. The second show must then work whether the manager kept the banner or dropped it.
TEST_P(HiddenWhileLoading, StaysHiddenAndComesBackWhenShownAgain) {
    const WhileLoading c = GetParam();
    OnNetwork(c.net);
    Show(Slot::Simple);
    Step(2);  // the show has reached the manager; the load takes half a second
    // Guards the timing. If the load had already finished, the hide would hit a shown banner and
    // the case would test nothing new.
    ASSERT_EQ(Status(Slot::Simple, c.net), BannerStatus::Loading);
    Hide(Slot::Simple, c.callingPlace);
    // Runs past the end of the half-second load, so a load event that wrongly reveals the banner
    // has its chance before the checks.
    RunFor(1);
    EXPECT_EQ(Status(Slot::Simple, c.net), c.afterLoad);
    EXPECT_FALSE(Visible(Slot::Simple, c.net));
    Show(Slot::Simple);
    RunFor(1);
    EXPECT_EQ(Status(Slot::Simple, c.net), BannerStatus::Shown);
    EXPECT_TRUE(Visible(Slot::Simple, c.net));
    EXPECT_EQ(Creates(Slot::Simple, c.net), c.createsAfterShowAgain);
}

// The networks differ here. AdMob keeps the loading banner, so one build is enough for both shows.
// MAX needs a second build either way, and after a hide by the game its status falls back to None,
// while a hide for an app-open ad is remembered as HiddenbyOpenAds.
INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenWhileLoading,
    ::testing::Values(WhileLoading{"AdmobByTheGame", Net::Admob, 0, BannerStatus::Hidden, 1},
                      WhileLoading{"AdmobForAnAppOpenAd", Net::Admob, 1, BannerStatus::HiddenbyOpenAds, 1},
                      WhileLoading{"MaxByTheGame", Net::Max, 0, BannerStatus::None, 2},
                      WhileLoading{"MaxForAnAppOpenAd", Net::Max, 1, BannerStatus::HiddenbyOpenAds, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- collapsible and adaptive

struct Collapsible {
    const char* name;
    AdPosition position;
    bool allowed;  // AreExpandableBanner
    bool asked;    // the request's expandable flag
    // Expected value of the "collapsible" extra, or null when the request must not carry that key
    // at all.
    const char* extra;
};
void PrintTo(const Collapsible& c, std::ostream* os) {
    *os << c.name;
}

class CollapsibleBanners : public Banners, public ::testing::WithParamInterface<Collapsible> {};

// Looks at the extras of the AdMob load request, because that is where the edge is handed to the
// network. The outcome of the load plays no part.
TEST_P(CollapsibleBanners, CarryTheEdgeTheyOpenFrom) {
    const Collapsible c = GetParam();
    admobBanners->AreExpandableBanner = c.allowed;
    Show(Slot::Simple, c.asked, c.position);
    // Long enough for the show to reach the manager and start the load, and shorter than the load
    // itself; the request is already recorded at that point.
    RunFor(0.2);
    ASSERT_TRUE(View(Slot::Simple));
    const auto loads = View(Slot::Simple)->loads();
    // Stops here if there is no request, since the next line indexes the first one.
    ASSERT_EQ(loads.size(), 1u);
    const auto& extras = loads[0].extras;
    if (c.extra)
        EXPECT_EQ(extras.at("collapsible"), c.extra);
    else
        EXPECT_EQ(extras.count("collapsible"), 0u);
    // The position must hold with or without the collapsible extra. The cast is right only as long
    // as both AdPosition enums number their places alike.
    EXPECT_EQ(View(Slot::Simple)->getPosition(), static_cast<admob::AdPosition>(c.position));
}

// Corner positions fall back to their edge: BottomLeft gives "bottom" and TopRight gives "top".
// Center touches neither edge, so it gets no extra even with both flags on. The last two cases
// switch off one flag each to show that both are needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollapsibleBanners,
    ::testing::Values(Collapsible{"Bottom", AdPosition::Bottom, true, true, "bottom"},
                      Collapsible{"BottomLeft", AdPosition::BottomLeft, true, true, "bottom"},
                      Collapsible{"Top", AdPosition::Top, true, true, "top"},
                      Collapsible{"TopRight", AdPosition::TopRight, true, true, "top"},
                      Collapsible{"Center", AdPosition::Center, true, true, nullptr},
                      Collapsible{"NotAllowed", AdPosition::Bottom, false, true, nullptr},
                      Collapsible{"NotAsked", AdPosition::Bottom, true, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The slot is asked for with the plain banner size, yet its Adaptive setting makes the manager
// build a full-width one. The second half checks that this change of size does not make the next
// show look like a request for a different banner.
TEST_F(Banners, AdaptiveBannerIsMeasuredAtFullWidthAndStillShownAgainAfterAHide) {
    Entry(Slot::Simple).Adaptive = true;
    Show(Slot::Simple);
    ASSERT_TRUE(RunUntil([&] { return Status(Slot::Simple, Net::Admob) == BannerStatus::Shown; }, 3));
    EXPECT_EQ(View(Slot::Simple)->getAdSize().type, admob::AdSize::Type::AnchoredAdaptive);
    // The facade now remembers the adaptive size instead of the AdSize::Banner() that Show passed
    // in.
    EXPECT_EQ(v->AdmobBannerSize.kind, AdSize::Kind::AdaptiveFullWidth);
    EXPECT_TRUE(log().Contains("Vardenix: AdmobBanner : Showing Adaptive Admob Banner"));
    // Back after an app-open ad, asked for with the remembered size.
    Hide(Slot::Simple, 1);
    RunFor(0.1);
    // Passes back the remembered values, so the size differs from the first request: adaptive now,
    // plain banner then. The manager must still recognise its hidden banner, or the count below
    // would be 2.
    v->ShowBanner(v->Placeholder_Banner, v->banner_subPlaceholder, v->AdmobBannerSize, v->AdmobBannerPosition,
                  v->MaxBannerPosition, v->mBannerExpandable);
    RunFor(0.5);
    EXPECT_EQ(Status(Slot::Simple, Net::Admob), BannerStatus::Shown);
    EXPECT_EQ(Creates(Slot::Simple, Net::Admob), 1);
}

TEST_F(Banners, ChildRequestsOfEverySlotAreNonPersonalised) {
    // Set before the shows, because the extras are fixed when a request is built.
    v->UserTypeChild = true;
    for (Slot s : {Slot::Simple, Slot::Double, Slot::Big}) Show(s);
    RunFor(1);
    for (Slot s : {Slot::Simple, Slot::Double, Slot::Big}) {
        // Stops before the next line would follow a null view.
        ASSERT_TRUE(View(s)) << SlotName(s);
        // The extra is the text "1", not a number. The at() calls throw when the load or the key
        // is missing, so a request without the flag fails the test as well.
        EXPECT_EQ(View(s)->loads().at(0).extras.at("npa"), "1") << SlotName(s);
    }
}

// ---------------------------------------------------------------- failures

struct FailOverCase {
    const char* name;
    Slot slot;
    bool failOver;
};
void PrintTo(const FailOverCase& c, std::ostream* os) {
    *os << c.name;
}

class MaxFailure : public Banners, public ::testing::WithParamInterface<FailOverCase> {};

// Lets the MAX load fail and follows the slot afterwards: without fail-over it stays with MAX as
// Failed, with it the MAX unit is destroyed and AdMob shows the banner. In both cases the failure
// must be reported once.
TEST_P(MaxFailure, HandsTheSlotToAdmobWhenFailOverIsOn) {
    const FailOverCase c = GetParam();
    OnNetwork(Net::Max, c.failOver);
    // A default applies to each load of this kind, so MAX cannot recover through a second attempt.
    max->loads().setDefault(Kind(c.slot), LoadOutcome::Error(204, "No fill", 0.3));
    // Starts with a top position on purpose. The shows below ask for the bottom, so the position
    // check can tell the last request from this one.
    v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
    Show(c.slot);
    RunFor(2);
    const auto failed = reports->Of("logMaxAdData", AdStatus::AdFailedToShow);
    // Exactly one report, also with fail-over on: passing the slot to AdMob must not count the
    // same failure again.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].format, c.slot == Slot::Big ? AdFormats::MedRect : AdFormats::Banner);
    EXPECT_EQ(v->AdFailedReason, "No fill");
    if (!c.failOver) {
        // The status stays Failed, in contrast to the fail-over case, where the slot is reset to
        // None.
        EXPECT_EQ(Status(c.slot, Net::Max), BannerStatus::Failed);
        EXPECT_EQ(Creates(c.slot, Net::Admob), 0);
        return;
    }
    EXPECT_EQ(Status(c.slot, Net::Max), BannerStatus::None) << "the failed unit is gone";
    // The client's record of the unit is still there after the destroy, so the flag can be read.
    EXPECT_TRUE(max->adView(Kind(c.slot), Unit(c.slot, Net::Max))->destroyed);
    EXPECT_EQ(Status(c.slot, Net::Admob), BannerStatus::Shown);
    EXPECT_TRUE(Visible(c.slot, Net::Admob));
    // Where the last request put the AdMob banner.
    const auto view = View(c.slot);
    if (c.slot == Slot::Simple) {
        // Bottom is the default of the fixture's Show. Top would mean that the start-up position
        // had won.
        EXPECT_EQ(view->getPosition(), admob::AdPosition::Bottom);
        EXPECT_EQ(view->getAdSize(), admob::AdSize::Banner());
    } else {
        // Reached only by the big slot, as the case list holds Simple and Big. AdMob must take
        // over the medium rectangle size, not a plain banner.
        EXPECT_EQ(view->getPosition(), admob::AdPosition::BottomRight);
        EXPECT_EQ(view->getAdSize(), admob::AdSize::MediumRectangle());
    }
    // Hiding the slot hides the AdMob banner that took it over.
    Hide(c.slot);
    RunFor(0.1);
    // The slot is still set to MAX in the settings, so this checks that a hide follows the banner
    // to the network that really shows it.
    EXPECT_FALSE(Visible(c.slot, Net::Admob));
}

// Each slot runs with fail-over on and off. The second banner is left out because it has none and
// is tested on its own below.
INSTANTIATE_TEST_SUITE_P(Cases, MaxFailure,
                         ::testing::Values(FailOverCase{"SimpleFailOver", Slot::Simple, true},
                                           FailOverCase{"SimpleNoFailOver", Slot::Simple, false},
                                           FailOverCase{"BigFailOver", Slot::Big, true},
                                           FailOverCase{"BigNoFailOver", Slot::Big, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fail-over is on and AdMob has a unit for this slot, yet the slot must end as Failed with no
// AdMob view. A change that treats all slots alike would break here.
TEST_F(Banners, SecondBannerHasNoFailOver) {
    OnNetwork(Net::Max, true);
    max->loads().setDefault(AdKind::Banner, LoadOutcome::Error(204, "No fill", 0.3));
    Show(Slot::Double);
    RunFor(2);
    EXPECT_EQ(Status(Slot::Double, Net::Max), BannerStatus::Failed);
    EXPECT_EQ(Creates(Slot::Double, Net::Admob), 0);
}

// Covers a failed AdMob banner from the first report to the next show: one report, no retry by the
// manager, and a new view only when the game asks again.
TEST_F(Banners, AdmobLoadFailureIsReportedOnceNotRetriedAndTheNextShowBuildsANewBanner) {
    // Queues a single failure for this unit. The load of the second show falls back to the normal
    // outcome, which is why that banner becomes visible.
    admob->loads().push(AdKind::Banner, LoadOutcome::Error(3, "No fill.", 0.3), v->AdmobBannerID);
    Show(Slot::Simple);
    // Much longer than a load takes, to leave room for an unwanted retry.
    RunFor(5);
    EXPECT_EQ(Status(Slot::Simple, Net::Admob), BannerStatus::Failed);
    EXPECT_EQ(reports->Of("logAdmobData", AdStatus::AdFailedToShow).size(), 1u);
    EXPECT_TRUE(log().Contains(
        "Vardenix: AdmobBanner : Admob Banner Failed to Load event received with message: No fill."));
    EXPECT_EQ(View(Slot::Simple)->loads().size(), 1u) << "not retried";
    // Hidden for an app-open ad and asked for again: a failed banner is not "shown again" empty.
    Hide(Slot::Simple, 1);
    RunFor(0.1);
    // The hide must not turn Failed into HiddenbyOpenAds. The next show would then bring back a
    // banner that has nothing loaded instead of building one.
    EXPECT_EQ(Status(Slot::Simple, Net::Admob), BannerStatus::Failed);
    Show(Slot::Simple);
    RunFor(1);
    EXPECT_EQ(Creates(Slot::Simple, Net::Admob), 2);
    EXPECT_TRUE(Visible(Slot::Simple, Net::Admob));
}

// Delivers failures, loads and revenue from worker threads and expects the same results as on the
// main thread. Simple fails on MAX and has to move to AdMob, while Big loads on MAX at the same
// time.
TEST_F(Banners, NetworkEventsFromOtherThreadsAreHandledOnTheMainThread) {
    using services::sim::Delivery;
    OnNetwork(Net::Max, true);
    v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
    LoadOutcome failed = LoadOutcome::Error(204, "No fill", 0);
    // Replaces the delivery that the zero delay above gave, so the error now arrives on its own
    // thread after 0.2 seconds.
    failed.delivery = Delivery::OnThread(0.2);
    max->loads().setDefault(AdKind::Banner, failed);
    max->loads().setDefault(AdKind::MRec, LoadOutcome::Loaded(Delivery::OnThread(0.2)));
    admob->loads().setDefault(AdKind::Banner, LoadOutcome::Loaded(Delivery::OnThread(0.2)));
    Show(Slot::Simple);
    Show(Slot::Big);
    RunFor(1.5);
    // Joining makes sure the worker callbacks have finished. The frames run after it are needed
    // for the main thread to handle what those callbacks left behind.
    context->scheduler().joinThreads();
    RunFor(0.5);
    EXPECT_EQ(Status(Slot::Simple, Net::Max), BannerStatus::None);
    EXPECT_EQ(Status(Slot::Simple, Net::Admob), BannerStatus::Shown) << "failed over from a thread's event";
    EXPECT_EQ(Status(Slot::Big, Net::Max), BannerStatus::Shown);
    services::sim::ShowStep paid;
    paid.kind = services::sim::ShowStep::Kind::Paid;
    paid.value = 0.0007;
    // Sends the paid event from a thread too. The same run, join, run order follows, for the same
    // reason as above.
    max->injectAdViewSteps(AdKind::MRec, v->MaxMrectUnitID, {paid}, Delivery::Mode::Thread);
    RunFor(0.5);
    context->scheduler().joinThreads();
    RunFor(0.5);
    EXPECT_EQ(reports->Of("logMaxAdData", AdStatus::AdPaid).size(), 1u);
    EXPECT_EQ(Sent("ad_impression").size(), 1u);
}

// ---------------------------------------------------------------- clicks

struct ClickCase {
    const char* name;
    Net net;
    Slot slot;
    // Setting of the slot's entry: true lets an app-open ad appear when the player comes back from
    // the clicked ad.
    bool openAdsAfterClick;
};
void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.name;
}

class BannerClick : public Banners, public ::testing::WithParamInterface<ClickCase> {};

// A click sends the player out of the app, and the return could trigger an app-open ad. The test
// checks both answers by the flags and the timer that the click leaves behind.
TEST_P(BannerClick, DecidesWhetherTheReturnMayShowAnAppOpenAd) {
    const ClickCase c = GetParam();
    OnNetwork(c.net);
    Entry(c.slot).ShowOpenAdsAfterClick = c.openAdsAfterClick;
    v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
    Show(c.slot);
    ASSERT_TRUE(RunUntil([&] { return Status(c.slot, c.net) == BannerStatus::Shown; }, 3));
    // A value other than zero, so that a reset to 0 can be told from a timer that was not touched.
    openAds->OpenAdsDelayTimer = 30;
    if (c.net == Net::Admob)
        admob->injectBannerClick(*View(c.slot));
    else
        max->injectAdViewClick(Kind(c.slot), Unit(c.slot, c.net));
    RunFor(0.1);
    // With open ads allowed, nothing is paused and the delay drops from 30 to 0. Otherwise both
    // flags are set and the delay stays at 30.
    EXPECT_EQ(v->pauseOpenAds, !c.openAdsAfterClick);
    EXPECT_EQ(v->isBannerClicked, !c.openAdsAfterClick);
    EXPECT_EQ(openAds->OpenAdsDelayTimer, c.openAdsAfterClick ? 0 : 30);
    // Each network reports through its own method, so the name has to follow the case.
    const auto clicks = reports->Of(c.net == Net::Admob ? "logAdmobData" : "logMaxAdData", AdStatus::AdClick);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].format, c.slot == Slot::Big ? AdFormats::MedRect : AdFormats::Banner);
}

INSTANTIATE_TEST_SUITE_P(Cases, BannerClick,
                         ::testing::Values(ClickCase{"AdmobSimpleOpenAdsAfter", Net::Admob, Slot::Simple,
                                                     true},
                                           ClickCase{"AdmobSimplePaused", Net::Admob, Slot::Simple, false},
                                           ClickCase{"AdmobBigPaused", Net::Admob, Slot::Big, false},
                                           ClickCase{"MaxSimpleOpenAdsAfter", Net::Max, Slot::Simple, true},
                                           ClickCase{"MaxBigPaused", Net::Max, Slot::Big, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- revenue

struct PaidCase {
    const char* name;
    Net net;
    Slot slot;
    // Matters for the MAX cases: the ad_impression event is sent when true and held in the buffer
    // when false.
    bool firebaseReady;
};
void PrintTo(const PaidCase& c, std::ostream* os) {
    *os << c.name;
}

class BannerPaid : public Banners, public ::testing::WithParamInterface<PaidCase> {};

// Injects one paid event of 0.0004 USD into a shown banner and follows it to the paid report, to
// the revenue tracking and, for MAX, to the ad_impression event or the buffer.
TEST_P(BannerPaid, ReportsTheRevenueOfEveryPaidImpression) {
    const PaidCase c = GetParam();
    OnNetwork(c.net);
    v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
    Show(c.slot);
    ASSERT_TRUE(RunUntil([&] { return Status(c.slot, c.net) == BannerStatus::Shown; }, 3));
    // Set once the banner is up, so the switch governs the paid event alone.
    FirebaseManager::Instance()._FirebaseOkToUse = c.firebaseReady;
    if (c.net == Net::Admob)
        admob->injectBannerPaid(*View(c.slot), 0.0004);
    else
        max->injectAdViewPaid(Kind(c.slot), Unit(c.slot, c.net), 0.0004);
    RunFor(0.1);
    const AdFormats format = c.slot == Slot::Big ? AdFormats::MedRect : AdFormats::Banner;
    const auto paid = reports->Of(c.net == Net::Admob ? "logAdmobData" : "logMaxAdData", AdStatus::AdPaid);
    ASSERT_EQ(paid.size(), 1u) << "the paid report is made whether Firebase is ready or not";
    EXPECT_EQ(paid[0].format, format);
    // The second banner is asked for without a placeholder; it reports the simple banner's.
    EXPECT_EQ(paid[0].placeholder, c.slot == Slot::Double ? v->Placeholder_Banner : kMenu);
    const auto tracked = reports->Of(c.net == Net::Admob ? "trackAdmobRevenue" : "trackMaxRevenue");
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].format, format);
    if (c.net == Net::Admob) {
        // AdMob counts in millionths: 0.0004 USD times 1,000,000 is 400.
        EXPECT_EQ(paid[0].admob->valueMicros, 400);
        EXPECT_TRUE(log().Contains(c.slot == Slot::Big
                                       ? "Vardenix: AdmobBanner : onBigBannerAdPaid 0.0004 USD"
                                       : "Vardenix: AdmobBanner : Banner 0.0004 USD"));
        // The remaining checks read the MAX record and the ad_impression event, which are expected
        // only of MAX.
        return;
    }
    EXPECT_DOUBLE_EQ(paid[0].max->revenue, 0.0004);
    EXPECT_EQ(Sent("ad_impression").size(), c.firebaseReady ? 1u : 0u);
    // Looks for an entry marked as a MAX impression, because the buffer may hold other reports as
    // well.
    const bool held = std::any_of(v->adDataList.begin(), v->adDataList.end(),
                                  [](const AdData& d) { return d.MaxImpression; });
    EXPECT_EQ(held, !c.firebaseReady) << "an impression Firebase was not ready for waits in the buffer";
}

// Only the MAX slots run with Firebase not ready, since the impression that may have to wait is
// checked for MAX alone.
INSTANTIATE_TEST_SUITE_P(Cases, BannerPaid,
                         ::testing::Values(PaidCase{"AdmobSimple", Net::Admob, Slot::Simple, true},
                                           PaidCase{"AdmobDouble", Net::Admob, Slot::Double, true},
                                           PaidCase{"AdmobBig", Net::Admob, Slot::Big, true},
                                           PaidCase{"MaxSimple", Net::Max, Slot::Simple, true},
                                           PaidCase{"MaxSimpleFirebaseNotReady", Net::Max, Slot::Simple,
                                                    false},
                                           PaidCase{"MaxBig", Net::Max, Slot::Big, true},
                                           PaidCase{"MaxBigFirebaseNotReady", Net::Max, Slot::Big, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace formats_test
