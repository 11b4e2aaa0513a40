#pragma once
// The panels on the selection screens that unlock every item of the screen for four rewarded videos.
// The count of watched videos is kept across runs. Ten seconds (real time) after the panel opens, unless
// a video has been asked for, a 5-second countdown starts the next video by itself.
//
// AllGunsUnlock sits on the character screen and unlocks all characters; AllWeaponsUnlock sits on the
// gun screen and unlocks all guns.
#include <cstdint>
#include <string>

#include "engine/component.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class UnlockAllOffer : public engine::Component {
  public:
    static constexpr int32_t kVideos = 4;

    float timeremaining = 5;
    engine::Text* timerText = nullptr;
    engine::Text* videoCountText = nullptr;
    engine::GameObject* adStartText = nullptr;
    engine::Image* TimerFill = nullptr;
    engine::GameObject* watchvedioBtn = nullptr;

    void TimerStart();
    void WatchRewardedVideo();
    void RewardedVideoComplete();
    void RewardedVideoFail();
    void RewardIntersitialFail();
    void RewardUser();

    // Videos watched so far, 0..4.
    int32_t Watched() const;
    bool timeStopped() const { return isTimeStop; }

  protected:
    // The key of the watched-video count, the ownership key prefix, and the label of the requests.
    UnlockAllOffer(const char* counterKey, const char* ownershipPrefix, const char* subPlaceholder);

    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine IdleTimer();
    engine::Routine Countdown();
    engine::Routine FillDrain();
    engine::Routine RefreshAfterDelay();
    // Shows the unlocked items on the open selection screen.
    void RefreshScreen();
    void ShowCount(int32_t count);

    const std::string counterKey_;
    const std::string ownershipPrefix_;
    const std::string subPlaceholder_;
    bool isTimeStop = false;
    bool videoRequested_ = false;  // a request has not been answered yet
    bool refreshPending_ = false;  // everything is unlocked, the screen does not show it yet
};

class AllGunsUnlock : public UnlockAllOffer {
  public:
    AllGunsUnlock();
};

class AllWeaponsUnlock : public UnlockAllOffer {
  public:
    AllWeaponsUnlock();
};
