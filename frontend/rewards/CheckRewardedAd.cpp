#include "frontend/rewards/CheckRewardedAd.h"

#include "engine/scenedata/registry.h"
#include "monetization/Vardenix.h"

void CheckRewardedAd::OnEnable() {
    Vardenix* v = Vardenix::Instance();
    const bool available = v && (v->isRewardedVideoAvailable(Vardenix::Placeholders::Reward, true) ||
                                 v->isRewardedInterestitialAvailble());
    if (!available) gameObject().SetActive(false);
}

IRONVALE_COMPONENT(CheckRewardedAd) {}
