#pragma once
// Rewarded interstitials on AdMob: one ad kept loaded, shown on request, reloaded after every show,
// failed loads retried with a bounded back-off.
//
// Every show has one outcome, decided once: completed when that show's reward arrives before the close
// or within the rewarded videos' grace after it, otherwise failed. The caller's callbacks run from the
// per-frame check, in a frame after the decision, never from inside an ad event.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/wall_clock.h"
#include "monetization/VardenixPlaceholders.h"
#include "services/admob.h"

template <class Manager>
class NetworkEvents;

class AdmobRVInter : public engine::Component {
  public:
    static AdmobRVInter* Instance();

    std::shared_ptr<services::admob::RewardedInterstitialAd> _rewardedInterstitialAd;
    int retryAttempt = 0;
    double retryDelay = 0;
    static constexpr int maxRetryAttempts = 10;
    bool CurrentlyTheAdIsBeingLoaded = false;
    bool adCompleted = false;
    bool adFailed = false;
    bool invokeLoadCall = false;
    bool adRewarded = false;
    std::function<void()> rvCompletedCallBack;
    std::function<void()> rvFailedCallBack;
    engine::RoutineHandle CR_Retry;
    static constexpr double AdmobAdExpiryMinutes = 55.0;
    engine::DateTime loadTime;
    bool reloadNow = false;

    virtual void loadAdmobRVInter();
    virtual bool isRewardedIntertitialAvailable();
    // True when a show was queued. Without an ad-unit id it answers false and no callback runs; with no
    // ad ready the failure callback runs on a later frame.
    virtual bool showAdmobRVInter(VardenixPlaceholders placeHolderName,
                                  std::function<void()> rewardedAdCompleted,
                                  std::function<void()> rewardedFailedCallback);
    void invokeLoadAd();

  protected:
    void Awake() override;
    void Update() override;

  private:
    using Gate = NetworkEvents<AdmobRVInter>;
    using Ad = services::admob::RewardedInterstitialAd;

    void OnLoaded(std::shared_ptr<Ad> ad, const std::optional<services::admob::AdError>& error);
    void AttachHandlers(const std::shared_ptr<Ad>& ad);
    void OnClosed(const std::weak_ptr<Ad>& ad);
    void OnShowFailed(const std::weak_ptr<Ad>& ad, const std::optional<services::admob::AdError>& error);
    void OnPaid(const services::admob::AdValue& value);
    void ShowNow(uint64_t show);
    void RewardEarned(uint64_t show);
    // The outcome of the current show, or of a request that found nothing to show.
    void Decide(bool completed);
    void DiscardAd();
    engine::Routine RetryAfter(double delay);

    std::shared_ptr<Gate> gate_;
    uint64_t showId_ = 0;
    bool showOpen_ = false;  // the current show's outcome is not decided yet
    std::weak_ptr<Ad> shownAd_;
    bool closedWithoutReward_ = false;  // waiting out the grace for a late reward
    int64_t closedRealMicros_ = 0;
    struct Outcome {
        bool completed;
        int64_t frame;  // when it was decided
        std::function<void()> callback;
    };
    std::deque<Outcome> outcomes_;  // decided, not yet delivered; `adCompleted`/`adFailed` mirror it
};
