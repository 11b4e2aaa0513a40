// Instance lookups of the format managers: the recorded component, else the first one in the loaded
// scenes.
#include "engine/single_instance.h"
#include "monetization/Vardenix.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/AdmobRVInter.h"
#include "monetization/formats/InterestitialsManager.h"
#include "monetization/formats/MaxBanners.h"
#include "monetization/formats/MultipleOpenAds.h"
#include "monetization/formats/OpenAdsManager.h"
#include "monetization/formats/RVManager.h"

namespace {
// One holder for each manager type, private to this file, so callers can reach a manager only
// through its Instance(). Nothing here fills a holder; these functions just read them.
engine::SingleInstance<InterestitialsManager> gInter;
engine::SingleInstance<RVManager> gRV;
engine::SingleInstance<AdmobRVInter> gRVInter;
engine::SingleInstance<AdmobBanners> gAdmobBanners;
engine::SingleInstance<MaxBanners> gMaxBanners;
engine::SingleInstance<MultipleOpenAds> gMultipleOpenAds;
}  // namespace

// Looked up again on each call and handed out as a plain pointer, so the caller owns nothing.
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

MultipleOpenAds* MultipleOpenAds::Instance() {
    return gMultipleOpenAds.Get();
}
