/*
 * Loads the extra app-open ads as soon as AdMob is up and shows them one after another behind the
 * launch ad. Loading and asking to show are separate: load answers fill appOpenAd1 and appOpenAd2,
 * the chain raises showOpenAd1 and showOpenAd2, and Update shows an ad once both its flag and its
 * object are there, whichever came first. The end of ad 1 raises the flag for ad 2. Network
 * callbacks come in through gate_, so the shared flags and pointers are touched on the main thread
 * and not after the component is destroyed.
 */
#include "monetization/formats/MultipleOpenAds.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "monetization/AdData.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdReports.h"
#include "monetization/formats/NetworkEvents.h"
#include "monetization/formats/OpenAdsManager.h"
#include "services/services.h"

namespace {

namespace admob = services::admob;
using AdStatus = FirebaseManager::AdStatus;
using AdFormats = FirebaseManager::AdFormats;
constexpr const char* kIdsPlace = "OpenAds";
constexpr const char* kSubPlaceholder = "OpenAd";
constexpr const char* kBackground = "MultipleOpenAds";

// A load can fail with a null ad and no error object; the log line then simply ends without a
// reason.
std::string ErrorText(const std::optional<admob::AdError>& error) {
    return error ? error->message : std::string();
}

void ShowBackground(bool show) {
    if (Vardenix* v = Vardenix::Instance()) v->showOpenAdBG(kBackground, show);
}

}  // namespace

IRONVALE_COMPONENT(MultipleOpenAds) {
    type.Field("logTag", &MultipleOpenAds::logTag);
}

void MultipleOpenAds::Awake() {
    gate_ = Gate::Create(this);
}

void MultipleOpenAds::log(const std::string& msg) {
    VardenixLog::logWarning(logTag, msg);
}

// Read afresh at each step instead of being stored, so a counter changed after loading still
// decides whether ad 2 follows. Without a manager on this object or elsewhere the result is 0,
// which means no chain.
int MultipleOpenAds::Counter() const {
    const OpenAdsManager* openAds = GetComponent<OpenAdsManager>();
    if (!openAds) openAds = OpenAdsManager::Instance();
    return openAds ? openAds->multipleOpenAdsCounter : 0;
}

// ---------------------------------------------------------------- loading

void MultipleOpenAds::startLoadingMultipleOpenAds() {
    log("startLoadingMultipleOpenAds. With Counter " + std::to_string(Counter()));
    // The chained ads are app-open ads: a device rated poor loads none, as the launch ad.
    if (FirebaseManager::Instance().isQualityPoor()) return;
    const OpenAdsManager* openAds = GetComponent<OpenAdsManager>();
    if (!openAds) openAds = OpenAdsManager::Instance();
    Vardenix* v = Vardenix::Instance();
    auto& reader = PlaceholderReader::Instance();
    const Placeholder* rec = reader.getPlceHolderObj(reader.OpenAdPlaceHolder);
    const int32_t launchSession = rec ? rec->OpenAd.LaunchOpenAdSessionNumber : 0;
    // The chain shares the launch ad's session threshold: with a threshold of 3, session 2 loads
    // nothing and session 3 loads. A missing record counts as threshold 0.
    if (openAds && openAds->AdmobSDKInitted && v && v->SDKsessionNumber >= launchSession)
        LoadAndShowOpenAds();
    else
        log("Cannot Work on Multiple OpenAds. Admob SDK is Not Initialized.");
}

void MultipleOpenAds::LoadAndShowOpenAds() {
    const int counter = Counter();
    // Other values are refused, not clamped: a counter of 3 loads nothing rather than two ads.
    if (counter != 1 && counter != 2) {
        log("No Multiple Open Ads to be Shown.");
        return;
    }
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    if (v->AdmobOpenAdID1.empty()) {
        VardenixLog::logWarning(kIdsPlace, "IDs are Null. Skipping Load for OpenAd");
        return;
    }
    log("Loading Ad1...");
    // The last argument tells the load answer that ad 2 stands behind this one, so that a failure
    // of ad 1 can pass the turn on.
    Load(1, v->AdmobOpenAdID1, counter == 2);
    if (counter == 1) return;
    if (v->AdmobOpenAdID2.empty()) {
        VardenixLog::logWarning(kIdsPlace, "IDs are Null. Skipping Load for OpenAd");
        return;
    }
    log("Loading Ad2...");
    // Requested without waiting for ad 1, so the two answers may arrive in either order.
    Load(2, v->AdmobOpenAdID2, false);
}

void MultipleOpenAds::Load(int which, const std::string& adUnitId, bool firstOfTwo) {
    services::Services* s = Vardenix::GetServices();
    if (!s || !s->admob) return;
    // The callback keeps the gate alive, not this component, which may be destroyed before the
    // answer comes.
    auto g = gate_;
    // A plain request, non-personalised for a child as every other AdMob request of the layer: the
    // child-directed configuration alone does not ask for that.
    admob::AdRequest request;
    if (Vardenix* v = Vardenix::Instance(); v && v->UserTypeChild) request.extras.emplace("npa", "1");
    s->admob->loadAppOpenAd(
        adUnitId, request,
        [g, which, firstOfTwo](std::shared_ptr<Ad> ad, const std::optional<admob::AdError>& e) {
            g->Run([which, firstOfTwo, ad, e](MultipleOpenAds& m) { m.OnLoaded(which, firstOfTwo, ad, e); });
        });
}

void MultipleOpenAds::OnLoaded(int which, bool firstOfTwo, std::shared_ptr<Ad> ad,
                               const std::optional<admob::AdError>& error) {
    if (!ad || error) {
        log("app open " + std::to_string(which) +
            " ad failed to load an ad with error : " + ErrorText(error));
        // A failed ad 2 needs no step: appOpenAd2 stays null, so Update shows nothing for it.
        if (which != 1) return;
        // Kept for the case where the launch ad is still running: showMultipleOpenAds then goes
        // straight to ad 2. If the chain is already waiting for ad 1, the turn passes on just
        // below.
        ad1Unavailable_ = true;
        // Ad 2 takes ad 1's turn, but only once the launch ad has ended.
        if (firstOfTwo && chainStarted_) {
            ShowBackground(false);
            ChainToAd2();
        }
        return;
    }
    const std::string response = ad->getResponseInfo().toString();
    if (which == 1 && !firstOfTwo)
        engine::Log::Debug("App open ad loaded with response : " + response);
    else
        engine::Log::Debug("App open ad " + std::to_string(which) + " loaded with response : " + response);
    (which == 1 ? appOpenAd1 : appOpenAd2) = ad;
    // Storing the ad and attaching its handlers happen in one main-thread step, so Update cannot
    // show an ad that has no handlers yet.
    AttachHandlers(which, ad);
}

// The handlers are stored on the ad itself. They capture the gate and the ad's number, since
// capturing the shared pointer would make the ad keep itself alive.
void MultipleOpenAds::AttachHandlers(int which, const std::shared_ptr<Ad>& ad) {
    auto g = gate_;
    const std::string n = std::to_string(which);
    ad->OnAdImpressionRecorded = [g, n] {
        g->Run([n](MultipleOpenAds& m) { m.log("App open " + n + " ad recorded an impression."); });
    };
    ad->OnAdClicked = [g, n] {
        g->Run([n](MultipleOpenAds& m) { m.log("App open " + n + " ad was clicked."); });
    };
    ad->OnAdFullScreenContentOpened = [g, n] {
        g->Run([n](MultipleOpenAds& m) { m.log("App open " + n + " ad full screen content opened."); });
    };
    ad->OnAdFullScreenContentClosed = [g, which] {
        g->Run([which](MultipleOpenAds& m) { m.OnEnded(which, true, std::nullopt); });
    };
    ad->OnAdFullScreenContentFailed = [g, which](const std::optional<admob::AdError>& error) {
        g->Run([which, error](MultipleOpenAds& m) { m.OnEnded(which, false, error); });
    };
    ad->OnAdPaid = [g](const admob::AdValue& value) {
        g->Run([value](MultipleOpenAds& m) { m.OnPaid(value); });
    };
}

// ---------------------------------------------------------------- the chain

void MultipleOpenAds::showMultipleOpenAds() {
    Vardenix* v = Vardenix::Instance();
    if (!v || v->AdmobOpenAdID1.empty()) {
        VardenixLog::logWarning(kIdsPlace, "IDs are Null. Skipping Show for OpenAd");
        return;
    }
    // Once per run: the extra ads are loaded once, and a shown one is gone.
    if (chainStarted_) {
        log("Multiple OpenAds already started; ignoring the new request.");
        return;
    }
    // Set before ad 1's state is looked at, and from then on a late load failure of ad 1 moves the
    // chain on from OnLoaded.
    chainStarted_ = true;
    if (ad1Unavailable_) {
        ChainToAd2();
        return;
    }
    // This is a request, not a show: Update acts on it in a later pass, at once if ad 1 has loaded
    // or whenever it does.
    showOpenAd1 = true;
}

void MultipleOpenAds::ChainToAd2() {
    if (Counter() != 2) return;
    Vardenix* v = Vardenix::Instance();
    if (!v || v->AdmobOpenAdID2.empty()) {
        VardenixLog::logWarning(kIdsPlace, "IDs are Null. Skipping Load for OpenAd");
        return;
    }
    showOpenAd2 = true;
}

void MultipleOpenAds::Update() {
    // A request waits until its ad has loaded.
    if (showOpenAd1 && appOpenAd1) {
        ShowBackground(true);
        // Lowered before the show call so that one request leads to one show.
        showOpenAd1 = false;
        ShowLoaded(appOpenAd1);
    }
    if (showOpenAd2 && appOpenAd2) {
        ShowBackground(true);
        showOpenAd2 = false;
        ShowLoaded(appOpenAd2);
    }
}

// The parameter refers to the member appOpenAd1 or appOpenAd2, so moving from it empties that
// member. onScreen_ then holds the ad, which keeps the object and its handlers alive while it is
// showing.
void MultipleOpenAds::ShowLoaded(std::shared_ptr<Ad>& ad) {
    // No longer a loaded ad once it shows: an ad object shows once. It is kept until it ends.
    onScreen_ = std::move(ad);
    ad.reset();
    onScreen_->show();
}

void MultipleOpenAds::OnEnded(int which, bool closed, const std::optional<admob::AdError>& error) {
    const std::string n = std::to_string(which);
    if (closed) log("App open " + n + " ad full screen content closed.");
    // Taken down between the two ads as well; Update raises it again when ad 2 is about to show.
    ShowBackground(false);
    if (!closed)
        log("App open ad " + n + " failed to open full screen content with error : " + ErrorText(error));
    onScreen_.reset();
    // If ad 2 is still loading at this point, the request stays raised and Update waits for it.
    if (closed && which == 1 && Counter() == 2) showOpenAd2 = true;
}

void MultipleOpenAds::OnPaid(const admob::AdValue& value) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    const AdmobPaidValue paid = ToPaidValue(value);
    // Before analytics is ready, the same paid value goes into the buffer as one AdData record
    // instead of the two direct reports.
    if (v->isAnalyticsReady()) {
        AdReports::Current().trackAdmobRevenue(paid, AdFormats::OpenAd);
        AdReports::Current().logAdmobData(AdStatus::AdPaid, AdFormats::OpenAd, v->Placeholder_OpenAd,
                                          kSubPlaceholder, paid, false, true);
    } else {
        v->setBufferDataObjs(AdData(AdStatus::AdPaid, AdFormats::OpenAd, v->Placeholder_OpenAd,
                                    kSubPlaceholder, paid, std::nullopt));
    }
}
