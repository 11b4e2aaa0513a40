// Instance lookups of the format managers: the recorded component, else the first one in the loaded
// scenes.
#include "engine/engine.h"
#include "monetization/Vardenix.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/AdmobRVInter.h"
#include "monetization/formats/InterestitialsManager.h"
#include "monetization/formats/MaxBanners.h"
#include "monetization/formats/MultipleOpenAds.h"
#include "monetization/formats/OpenAdsManager.h"
#include "monetization/formats/RVManager.h"

namespace {
template <class T>
T* Lookup(engine::Ref<T>& cache) {
    if (T* t = cache.get()) return t;
    if (!engine::Engine::HasCurrent()) return nullptr;
    T* found = engine::Engine::Current().FindObjectOfType<T>();
    cache = found;
    return found;
}
engine::Ref<InterestitialsManager> gInter;
engine::Ref<RVManager> gRV;
engine::Ref<AdmobRVInter> gRVInter;
engine::Ref<AdmobBanners> gAdmobBanners;
engine::Ref<MaxBanners> gMaxBanners;
engine::Ref<MultipleOpenAds> gMultipleOpenAds;
}  // namespace

InterestitialsManager* InterestitialsManager::Instance() {
    return Lookup(gInter);
}
RVManager* RVManager::Instance() {
    return Lookup(gRV);
}
AdmobRVInter* AdmobRVInter::Instance() {
    return Lookup(gRVInter);
}
AdmobBanners* AdmobBanners::Instance() {
    return Lookup(gAdmobBanners);
}
MaxBanners* MaxBanners::Instance() {
    return Lookup(gMaxBanners);
}

MultipleOpenAds* MultipleOpenAds::Instance() {
    return Lookup(gMultipleOpenAds);
}
