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

// A banner put away (by the game or by an app-open ad) that a later request may show again.
inline bool Reshowable(BannerStatus s) {
    return s == BannerStatus::Hidden || s == BannerStatus::HiddenbyOpenAds;
}

struct Placeholder;
// The simple banner's record in the placeholder table (null when the table has none).
Placeholder* SimpleBannerRecord();

// A click on a banner leaves the app. With `showOpenAdsAfterClick` (the slot's entry in the banner
// record) the return may show an app-open ad at once; otherwise app-open ads are paused and the return
// shows none.
void HandleBannerClick(bool showOpenAdsAfterClick);
