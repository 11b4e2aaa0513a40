#pragma once
// A readable account of an ads configuration text: what shows where, which networks the layer would
// start, and the global settings it hands on. Used to check a text before it ships.
#include <string>
#include <string_view>

struct AdsConfigReport {
    std::string text;
    bool ok = false;     // the text reads cleanly
    std::string reason;  // why it does not, where it fails
};

AdsConfigReport RenderAdsConfigReport(std::string_view configText);
