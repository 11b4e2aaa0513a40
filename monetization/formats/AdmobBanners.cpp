/*
 * Runs three independent AdMob banner slots: Simple, Double and Big. A show request either shows
 * the slot's existing view again or has NewView build one, then sets the status to Loading and
 * starts the load. View events come back through gate_ to OnLoaded, OnLoadFailed, OnClicked and
 * OnPaid, which update the slot's status and report through AdReports. The last requested sizes
 * and positions, the ad unit ids and the placeholders live in the shared Vardenix object, without
 * which a show request does nothing. Hiding keeps the view, so that it can be shown again without
 * a new load.
 */
#include "monetization/formats/AdmobBanners.h"

#include <exception>
#include <sstream>

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "monetization/InvariantFormat.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdReports.h"
#include "monetization/formats/NetworkClients.h"
#include "monetization/formats/NetworkEvents.h"
#include "services/services.h"

namespace {

namespace admob = services::admob;
using AdStatus = FirebaseManager::AdStatus;
using AdFormats = FirebaseManager::AdFormats;
constexpr const char* kPlace = "AdmobBanner";

void Log(const std::string& msg) {
    VardenixLog::log(kPlace, msg);
}
void Warn(const std::string& msg) {
    VardenixLog::logWarning(kPlace, msg);
}

// The "BannerAds" record, under which every banner slot is configured.
admob::AdSize ToAdmobSize(const AdSize& size) {
    // The width and height are passed on for both types; for an adaptive banner they are the ones
    // AdaptiveSize() measured.
    return {size.width, size.height,
            size.kind == AdSize::Kind::AdaptiveFullWidth ? admob::AdSize::Type::AnchoredAdaptive
                                                         : admob::AdSize::Type::Standard};
}

// Non-personalised for a child user.
admob::AdRequest Request(bool child) {
    admob::AdRequest request;
    // For other users the key is left out altogether, not sent with another value.
    if (child) request.extras.emplace("npa", "1");
    return request;
}

// Where a collapsible banner opens from: its own edge of the screen; none in the centre.
const char* CollapsibleEdge(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
        case AdPosition::TopLeft:
        case AdPosition::TopRight:
            return "top";
        case AdPosition::Bottom:
        case AdPosition::BottomLeft:
        case AdPosition::BottomRight:
            return "bottom";
        case AdPosition::Center:
            break;
    }
    // Null tells ShowBanner to leave the "collapsible" extra out, so a centred banner is requested
    // as an ordinary one.
    return nullptr;
}

}  // namespace

IRONVALE_COMPONENT(AdmobBanners) {
    type.Field("AreExpandableBanner", &AdmobBanners::AreExpandableBanner);
}

void AdmobBanners::Awake() {
    // NewView copies gate_ into the callbacks of every view it builds, so this must run before the
    // first banner is requested.
    gate_ = Gate::Create(this);
}

void AdmobBanners::OnDestroy() {
    // Takes the handlers off each view that exists, so that a view still held elsewhere stops
    // reporting to this component. A slot that was never used is empty and is skipped.
    for (Slot slot : {Slot::Simple, Slot::Double, Slot::Big}) {
        if (auto& view = ViewOf(slot)) {
            view->OnBannerAdLoaded = nullptr;
            view->OnBannerAdLoadFailed = nullptr;
            view->OnAdFullScreenContentOpened = nullptr;
            view->OnAdFullScreenContentClosed = nullptr;
            view->OnAdPaid = nullptr;
        }
    }
}

// Returns the member itself, not a copy, so that NewView can fill or empty the slot through it.
// Anything other than Simple and Double means Big, here and in StatusOf.
std::shared_ptr<admob::BannerView>& AdmobBanners::ViewOf(Slot slot) {
    return slot == Slot::Simple ? SimplebannerView : slot == Slot::Double ? DoubleBannerView : BigBannerView;
}

BannerStatus& AdmobBanners::StatusOf(Slot slot) {
    return slot == Slot::Simple   ? SimpleBannerStatus
           : slot == Slot::Double ? DoubleBannerStatus
                                  : BigBannerStatus;
}

// ---------------------------------------------------------------- sizes and positions

void AdmobBanners::setAdmobSizeAndPositionForBanners(AdSize adSize, AdPosition position) {
    // Only records the values; a view that already exists is neither moved nor resized by this.
    if (Vardenix* v = Vardenix::Instance()) {
        v->AdmobBannerSize = adSize;
        v->AdmobBannerPosition = position;
    }
}

void AdmobBanners::setAdmobSizeAndPositionForDoubleBanners(AdSize adSize, AdPosition position) {
    if (Vardenix* v = Vardenix::Instance()) {
        v->AdmobDoubleBannerSize = adSize;
        v->AdmobDoubleBannerPosition = position;
    }
}

void AdmobBanners::setBigBannerPosition(AdPosition position) {
    if (Vardenix* v = Vardenix::Instance()) v->AdmobMRECPosition = position;
}

AdSize AdmobBanners::AdaptiveSize() {
    AdSize size;
    size.kind = AdSize::Kind::AdaptiveFullWidth;
    // Without a client the size is still marked adaptive but keeps the default width and height of
    // AdSize.
    if (auto client = AdmobClient()) {
        const admob::AdSize measured =
            client->getCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(admob::AdSize::FullWidth);
        size.width = measured.width;
        size.height = measured.height;
    }
    return size;
}

// ---------------------------------------------------------------- showing

std::shared_ptr<admob::BannerView> AdmobBanners::NewView(Slot slot, const std::string& adUnitId,
                                                         const AdSize& size, AdPosition position) {
    // A reference to the slot's member: the reset and the assignment below change the slot itself.
    std::shared_ptr<View>& view = ViewOf(slot);
    if (view) {
        // The handlers come off before destroy(), so that no event raised during the teardown can
        // reach the slot and change the status meant for its successor.
        view->OnBannerAdLoaded = nullptr;
        view->OnBannerAdLoadFailed = nullptr;
        view->OnAdFullScreenContentOpened = nullptr;
        view->OnAdFullScreenContentClosed = nullptr;
        view->OnAdPaid = nullptr;
        // A failure to destroy the old view is only logged; it must not keep the new banner from
        // being built.
        try {
            view->destroy();
        } catch (const std::exception& e) {
            Warn(std::string("Destroying the old banner failed: ") + e.what());
        }
        view.reset();
    }
    auto client = AdmobClient();
    // The old view is already gone here, so the slot stays empty. The show methods return on null
    // before they touch the status or start a load.
    if (!client) return nullptr;
    // The cast relies on AdPosition and admob::AdPosition giving the same number to the same
    // place; a change to one enum must be made in the other.
    view = client->createBannerView(adUnitId, ToAdmobSize(size), static_cast<admob::AdPosition>(position));
    auto g = gate_;
    // The callbacks are stored in the view itself, so a shared pointer in them would keep the view
    // alive for good. The weak one also lets Current() tell which view an event came from.
    std::weak_ptr<View> weak = view;
    view->OnBannerAdLoaded = [g, slot, weak] {
        g->Run([slot, weak](AdmobBanners& m) { m.OnLoaded(slot, weak); });
    };
    view->OnBannerAdLoadFailed = [g, slot, weak](const admob::AdError& error) {
        g->Run([slot, weak, error](AdmobBanners& m) { m.OnLoadFailed(slot, weak, error); });
    };
    // Carries no view, unlike the load and click events, because OnPaid reports the money without
    // asking whether the view is still the slot's current one.
    view->OnAdPaid = [g, slot](const admob::AdValue& value) {
        g->Run([slot, value](AdmobBanners& m) { m.OnPaid(slot, value); });
    };
    // The second banner has no click handling.
    if (slot != Slot::Double) {
        view->OnAdFullScreenContentOpened = [g, slot, weak] {
            g->Run([slot, weak](AdmobBanners& m) { m.OnClicked(slot, weak); });
        };
        view->OnAdFullScreenContentClosed = [g] {
            g->Run([](AdmobBanners&) { Log("BannerHandleAdClosed event received"); });
        };
    }
    return view;
}

// Returns true only when a new load was started. Showing a hidden banner again gives false, as
// does a missing Vardenix object or AdMob client.
bool AdmobBanners::ShowBanner(AdSize adSize, AdPosition bannerPosition, bool CanBannerBeCollapseAble,
                              bool CanBannerBeAdaptive) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return false;
    // The view is reused only if position and size match the recorded ones and its status allows
    // it; otherwise a new view replaces it, since both are fixed when a view is created.
    if (bannerPosition == v->AdmobBannerPosition && adSize == v->AdmobBannerSize && SimplebannerView &&
        Reshowable(SimpleBannerStatus)) {
        SimplebannerView->show();
        Log("Showing Previosly Loaded and Hidden Admob Banner");
        SimpleBannerStatus = BannerStatus::Shown;
        return false;
    }
    Log("Creating and Showing New Admob Banner");
    isCurrentoverRideFirebaseSize = CanBannerBeAdaptive;
    v->AdmobBannerPosition = bannerPosition;
    v->AdmobBannerSize = adSize;
    if (CanBannerBeAdaptive) {
        v->AdmobBannerSize = AdaptiveSize();
        Log("Showing Adaptive Admob Banner");
    } else {
        Log("Showing Custom Size Admob Banner");
    }
    auto view = NewView(Slot::Simple, v->AdmobBannerID, v->AdmobBannerSize, bannerPosition);
    if (!view) return false;
    SimpleBannerRequest = Request(v->UserTypeChild);
    // Both the caller and the component's own switch must agree. A top banner then carries
    // "collapsible" = "top", and a centred one carries no such extra.
    if (CanBannerBeCollapseAble && AreExpandableBanner) {
        Log("Banners are Collapseable");
        if (const char* edge = CollapsibleEdge(bannerPosition))
            SimpleBannerRequest.extras["collapsible"] = edge;
    }
    // Set before loadAd(), so that an event arriving during that call is not overwritten with
    // Loading afterwards. The same order is kept for the other two slots.
    SimpleBannerStatus = BannerStatus::Loading;
    view->loadAd(SimpleBannerRequest);
    AdReports::Current().logAdmobData(AdStatus::AdRequest, AdFormats::Banner, v->Placeholder_Banner,
                                      v->banner_subPlaceholder, std::nullopt, false, true);
    return true;
}

// Works like ShowBanner, but has no collapsible form, returns nothing and sends no AdRequest
// report.
void AdmobBanners::showDoubleBanner(AdSize adSize, AdPosition bannerPosition) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    if (bannerPosition == v->AdmobDoubleBannerPosition && adSize == v->AdmobDoubleBannerSize &&
        DoubleBannerView && Reshowable(DoubleBannerStatus)) {
        DoubleBannerView->show();
        Log("Showing Previosly Loaded and Hidden Double Banner");
        DoubleBannerStatus = BannerStatus::Shown;
        return;
    }
    Log("Creating and Showing New Double Banner");
    v->AdmobDoubleBannerPosition = bannerPosition;
    v->AdmobDoubleBannerSize = adSize;
    // The adaptive size goes into this local only, while Vardenix keeps the size that was asked
    // for. If 320x50 is requested and the record says adaptive, 320x50 stays recorded, so the next
    // 320x50 request still matches and can reuse the hidden view.
    AdSize size = adSize;
    if (Placeholder* rec = SimpleBannerRecord(); rec && rec->DoubleBanners.Adaptive) {
        size = AdaptiveSize();
        Log("Showing Adaptive Double Banner");
    }
    auto view = NewView(Slot::Double, v->AdmobDoubleBannerID, size, bannerPosition);
    if (!view) return;
    DoubleBannerRequest = Request(v->UserTypeChild);
    DoubleBannerStatus = BannerStatus::Loading;
    view->loadAd(DoubleBannerRequest);
}

void AdmobBanners::showBigBanner(AdPosition bigBannerPosition) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    // The size is always the medium rectangle, so only the position has to match for the view to
    // be reused.
    if (bigBannerPosition == v->AdmobMRECPosition && BigBannerView && Reshowable(BigBannerStatus)) {
        BigBannerView->show();
        Log("Showing Previosly Loaded and Hidden Big Banner");
        BigBannerStatus = BannerStatus::Shown;
        return;
    }
    Log("Creating and Showing New Big Banner");
    v->AdmobMRECPosition = bigBannerPosition;
    auto view = NewView(Slot::Big, v->AdmobMrectID, AdSize::MediumRectangle(), bigBannerPosition);
    if (!view) return;
    BigBannerRequest = Request(v->UserTypeChild);
    BigBannerStatus = BannerStatus::Loading;
    view->loadAd(BigBannerRequest);
    AdReports::Current().logAdmobData(AdStatus::AdRequest, AdFormats::MedRect, v->Placeholder_BigBanner,
                                      v->Bigbanner_subPlaceholder, std::nullopt, false, true);
}

// ---------------------------------------------------------------- hiding

void AdmobBanners::Hide(Slot slot, int callingPlace) {
    // Held by reference, because the new status is written back through it below.
    BannerStatus& status = StatusOf(slot);
    // A banner that failed to load shows nothing; the next show request builds a new one.
    if (status == BannerStatus::Failed) return;
    if (auto& view = ViewOf(slot)) {
        view->hide();
        // Zero means an ordinary hide, any other value a hide on behalf of an app-open ad. This
        // also applies to a banner still loading: Loading is replaced here, and OnLoaded later
        // reads the hidden status to know that the ad must not appear.
        status = callingPlace != 0 ? BannerStatus::HiddenbyOpenAds : BannerStatus::Hidden;
    }
}

// A slot that was never asked for has nothing to hide and says nothing.
void AdmobBanners::hideBanner(int callingPlace) {
    // The status is tested before logging, so a hide call for an unused slot leaves no trace in
    // the log.
    if (SimpleBannerStatus == BannerStatus::None) return;
    VardenixLog::log("AdmoBanner", "Hiding Admob BannerAds");
    Log("Hiding Simple BannerAds");
    Hide(Slot::Simple, callingPlace);
    if (Vardenix* v = Vardenix::Instance()) v->printBannerStatus("HideBanner");
}

void AdmobBanners::hideDoubleBanner(int callingPlace) {
    if (DoubleBannerStatus == BannerStatus::None) return;
    Log("Hiding Admob Double Banner");
    Hide(Slot::Double, callingPlace);
}

void AdmobBanners::hideBigBanner(int callingPlace) {
    if (BigBannerStatus == BannerStatus::None) return;
    Log("Hiding BigBannerAds: ");
    Hide(Slot::Big, callingPlace);
}

// ---------------------------------------------------------------- events

bool AdmobBanners::Current(Slot slot, const std::weak_ptr<View>& view) {
    // Rejects late events. The lock fails if the view is gone, and the comparison fails if NewView
    // has since put another one in the slot; without this, an old view's failure could mark the
    // new banner as Failed.
    const auto v = view.lock();
    return v && v == ViewOf(slot);
}

void AdmobBanners::OnLoaded(Slot slot, const std::weak_ptr<View>& view) {
    if (!Current(slot, view)) return;
    if (slot == Slot::Big) Log("BigBannerHandleAdLoaded event received Network: AB");
    const BannerStatus status = StatusOf(slot);
    // Hidden while it loaded: it stays hidden, and one hidden for an app-open ad comes back after it.
    const int hiddenBy = status == BannerStatus::Hidden            ? 0
                         : status == BannerStatus::HiddenbyOpenAds ? 1
                                                                   : -1;
    // Any status other than the two hidden ones, normally Loading, means the banner is wanted on
    // screen.
    if (hiddenBy < 0) {
        StatusOf(slot) = BannerStatus::Shown;
        return;
    }
    // The view is hidden once more now that its ad has arrived, and the reason is passed along. A
    // banner hidden with callingPlace 1 while loading is HiddenbyOpenAds, gives hiddenBy 1 and
    // keeps that status; passing 0 would turn it into a plain Hidden.
    if (slot == Slot::Simple)
        hideBanner(hiddenBy);
    else if (slot == Slot::Double)
        hideDoubleBanner(hiddenBy);
    else
        hideBigBanner(hiddenBy);
}

void AdmobBanners::OnLoadFailed(Slot slot, const std::weak_ptr<View>& view, const admob::AdError& error) {
    // A failure of a replaced view is ignored, so neither the status nor AdFailedReason changes
    // for it.
    if (!Current(slot, view)) return;
    Vardenix* v = Vardenix::Instance();
    switch (slot) {
        case Slot::Simple:
            Warn("Admob Banner Failed to Load event received with message: " + error.message);
            if (v) v->AdFailedReason = CleanAdError(error.message);
            // The status is set even without Vardenix; only the reason and the report need it.
            // Failed also replaces a hidden status, after which Hide() leaves the slot alone.
            SimpleBannerStatus = BannerStatus::Failed;
            if (v)
                AdReports::Current().logAdmobData(AdStatus::AdFailedToShow, AdFormats::Banner,
                                                  v->Placeholder_Banner, v->banner_subPlaceholder,
                                                  std::nullopt, false, true);
            break;
        case Slot::Big:
            Warn("BigBannerHandleFailedToReceiveAd event received with message: " + error.message);
            BigBannerStatus = BannerStatus::Failed;
            if (v) {
                // Stored before the report goes out, so that the reason already belongs to this
                // failure while the report is made.
                v->AdFailedReason = CleanAdError(error.message);
                AdReports::Current().logAdmobData(AdStatus::AdFailedToShow, AdFormats::MedRect,
                                                  v->Placeholder_BigBanner, v->Bigbanner_subPlaceholder,
                                                  std::nullopt, false, true);
            }
            break;
        case Slot::Double:
            Warn("Double Banner Failed to Load With Error: " + error.message);
            // Only this slot drops its view on failure; the other two keep theirs until NewView
            // replaces it. With the slot empty, the next showDoubleBanner cannot take the reuse
            // path.
            DoubleBannerView.reset();
            DoubleBannerStatus = BannerStatus::Failed;
            break;
    }
}

// Reached when a banner opens full-screen content, which is counted as the click. NewView does not
// connect this for Double, so choosing between Big and Simple is enough below.
void AdmobBanners::OnClicked(Slot slot, const std::weak_ptr<View>& view) {
    if (!Current(slot, view)) return;
    Log("BannerAd Clicked");
    const Placeholder* rec = SimpleBannerRecord();
    const bool big = slot == Slot::Big;
    // Without a banner record the argument is false. Otherwise the flag comes from the entry of
    // the clicked slot, MedRect or SimpleBanner.
    HandleBannerClick(rec && (big ? rec->MedRect : rec->SimpleBanner).ShowOpenAdsAfterClick);
    if (Vardenix* v = Vardenix::Instance())
        AdReports::Current().logAdmobData(AdStatus::AdClick, big ? AdFormats::MedRect : AdFormats::Banner,
                                          big ? v->Placeholder_BigBanner : v->Placeholder_Banner,
                                          big ? v->Bigbanner_subPlaceholder : v->banner_subPlaceholder,
                                          std::nullopt, false, true);
}

void AdmobBanners::OnPaid(Slot slot, const admob::AdValue& value) {
    Vardenix* v = Vardenix::Instance();
    // Without Vardenix there are no placeholders to report under, so the revenue post-back is
    // skipped as well.
    if (!v) return;
    const AdmobPaidValue paid = ToPaidValue(value);
    // AdMob gives the amount in millionths of the currency unit: a value of 2500 is logged as
    // 0.0025 followed by the currency code. Only the log text is scaled; the reports receive the
    // raw value in paid.
    const std::string amount =
        InvariantFormat::General(static_cast<double>(value.value) / 1e6) + " " + value.currencyCode;
    auto& reports = AdReports::Current();
    if (slot == Slot::Big) {
        reports.trackAdmobRevenue(paid, AdFormats::MedRect);
        Log("onBigBannerAdPaid " + amount);
        reports.logAdmobData(AdStatus::AdPaid, AdFormats::MedRect, v->Placeholder_BigBanner,
                             v->Bigbanner_subPlaceholder, paid, false, true);
        return;
    }
    // Simple and Double both end up here, so revenue of the second banner is reported under the
    // Banner format and the simple banner's placeholders.
    reports.trackAdmobRevenue(paid, AdFormats::Banner);
    Log("Banner " + amount);
    reports.logAdmobData(AdStatus::AdPaid, AdFormats::Banner, v->Placeholder_Banner, v->banner_subPlaceholder,
                         paid, false, true);
}
