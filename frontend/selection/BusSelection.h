#pragma once
// The showroom of the character screen (build index 5) and of the gun screen (build index 3): one item
// at a time, browsed with the arrows; a locked item is bought for coins or unlocked by a rewarded video
// that an offer panel proposes; Select on an owned item moves on towards the level.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class AsyncOperation;
class CanvasGroup;
class GameObject;
class Image;
class Text;
}  // namespace engine
class WeaponSpecs;

class BusSelection : public engine::Component {
  public:
    // The selection screen currently open.
    static BusSelection* Instance();
    // 1-based number of the shown item; gameplay scenes opened on their own set it too.
    static inline int32_t vehcileNumber = 1;
    // Number of guns on the gun screen, published when it starts; 0 until it has been shown.
    static inline int32_t NumberOfGuns = 0;

    bool isgunSelection = false;
    engine::GameObject* rewardedPanel = nullptr;
    std::vector<engine::GameObject*> buses;
    std::vector<int32_t> prices;
    engine::GameObject* lockImage = nullptr;
    engine::GameObject* buyButton = nullptr;
    engine::GameObject* select = nullptr;
    WeaponSpecs* weaponSpecs = nullptr;
    engine::Text* totalEarning = nullptr;
    engine::Text* price = nullptr;
    int32_t activeObjectIdx = 0;
    engine::Vector3 cameraOffset{0, 0, 0};
    engine::GameObject* Loading = nullptr;
    std::shared_ptr<engine::AsyncOperation> async;
    bool isCharactorSelection = false;
    // Prefix of the ownership keys: "Chractor" or "Gun".
    std::string itemName;
    bool gunselection = false;
    engine::CanvasGroup* _canvasGroup = nullptr;
    engine::GameObject* unlockOnAd = nullptr;
    engine::GameObject* unlockOnAdGun = nullptr;
    engine::Image* fillbar = nullptr;
    bool isrewardedvideoComplete = false;

    void LeftFun();
    void RightFun();
    void BuyButton();
    void SelectVehicle();
    void BackButton();
    void WatchRewardedVideoToUnlock();
    // Unlocks the item the last completed video was for (the offered one), or the shown one.
    void UnlockAfterAd();
    void SetLock();
    void SetSpecsAndGUn();
    void FadeCanvas(bool fade);
    void UnlockRewards();
    void UnlockRewardsGuns();
    void interAdClosed();

    // The item the open offer panel proposes, 0 when no offer is open.
    int32_t offeredItem() const;

  protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    std::string KeyOf(int32_t item) const;
    int32_t StoredKey(int32_t item) const;
    // Browses to the item at `index`.
    void Show(int32_t index);
    void StartOffer(int32_t item);
    // Stops a pending offer and closes an open one.
    void CancelOffer();
    engine::Routine Offer(int32_t item);
    engine::Routine ConsumeReward(int32_t item);
    engine::Routine LoadAfter(float seconds);
    void StartLoadingBar();

    engine::RoutineHandle offerRoutine_;
    int32_t offerFor_ = 0;         // item of the pending offer
    int32_t offeredItem_ = 0;      // item of the panel opened by the offer
    int32_t unlockItem_ = 0;       // item the consumed reward unlocks
    bool videoRequested_ = false;  // a rewarded request has not been answered yet
    bool leaving_ = false;
    bool loadingBar_ = false;
};
