// Stand-ins for the chained app-open ads until their manager lands: no extra ads.
#include "engine/engine.h"
#include "monetization/formats/MultipleOpenAds.h"

MultipleOpenAds* MultipleOpenAds::Instance() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().FindObjectOfType<MultipleOpenAds>()
                                        : nullptr;
}
void MultipleOpenAds::startLoadingMultipleOpenAds() {}
void MultipleOpenAds::showMultipleOpenAds() {}
