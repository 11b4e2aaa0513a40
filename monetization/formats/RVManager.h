#pragma once
// Rewarded videos on AdMob and MAX: one ready from each network, shown at the network the placeholder
// names, with the fail-over from MAX to AdMob, bounded retries and the ad reports.
//
// Every show has one outcome, decided once: completed when the network's reward event for that show
// arrives before the close or within a second of real time after it, otherwise not completed. A close
// alone never completes a show, and a reward for a show already decided is ignored. A show that is not
// completed, fails to show or never closes before the next one runs the failure action of its request.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/wall_clock.h"
#include "monetization/VardenixPlaceholders.h"
#include "services/admob.h"
#include "services/max.h"

template <class Manager>
class NetworkEvents;

class RVManager : public engine::Component {
  public:
    static RVManager* Instance();

    // Real time a reward may still arrive after the close of its show.
    static constexpr double kRewardGraceSeconds = 1.0;

    std::function<void()> rewardedVideoAdCallbackAction;
    bool rewardedVideoAdisCompleted = false;
    bool rewardedVideoAdClosed = false;
    int retryAttempt = 0;
    double retryDelay = 0;
    static constexpr int maxRetryAttempts = 10;
    bool isMaxRVLoading = false;
    bool isAdmobRVLoading = false;
    std::shared_ptr<services::admob::RewardedAd> rewardedVideoAd;
    bool isAdmobRVAvailable = false;
    bool isMaxRVAvailable = false;
    static constexpr double AdmobAdExpiryMinutes = 55.0;
    engine::DateTime admobRVLoadTime;
    int admobRVRetryAttempt = 0;
    engine::RoutineHandle CR_AdmobRVRetry;

    // True when a show was queued; when the placeholder's video is enabled but nothing is ready it has
    // already invoked the failure action.
    virtual bool showRewardedVideoAds(std::function<void()> rewardedAdCompleted,
                                      std::function<void()> rewardedFailedCallback);
    virtual bool isRewardedVideoAvailable(int placeholder, bool loadNew);
    bool isRewardedVideoAdAvailable(VardenixPlaceholders placeholder, bool loadNewRV);
    virtual void loadRewardedVideoAds();
    void loadAdmobRewardedAds();
    bool IsAdmobRVReady();
    void DiscardAdmobRV();
    void ScheduleAdmobRVRetry(const std::string& reason);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    using Gate = NetworkEvents<RVManager>;
    enum class Network { None, Admob, Max };

    void SubscribeMax();
    void OnAdmobLoaded(std::shared_ptr<services::admob::RewardedAd> ad,
                       const std::optional<services::admob::AdError>& error);
    void OnAdmobClosed(const std::weak_ptr<services::admob::RewardedAd>& ad);
    void OnAdmobShowFailed(const std::weak_ptr<services::admob::RewardedAd>& ad,
                           const std::optional<services::admob::AdError>& error);
    void OnAdmobPaid(const services::admob::AdValue& value);
    void OnMaxLoaded(const services::max::AdInfo& info);
    void OnMaxLoadFailed(const services::max::ErrorInfo& error);
    void OnMaxDisplayed();
    void OnMaxHidden();
    void OnMaxDisplayFailed(const services::max::ErrorInfo& error);
    void OnMaxReward();
    void OnMaxPaid(const services::max::AdInfo& info);
    void OnMaxClicked(const services::max::AdInfo& info);

    // The outcome of one show.
    void BeginShow(Network network, std::function<void()> rewardedAdCompleted,
                   std::function<void()> rewardedFailedCallback);
    void RewardEarned(uint64_t show);
    void ShowClosed(Network network);
    void ShowFailed(Network network);
    void Decide(bool completed);
    // Ends the current show and runs the action of its outcome; true when a completion action ran.
    bool EndShow(bool completed);
    bool Undecided(Network network) const { return showOpen_ && showNetwork_ == network; }

    void ResetAdTimer();
    void MaxRetry();
    engine::Routine MaxRetryAfter(double delay);
    engine::Routine AdmobRVRetryAfter(double delay);
    bool Queue(std::function<void(RVManager&)> show);
    void ShowAdmobNow(uint64_t show);
    void ShowMaxNow();
    std::optional<bool> AdmobCanShowAnswer() const;

    std::shared_ptr<Gate> gate_;
    std::shared_ptr<services::max::Client> maxClient_;
    std::vector<std::function<void()>> unsubscribe_;
    uint64_t showId_ = 0;
    bool showOpen_ = false;  // the current show's outcome is not decided yet
    Network showNetwork_ = Network::None;
    std::function<void()> showFailedCallback_;  // the failure action of the current show's request
    int64_t closedFrame_ = -1;
    int64_t closedRealMicros_ = 0;
};
