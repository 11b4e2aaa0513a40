// Instance lookups and the do-nothing defaults of the format managers; each manager's own file
// overrides the behaviour.
#include "engine/single_instance.h"
#include "monetization/Vardenix.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/AdmobRVInter.h"
#include "monetization/formats/InterestitialsManager.h"
#include "monetization/formats/MaxBanners.h"
#include "monetization/formats/OpenAdsManager.h"
#include "monetization/formats/RVManager.h"

namespace {
engine::SingleInstance<InterestitialsManager> gInter;
engine::SingleInstance<RVManager> gRV;
engine::SingleInstance<AdmobRVInter> gRVInter;
engine::SingleInstance<AdmobBanners> gAdmobBanners;
engine::SingleInstance<MaxBanners> gMaxBanners;
}  // namespace

InterestitialsManager* InterestitialsManager::Instance() {
    return gInter.Get();
}
RVManager* RVManager::Instance() {
    return gRV.Get();
}
AdmobRVInter* AdmobRVInter::Instance() {
    return gRVInter.Get();
}
AdmobBanners* AdmobBanners::Instance() {
    return gAdmobBanners.Get();
}
MaxBanners* MaxBanners::Instance() {
    return gMaxBanners.Get();
}

const char* BannerStatusName(BannerStatus s) {
    switch (s) {
        case BannerStatus::None:
            return "None";
        case BannerStatus::Loading:
            return "Loading";
        case BannerStatus::Shown:
            return "Shown";
        case BannerStatus::Hidden:
            return "Hidden";
        case BannerStatus::Failed:
            return "Failed";
        case BannerStatus::HiddenbyOpenAds:
            return "HiddenbyOpenAds";
    }
    return "None";
}

bool AdmobRVInter::showAdmobRVInter(VardenixPlaceholders, std::function<void()>, std::function<void()>) {
    return false;
}
bool AdmobRVInter::isRewardedInterestitialAvailble() {
    return false;
}

void AdmobBanners::setAdmobSizeAndPositionForBanners(AdSize adSize, AdPosition position) {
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
bool AdmobBanners::ShowBanner(AdSize, AdPosition, bool, bool) {
    return false;
}
void AdmobBanners::showDoubleBanner(AdSize, AdPosition) {}
void AdmobBanners::showBigBanner(AdPosition) {}
void AdmobBanners::hideBanner(int) {}
void AdmobBanners::hideDoubleBanner(int) {}
void AdmobBanners::hideBigBanner(int) {}

bool MaxBanners::ShowBanner(MaxAdViewPosition, bool) {
    return false;
}
void MaxBanners::showBigBanner(MaxAdViewPosition) {}
void MaxBanners::ShowDoubleBanner(MaxAdViewPosition) {}
void MaxBanners::hideBanner(int) {}
void MaxBanners::hideBigBanner(int) {}
void MaxBanners::hideDoubleBanner(int) {}
