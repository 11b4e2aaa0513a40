/*
 * Shows and hides the big ad banner as screen objects are enabled and disabled, through the single
 * ads layer object. LoadingBanner picks a placeholder from its type field; SetBigBanner only
 * hides. The handlers do nothing while the ads layer has no instance.
 */
#include "frontend/boot/LoadingBanner.h"

#include "engine/scenedata/registry.h"
#include "monetization/Vardenix.h"

void LoadingBanner::OnEnable() {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    // LevelComplete has its own placeholder and other values fall to Selection, so the default
    // type, Loading, shows the Selection one.
    const auto placeholder = bannerType == BigBannerType::LevelComplete
                                 ? Vardenix::Placeholders::LevelComplete
                                 : Vardenix::Placeholders::Selection;
    v->showBigBanner(placeholder, "BigBanner", AdPosition::BottomRight, MaxAdViewPosition::BottomRight);
}

void LoadingBanner::OnDisable() {
    if (Vardenix* v = Vardenix::Instance()) v->hideBigBanner(0);
}

void SetBigBanner::OnEnable() {
    if (Vardenix* v = Vardenix::Instance()) v->hideBigBanner(0);
}

IRONVALE_ENUM_AS(LoadingBanner::BigBannerType, "BigBannerType") {
    type.Value("Loading", LoadingBanner::BigBannerType::Loading)
        .Value("LevelComplete", LoadingBanner::BigBannerType::LevelComplete);
}

IRONVALE_COMPONENT(LoadingBanner) {
    type.Field("bannerType", &LoadingBanner::bannerType);
}

IRONVALE_COMPONENT(SetBigBanner) {}

IRONVALE_COMPONENT(Loading) {}
