/*
 * Gives banner states a printable name, finds the simple banner's placeholder record, and decides
 * after a banner click whether app-open ads are let through or paused.
 */
#include "monetization/formats/BannerStatus.h"

#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/formats/OpenAdsManager.h"

const char* BannerStatusName(BannerStatus s) {
    switch (s) {
        case BannerStatus::None:
            return "None";
        case BannerStatus::Loading:
            return "Loading";
        case BannerStatus::Shown:
            return "Shown";
        case BannerStatus::Hidden:
            return "Hidden";
        case BannerStatus::Failed:
            return "Failed";
        case BannerStatus::HiddenbyOpenAds:
            return "HiddenbyOpenAds";
    }
    // Reached when a number cast to BannerStatus matches no enumerator. The switch has no default,
    // so compilers can point out a state that was added but not named.
    return "None";
}

Placeholder* SimpleBannerRecord() {
    auto& reader = PlaceholderReader::Instance();
    return reader.getPlceHolderObj(reader.SimpleBannerPlaceHolder);
}

void HandleBannerClick(bool showOpenAdsAfterClick) {
    Vardenix* v = Vardenix::Instance();
    if (!v) return;
    if (showOpenAdsAfterClick) {
        // The pause below is lifted even when there is no open-ads manager.
        if (OpenAdsManager* openAds = OpenAdsManager::Instance()) openAds->OpenAdsDelayTimer = 0;
        v->enableOpenAdsWhichWereTemporarilyPaused(0);
    } else {
        v->pauseOpenAdsTemporarily();
        v->isBannerClicked = true;
    }
}
