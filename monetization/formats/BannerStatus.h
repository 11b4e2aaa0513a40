#pragma once
#include <cstdint>
#include <string>

enum class BannerStatus : int32_t {
    None = 0,
    Loading = 1,
    Shown = 2,
    Hidden = 3,
    Failed = 4,
    HiddenbyOpenAds = 5
};
const char* BannerStatusName(BannerStatus s);

// A click on a banner leaves the app. With `showOpenAdsAfterClick` (the slot's entry in the banner
// record) the return may show an app-open ad at once; otherwise app-open ads are paused and the return
// shows none.
void HandleBannerClick(bool showOpenAdsAfterClick);
