#pragma once
// Ad-related enumerations and records shared by the facade, analytics and the format managers.
#include <cstdint>
#include <optional>
#include <string>

#include "monetization/VardenixPlaceholders.h"

// AdMob banner positions.
enum class AdPosition : int32_t {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};
// AppLovin MAX ad-view positions.
enum class MaxAdViewPosition : int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8
};
// AdMob banner sizes as the network names them.
struct AdSize {
    enum class Kind { Banner, MediumRectangle, AdaptiveFullWidth } kind = Kind::Banner;
    int width = 320;
    int height = 50;
    static AdSize Banner() { return {Kind::Banner, 320, 50}; }
    static AdSize MediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
    bool operator==(const AdSize&) const = default;
};

// One paid-event value from AdMob: micros of the currency.
struct AdmobPaidValue {
    int64_t valueMicros = 0;
    std::string currencyCode = "USD";
    int precision = 0;
};

// MAX ad information.
struct MaxAdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;
    std::string networkName;
    std::string placement;
    std::string revenuePrecision;
    double revenue = 0;
};
