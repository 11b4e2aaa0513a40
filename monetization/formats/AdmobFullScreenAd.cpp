/*
 * Holds the non-template half of the shared full-screen ad handling: the open and click reactions
 * that Wire passes through the gate, and guarded calls into the ad, where a standard exception
 * becomes a plain "no".
 */
#include "monetization/formats/AdmobFullScreenAd.h"

#include <exception>

void AdmobFullScreenAd::Opened(const AdmobAdWords& words) {
    VardenixLog::log(words.place, words.opened);
    // Nothing in this helper clears the flag, so a manager's closed and failed handlers must.
    if (Vardenix* v = Vardenix::Instance()) v->AdShowingAtTheMoment = true;
}

void AdmobFullScreenAd::Clicked(const AdmobAdWords& words) {
    VardenixLog::log(words.place, words.clicked);
    if (Vardenix* v = Vardenix::Instance())
        AdReports::Current().logAdmobData(FirebaseManager::AdStatus::AdClick, words.format,
                                          v->*words.placeholder, v->*words.subPlaceholder, std::nullopt,
                                          false, true);
}

bool AdmobFullScreenAd::CanShow(services::admob::FullScreenAd& ad, const AdmobAdWords& words) {
    try {
        return ad.canShowAd();
    } catch (const std::exception& e) {
        VardenixLog::logWarning(words.place, std::string(words.canShowFailed) + e.what());
        return false;
    }
}

std::optional<bool> AdmobFullScreenAd::CanShowAnswer(services::admob::FullScreenAd* ad) {
    if (!ad) return std::nullopt;
    try {
        return ad->canShowAd();
    } catch (const std::exception&) {
        return false;
    }
}

// Catches everything, because Discard still has to reset the pointer and the flag afterwards.
void AdmobFullScreenAd::Destroy(services::admob::FullScreenAd* ad) {
    if (!ad) return;
    try {
        ad->destroy();
    } catch (...) {
    }
}
