/*
 * Spreads one set of optional settings over the live objects that read them. Each owner is looked
 * up through its own Instance call, and a setting meant for an absent owner is skipped, not kept
 * for later. The function therefore has to run again if an owner appears after it.
 */
#include "monetization/GlobalSettings.h"

#include "monetization/AdsConfig.h"
#include "monetization/FirebaseManager.h"
#include "monetization/QualityAdjuster.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/OpenAdsManager.h"

namespace {
// Tests whether a value is present, not what it is: an optional holding false or 0 is copied, and
// only an empty one leaves the owner alone.
template <class T, class U>
void Set(U& owner, const std::optional<T>& value) {
    if (value) owner = *value;
}
}  // namespace

void ApplyGlobalSettingsToOwners(const AdsGlobalSettings& s) {
    // The two review settings stop at the facade here; GooglePlayReviewManager copies them from it
    // when it wakes.
    if (Vardenix* v = Vardenix::Instance()) {
        Set(v->adTimerInter, s.adTimerInter);
        Set(v->maxWaitToShowOpenAd, s.maxWaitToShowOpenAd);
        Set(v->UserReviewLevelNo, s.UserReviewLevelNo);
        Set(v->isTestModeEnabled, s.isTestModeEnabled);
        Set(v->ShowAdmobOnMaxFailOver, s.ShowAdmobOnMaxFailOver);
        Set(v->ResetAdTimerOnRV, s.ResetAdTimerOnRV);
        Set(v->EnableAdBreak, s.EnableAdBreak);
        Set(v->AdBreakTimer, s.AdBreakTimer);
        Set(v->byPassCutomRateUsDialog, s.byPassCutomRateUsDialog);
        Set(v->ShowInterInsteadOfRV, s.ShowInterInsteadOfRV);
        Set(v->ReviewDialogType, s.ReviewDialogType);
        Set(v->EnableInAppReview, s.EnableInAppReview);
    }
    // Hidden warnings follow test mode even before the facade exists.
    if (s.isTestModeEnabled) VardenixLog::SetTestMode(*s.isTestModeEnabled);

    // FirebaseManager is reached by reference, so unlike the other owners it needs no null test.
    FirebaseManager& fb = FirebaseManager::Instance();
    Set(fb.EnableNativeAds, s.EnableNativeAds);
    Set(fb.DisableSDKOnLowMemory, s.DisableSDKOnLowMemory);
    Set(fb.SendRevDataToBB, s.SendRevDataToBB);
    Set(fb.EnableNativeAdsRevenuePostBack, s.EnableNativeAdsRevenuePostBack);
    if (QualityAdjuster* q = QualityAdjuster::Instance()) {
        Set(q->EnableQualityAdjuster, s.EnableQualityAdjuster);
        Set(q->KeepCheckingQuality, s.KeepCheckingQuality);
        Set(q->ChangeResolution, s.ChangeResolution);
    }

    if (OpenAdsManager* o = OpenAdsManager::Instance()) {
        Set(o->preLoadOpenAd, s.preLoadOpenAd);
        Set(o->ShowInterestitialOnResume, s.ShowInterestitialOnResume);
        Set(o->multipleOpenAdsCounter, s.multipleOpenAdsCounter);
    }
    if (AdmobBanners* b = AdmobBanners::Instance()) Set(b->AreExpandableBanner, s.AreExpandableBanner);
}
