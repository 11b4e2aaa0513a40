// Stand-ins for the chained app-open ads until their manager lands: no extra ads.
#include "engine/single_instance.h"
#include "monetization/formats/MultipleOpenAds.h"

MultipleOpenAds* MultipleOpenAds::Instance() {
    return engine::SingleInstance<MultipleOpenAds>::Find();
}
void MultipleOpenAds::startLoadingMultipleOpenAds() {}
void MultipleOpenAds::showMultipleOpenAds() {}
