// Scene registrations of the format managers whose own files are not written yet; each registration
// moves into its manager's file with the manager.
#include "engine/scenedata/registry.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/AdmobRVInter.h"
#include "monetization/formats/MaxBanners.h"
#include "monetization/formats/MultipleOpenAds.h"

IRONVALE_COMPONENT(AdmobRVInter) {}
IRONVALE_COMPONENT(AdmobBanners) {}
IRONVALE_COMPONENT(MaxBanners) {}
IRONVALE_COMPONENT(MultipleOpenAds) {}
