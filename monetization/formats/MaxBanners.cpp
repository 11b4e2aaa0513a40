/*
 * Shows, hides and reports three MAX ad slots: a simple banner, a second ("double") banner and a
 * big MREC banner. Each slot pairs a BannerStatus with a destroyed flag; show calls use the two to
 * choose between unhiding the existing unit and creating one, and Hide chooses between hiding and
 * destroying. MAX events arrive through the gate, move the same status on and feed the ad reports.
 * When a simple or big banner fails to load and fail-over is enabled, the handler destroys the MAX
 * unit and raises a flag, and the next Update asks AdmobBanners for a replacement. Awake has to
 * create the gate before Start subscribes, because the handlers copy it.
 */
#include "monetization/formats/MaxBanners.h"

#include <exception>

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "monetization/AdData.h"
#include "monetization/InvariantFormat.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdReports.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/NetworkClients.h"
#include "monetization/formats/NetworkEvents.h"
#include "services/services.h"

namespace {

namespace max = services::max;
using AdStatus = FirebaseManager::AdStatus;
using AdFormats = FirebaseManager::AdFormats;
constexpr const char* kPlace = "MaxBanner";

void Log(const std::string& msg) {
    VardenixLog::log(kPlace, msg);
}
void Warn(const std::string& msg) {
    VardenixLog::logWarning(kPlace, msg);
}
constexpr auto& Str = InvariantFormat::Bool;  // "True" / "False"

// The cast goes by number, so both enums must keep the same values for the same positions;
// reordering either one would move banners without a compile error.
max::AdViewPosition ToMax(MaxAdViewPosition position) {
    return static_cast<max::AdViewPosition>(position);
}

}  // namespace

IRONVALE_COMPONENT(MaxBanners) {}

void MaxBanners::Awake() {
    gate_ = Gate::Create(this);
}

void MaxBanners::Start() {
    Subscribe();
}

// Clearing the list after the calls also releases the client references that the unsubscribe
// closures hold.
void MaxBanners::OnDestroy() {
    for (auto& unsubscribe : unsubscribe_) unsubscribe();
    unsubscribe_.clear();
}

// Without a client nothing is subscribed and there is no later attempt here, so MaxClient() has to
// return one by the time Start runs.
void MaxBanners::Subscribe() {
    maxClient_ = MaxClient();
    if (!maxClient_) return;
    auto add = [this](auto& event, auto handler) {
        const int id = event.subscribe(std::move(handler));
        // The closure refers to the event by reference, and the event belongs to the client. The
        // captured `keep` holds the client alive until the unsubscribe has run, so that reference
        // cannot dangle.
        unsubscribe_.push_back([&event, id, keep = maxClient_] { event.unsubscribe(id); });
    };
    // Handlers capture the gate instead of `this` and reach the component only as the reference
    // that Run passes in. They also copy the unit and info, since the event's arguments are
    // references owned by the caller.
    auto g = gate_;
    // The simple and the second banner share the banner events; the unit id tells them apart.
    auto& banner = maxClient_->Banner;
    add(banner.OnAdLoadedEvent, [g](const std::string& unit, const max::AdInfo& info) {
        g->Run([unit, info](MaxBanners& m) { m.OnBannerLoaded(unit, info); });
    });
    add(banner.OnAdLoadFailedEvent, [g](const std::string& unit, const max::ErrorInfo& error) {
        g->Run([unit, error](MaxBanners& m) { m.OnBannerLoadFailed(unit, error); });
    });
    add(banner.OnAdClickedEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](MaxBanners& m) { m.OnBannerClicked(info); });
    });
    // Clicks and revenue ignore the unit id, so those of the second banner are reported under the
    // simple banner's placeholder as well.
    add(banner.OnAdRevenuePaidEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](MaxBanners& m) { m.OnPaid(Slot::Simple, info); });
    });
    auto& mrec = maxClient_->MRec;
    add(mrec.OnAdLoadedEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](MaxBanners& m) { m.OnMRecLoaded(info); });
    });
    add(mrec.OnAdLoadFailedEvent, [g](const std::string&, const max::ErrorInfo& error) {
        g->Run([error](MaxBanners& m) { m.OnMRecLoadFailed(error); });
    });
    add(mrec.OnAdClickedEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](MaxBanners& m) { m.OnMRecClicked(info); });
    });
    add(mrec.OnAdRevenuePaidEvent, [g](const std::string&, const max::AdInfo& info) {
        g->Run([info](MaxBanners& m) { m.OnPaid(Slot::Big, info); });
    });
}

// ---------------------------------------------------------------- fail-over, every frame

void MaxBanners::Update() {
    Vardenix* v = Vardenix::Instance();
    AdmobBanners* admob = AdmobBanners::Instance();
    if (showAdmobBannerOnMaxFailed) {
        showAdmobBannerOnMaxFailed = false;
        Warn("Banner Ads Failed to Show for Max Trying Admob.");
        // The failure handler runs hideBanner(0) before raising the flag, which normally takes the
        // status from Failed to None. That None is what lets the AdMob banner through here; a
        // status still at Failed means the MAX unit was not taken down.
        if (SimpleBannerStatus == BannerStatus::Failed) {
            Log("Tried to Show Admob Banner on Max Banner Fail but Hide Call is Already Sent.");
        } else if (v && admob) {
            // The record may be null, in which case the AdMob banner is requested as non-adaptive.
            const Placeholder* rec = SimpleBannerRecord();
            admob->ShowBanner(v->AdmobBannerSize, v->AdmobBannerPosition, v->mBannerExpandable,
                              rec && rec->SimpleBanner.Adaptive);
        }
    }
    if (showAdmobBigBannerOnMaxFailed) {
        showAdmobBigBannerOnMaxFailed = false;
        Warn("Big Banner Ads Failed to Show for Max Trying Admob.");
        if (BigBannerStatus == BannerStatus::Failed)
            Log("Tried to Show Admob BigBanner on Max BigBanner Fail but Hide Call is Already Sent.");
        else if (v && admob)
            admob->showBigBanner(v->AdmobMRECPosition);
    }
}

// ---------------------------------------------------------------- showing

bool MaxBanners::ShowBanner(MaxAdViewPosition position, bool adaptive) {
    Vardenix* v = Vardenix::Instance();
    auto client = MaxClient();
    if (!v || !client) return false;
    // Reuse needs all three: the unit still exists, the position is unchanged and the status
    // allows it. The destroyed flag matters because Hide can leave HiddenbyOpenAds on a unit it
    // has just destroyed.
    if (!simpleBannerDestroyed && position == v->MaxBannerPosition && Reshowable(SimpleBannerStatus)) {
        client->showBanner(v->MaxBannerUnitID);
        SimpleBannerStatus = BannerStatus::Shown;
        Log("Showing Previosly Loaded and Hidden Max Banner");
        v->printBannerStatus("Unhide ShowOpenAd.");
        return false;
    }
    v->MaxBannerPosition = position;
    SimpleBannerStatus = BannerStatus::Loading;
    Log(adaptive ? "Showing Adaptive Banner" : "Showing Banner: Size Banner");
    client->createBanner(v->MaxBannerUnitID, {ToMax(position), adaptive});
    // Must be reset on creation: while it is true, the loaded and failed handlers drop this unit's
    // events and the status would stay at Loading.
    simpleBannerDestroyed = false;
    client->showBanner(v->MaxBannerUnitID);
    v->printBannerStatus("Created ShowOpenAd.");
    return true;
}

void MaxBanners::ShowDoubleBanner(MaxAdViewPosition position) {
    Vardenix* v = Vardenix::Instance();
    auto client = MaxClient();
    if (!v || !client) return;
    // Taken before the stored position is overwritten at the end, because both the reuse test and
    // the log line need the comparison with the old one.
    const bool samePosition = position == v->MaxDoubleBannerPosition;
    if (!DoubleBannerDestroyed && samePosition && Reshowable(DoubleBannerStatus)) {
        client->showBanner(v->MaxDoubleBannerUnitID);
        DoubleBannerStatus = BannerStatus::Shown;
        Log("Showing Previosly Loaded and Hidden Max Double Banner");
        return;
    }
    DoubleBannerDestroyed = false;
    DoubleBannerStatus = BannerStatus::Loading;
    Log("Creating New Double Banner on Max. " + Str(samePosition));
    client->createBanner(v->MaxDoubleBannerUnitID, {ToMax(position), false});
    client->showBanner(v->MaxDoubleBannerUnitID);
    v->MaxDoubleBannerPosition = position;
}

// Unlike the two banner calls, this one refuses to run until the ads SDK is initialized.
void MaxBanners::showBigBanner(MaxAdViewPosition position) {
    Vardenix* v = Vardenix::Instance();
    auto client = MaxClient();
    if (!v || !client) return;
    if (!v->AdsSDKInitialized) {
        Warn("SDK is not Initialized. Make sure you have called init function.");
        return;
    }
    if (!BigBannerDestroyed && position == v->MaxMRECPosition && Reshowable(BigBannerStatus)) {
        client->showMRec(v->MaxMrectUnitID);
        BigBannerStatus = BannerStatus::Shown;
        Log("Showing Previosly Loaded and Hidden Max Big Banner");
        return;
    }
    Log("Creating and Showing New Max Big Banner");
    v->MaxMRECPosition = position;
    BigBannerStatus = BannerStatus::Loading;
    BigBannerDestroyed = false;
    // The request is reported only for a newly created unit; unhiding an existing one returns
    // earlier and adds no AdRequest.
    AdReports::Current().logMaxAdData(AdStatus::AdRequest, AdFormats::MedRect, v->Placeholder_BigBanner,
                                      v->Bigbanner_subPlaceholder, std::nullopt);
    client->createMRec(v->MaxMrectUnitID, {ToMax(position), false});
    client->showMRec(v->MaxMrectUnitID);
}

// ---------------------------------------------------------------- hiding

void MaxBanners::Hide(Slot slot, int callingPlace) {
    Vardenix* v = Vardenix::Instance();
    auto client = MaxClient();
    if (!v || !client) return;
    // A reference, so the assignments below write straight into the chosen slot's status member.
    BannerStatus& status = slot == Slot::Simple   ? SimpleBannerStatus
                           : slot == Slot::Double ? DoubleBannerStatus
                                                  : BigBannerStatus;
    const bool forOpenAd = callingPlace != 0;
    switch (status) {
        // Nothing was created or it is already gone, so the SDK is not called and an open ad
        // leaves no HiddenbyOpenAds mark on a slot that was not in use.
        case BannerStatus::None:
            return;
        case BannerStatus::Loading:
        case BannerStatus::Failed:
            // Nothing to keep: the unit goes, and the next show creates it anew.
            if (slot == Slot::Simple) {
                client->destroyBanner(v->MaxBannerUnitID);
                simpleBannerDestroyed = true;
            } else if (slot == Slot::Double) {
                Log("Destroying Max Double Banner");
                client->destroyBanner(v->MaxDoubleBannerUnitID);
                DoubleBannerDestroyed = true;
            } else {
                Log("Destroying Max Big Banner");
                client->destroyMRec(v->MaxMrectUnitID);
                BigBannerDestroyed = true;
            }
            // The unit is gone in both cases, but the status remembers the cause. A Loading banner
            // hidden with 1 ends as HiddenbyOpenAds, with 0 as None; either way the destroyed flag
            // forces the next show to create a unit.
            status = forOpenAd ? BannerStatus::HiddenbyOpenAds : BannerStatus::None;
            return;
        case BannerStatus::Shown:
        case BannerStatus::Hidden:
        case BannerStatus::HiddenbyOpenAds:
            if (slot == Slot::Simple) {
                client->hideBanner(v->MaxBannerUnitID);
            } else if (slot == Slot::Double) {
                Log("Hiding Max Double Banner");
                client->hideBanner(v->MaxDoubleBannerUnitID);
            } else {
                Log("Hiding Max Big Banner");
                client->hideMRec(v->MaxMrectUnitID);
            }
            // The unit is kept, so a later show at the same position can bring it back without a
            // new load. A Shown banner hidden with 0 becomes Hidden, with 1 HiddenbyOpenAds.
            status = forOpenAd ? BannerStatus::HiddenbyOpenAds : BannerStatus::Hidden;
            return;
    }
}

// Exceptions derived from std::exception stop here and become a warning, so a failed hide does not
// interrupt callers such as the load-failed handler, which still has to raise its fail-over flag.
void MaxBanners::hideBanner(int callingPlace) {
    Log("Hiding Max BannerAds");
    try {
        Hide(Slot::Simple, callingPlace);
        if (Vardenix* v = Vardenix::Instance()) v->printBannerStatus("InSideHideBanner");
    } catch (const std::exception& e) {
        Warn(std::string("Exception while Hiding Max Banner: ") + e.what());
    }
}

void MaxBanners::hideDoubleBanner(int callingPlace) {
    Hide(Slot::Double, callingPlace);
}

void MaxBanners::hideBigBanner(int callingPlace) {
    Hide(Slot::Big, callingPlace);
}

// ---------------------------------------------------------------- banner events

void MaxBanners::OnBannerLoaded(const std::string& unit, const max::AdInfo& info) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    // If both banners were configured with the same unit id, the simple banner takes the event;
    // OnBannerLoadFailed settles that case the same way.
    const bool simple = unit == v->MaxBannerUnitID;
    if (!simple && unit != v->MaxDoubleBannerUnitID) return;
    // A unit destroyed while its load was on the way has nothing left to show.
    if (simple ? simpleBannerDestroyed : DoubleBannerDestroyed) return;
    const BannerStatus status = simple ? SimpleBannerStatus : DoubleBannerStatus;
    if (simple) v->bannerCalledBeforeInit = false;
    // A load can complete while the banner is hidden, so the hide is sent again instead of marking
    // it Shown. The calling place is rebuilt from the status (Hidden gives 0, HiddenbyOpenAds
    // gives 1) so that the recorded cause survives the second hide.
    if (status == BannerStatus::Hidden || status == BannerStatus::HiddenbyOpenAds) {
        const int callingPlace = status == BannerStatus::Hidden ? 0 : 1;
        if (simple)
            hideBanner(callingPlace);
        else
            hideDoubleBanner(callingPlace);
    } else {
        (simple ? SimpleBannerStatus : DoubleBannerStatus) = BannerStatus::Shown;
    }
    Log(std::string(simple ? "Max Simple Banner Loaded event received Network: "
                           : "Max Double Banner Loaded event received Network: ") +
        info.networkName);
}

void MaxBanners::OnBannerLoadFailed(const std::string& unit, const max::ErrorInfo& error) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    // A failure of the second banner only changes its status: there is no report and no AdMob
    // fail-over. With the status at Failed, the next hide destroys the unit.
    if (unit == v->MaxDoubleBannerUnitID && unit != v->MaxBannerUnitID) {
        if (DoubleBannerDestroyed) return;
        DoubleBannerStatus = BannerStatus::Failed;
        Warn("Max Double Banner Failed event received with message: " + error.message);
        return;
    }
    if (unit != v->MaxBannerUnitID || simpleBannerDestroyed) return;
    Log("Max Simple Banner Failed event received with message: " + error.message);
    v->AdFailedReason = CleanAdError(error.message);
    SimpleBannerStatus = BannerStatus::Failed;
    AdReports::Current().logMaxAdData(AdStatus::AdFailedToShow, AdFormats::Banner, v->Placeholder_Banner,
                                      v->banner_subPlaceholder, std::nullopt);
    // The order matters. The status is already Failed, so hideBanner(0) takes the destroy branch
    // and leaves None with the destroyed flag set. Update then finds None and shows AdMob, and
    // further failure events for the destroyed unit are dropped by the check above. Without
    // fail-over the unit stays and a later load event can still mark it Shown.
    if (v->ShowAdmobOnMaxFailOver) {
        hideBanner(0);
        showAdmobBannerOnMaxFailed = true;
    }
}

void MaxBanners::OnBannerClicked(const max::AdInfo& info) {
    Log("BannerAd Clicked");
    const Placeholder* rec = SimpleBannerRecord();
    // With no placeholder record the open-ad option counts as off.
    HandleBannerClick(rec && rec->SimpleBanner.ShowOpenAdsAfterClick);
    if (Vardenix* v = Vardenix::Instance())
        AdReports::Current().logMaxAdData(AdStatus::AdClick, AdFormats::Banner, v->Placeholder_Banner,
                                          v->banner_subPlaceholder, ToAdInfo(info));
}

// ---------------------------------------------------------------- MREC events

void MaxBanners::OnMRecLoaded(const max::AdInfo& info) {
    // Drops a load event that arrives after Hide has destroyed the unit, which would otherwise
    // mark a missing banner as Shown.
    if (BigBannerDestroyed) return;
    Log("BigBannerHandleAdLoaded event received Network: " + info.networkName);
    if (BigBannerStatus == BannerStatus::Hidden)
        hideBigBanner(0);
    else
        BigBannerStatus = BannerStatus::Shown;
}

void MaxBanners::OnMRecLoadFailed(const max::ErrorInfo& error) {
    Vardenix* v = Vardenix::Instance();
    if (!v || BigBannerDestroyed) return;
    Warn("BigBannerHandleFailedToReceiveAd event received with message: " + error.message);
    v->AdFailedReason = CleanAdError(error.message);
    AdReports::Current().logMaxAdData(AdStatus::AdFailedToShow, AdFormats::MedRect, v->Placeholder_BigBanner,
                                      v->Bigbanner_subPlaceholder, std::nullopt);
    // Has to precede hideBigBanner(0), which destroys the unit only from Loading or Failed. It
    // then leaves None, the state in which Update lets the AdMob big banner through.
    BigBannerStatus = BannerStatus::Failed;
    if (v->ShowAdmobOnMaxFailOver) {
        hideBigBanner(0);
        showAdmobBigBannerOnMaxFailed = true;
    }
}

void MaxBanners::OnMRecClicked(const max::AdInfo& info) {
    Log("BigBannerAd Clicked");
    const Placeholder* rec = SimpleBannerRecord();
    HandleBannerClick(rec && rec->MedRect.ShowOpenAdsAfterClick);
    if (Vardenix* v = Vardenix::Instance())
        AdReports::Current().logMaxAdData(AdStatus::AdClick, AdFormats::MedRect, v->Placeholder_BigBanner,
                                          v->Bigbanner_subPlaceholder, ToAdInfo(info));
}

// ---------------------------------------------------------------- revenue

void MaxBanners::OnPaid(Slot slot, const max::AdInfo& info) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    const bool big = slot == Slot::Big;
    const AdFormats format = big ? AdFormats::MedRect : AdFormats::Banner;
    const VardenixPlaceholders placeholder = big ? v->Placeholder_BigBanner : v->Placeholder_Banner;
    const std::string& sub = big ? v->Bigbanner_subPlaceholder : v->banner_subPlaceholder;
    auto& reports = AdReports::Current();
    const MaxAdInfo adInfo = ToAdInfo(info);
    if (reports.logMaxAdImpression(adInfo)) {
        if (!big) Log("ad_impression Logged for Max Banners to Firebase");
        VardenixLog::logHiddenWarnings(
            kPlace, "MAX ON PAID REV " + InvariantFormat::Shortest(info.revenue) + (big ? " " : ""));
    } else {
        // `held` takes the same placeholder and ad info as the live report, and its network and
        // MaxImpression fields mark it as a MAX impression before it is moved into the buffer.
        Warn("ISSUES IN FIREBASE SDK While Logging ad_impression for Max Banners. Needs Investigation.");
        // Held back like the other formats' impressions, and sent once Firebase is ready.
        AdData held(AdStatus::AdPaid, format, placeholder, sub, std::nullopt, adInfo);
        held.network = "Max";
        held.MaxImpression = true;
        v->setBufferDataObjs(std::move(held));
    }
    // The paid report carries the revenue into the campaign caches, as for every other format.
    reports.logMaxAdData(AdStatus::AdPaid, format, placeholder, sub, adInfo);
    reports.trackMaxRevenue(adInfo, format);
}
