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
