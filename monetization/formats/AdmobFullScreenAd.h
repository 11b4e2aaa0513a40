#pragma once
// What the interstitial and rewarded managers do alike with a loaded AdMob full-screen ad, each in its
// own words: its events brought to the main thread through the manager's gate, its expiry and its
// discard. The managers keep their own fields and log texts and hand them in.
#include <memory>
#include <optional>
#include <string>

#include "engine/wall_clock.h"
#include "monetization/FirebaseManager.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdReports.h"
#include "monetization/formats/NetworkEvents.h"
#include "services/admob.h"

// A manager's texts and report place for its AdMob ad.
struct AdmobAdWords {
    const char* place;          // the calling place of its log lines
    const char* opened;         // logged when the ad opens (the layer's ad is then showing)
    const char* impression;     // logged when the impression is recorded
    const char* clicked;        // logged with the click report
    const char* expired;        // logged when the ad is found expired
    const char* canShowFailed;  // warned, followed by the message, when asking the ad throws
    FirebaseManager::AdFormats format;
    VardenixPlaceholders Vardenix::*placeholder;  // the placeholder pair a click is reported at
    std::string Vardenix::*subPlaceholder;
};

struct AdmobFullScreenAd {
    // Wires the ad's events: opening, impression and click are handled here; closing, a failed show and
    // the paid value go to the manager's handlers. Each runs on the main thread, in a later frame when it
    // arrives on another thread, and never once the manager is gone.
    template <class Manager, class Ad>
    static void Wire(const std::shared_ptr<Ad>& ad, const std::shared_ptr<NetworkEvents<Manager>>& gate,
                     const AdmobAdWords& words, void (Manager::*closed)(const std::weak_ptr<Ad>&),
                     void (Manager::*failed)(const std::weak_ptr<Ad>&,
                                             const std::optional<services::admob::AdError>&),
                     void (Manager::*paid)(const services::admob::AdValue&)) {
        auto g = gate;
        const AdmobAdWords* w = &words;
        std::weak_ptr<Ad> weak = ad;
        ad->OnAdFullScreenContentOpened = [g, w] { g->Run([w](Manager&) { Opened(*w); }); };
        ad->OnAdFullScreenContentClosed = [g, weak, closed] {
            g->Run([weak, closed](Manager& m) { (m.*closed)(weak); });
        };
        ad->OnAdImpressionRecorded = [g, w] {
            g->Run([w](Manager&) { VardenixLog::log(w->place, w->impression); });
        };
        ad->OnAdClicked = [g, w] { g->Run([w](Manager&) { Clicked(*w); }); };
        ad->OnAdFullScreenContentFailed = [g, weak,
                                           failed](const std::optional<services::admob::AdError>& error) {
            g->Run([weak, error, failed](Manager& m) { (m.*failed)(weak, error); });
        };
        ad->OnAdPaid = [g, paid](const services::admob::AdValue& value) {
            g->Run([value, paid](Manager& m) { (m.*paid)(value); });
        };
    }

    // Whether the held ad can be shown now. One loaded `expiryMinutes` ago or earlier is discarded; an
    // ad that throws when asked cannot be shown.
    template <class Ad>
    static bool Ready(std::shared_ptr<Ad>& ad, bool& available, const engine::DateTime& loadTime,
                      const engine::DateTime& now, double expiryMinutes, const AdmobAdWords& words) {
        if (!ad) return false;
        if (now.SecondsSince(loadTime) / 60.0 >= expiryMinutes) {
            VardenixLog::log(words.place, words.expired);
            Discard(ad, available);
            return false;
        }
        return CanShow(*ad, words);
    }

    // The ad's own answer to "can you show?": none without an ad, false when asking throws.
    static std::optional<bool> CanShowAnswer(services::admob::FullScreenAd* ad);

    // Releases the held ad (a throwing release is ignored) and marks it unavailable.
    template <class Ad>
    static void Discard(std::shared_ptr<Ad>& ad, bool& available) {
        Destroy(ad.get());
        ad.reset();
        available = false;
    }

  private:
    static void Opened(const AdmobAdWords& words);
    static void Clicked(const AdmobAdWords& words);
    static bool CanShow(services::admob::FullScreenAd& ad, const AdmobAdWords& words);
    static void Destroy(services::admob::FullScreenAd* ad);
};
