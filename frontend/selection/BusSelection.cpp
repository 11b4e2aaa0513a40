/*
 * Runs a selection screen for characters or guns, with flags from the scene choosing the
 * behaviour. Items are browsed by the 0-based activeObjectIdx, while store keys and the game
 * manager use the 1-based vehcileNumber. An item is owned when its key holds 1, which comes from
 * Start for the first item, from coins or from a rewarded video. Those changes pass through
 * SetLock, which redraws the controls and starts or cancels the timed video offer. SelectVehicle
 * then stores the choice and loads the next scene after a delay.
 */
#include "frontend/selection/BusSelection.h"

#include <string>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "engine/store.h"
#include "engine/tween/tween.h"
#include "engine/ui.h"
#include "frontend/boot/LoadingBar.h"
#include "frontend/boot/SceneMap.h"
#include "frontend/glue/RewardedChain.h"
#include "gameplay/weapons/WeaponDetails.h"
#include "monetization/Vardenix.h"

namespace {

engine::SingleInstance<BusSelection> gInstance;

// The constant exists so that its initializer runs at static initialization and registers the
// reset. The two statics belong to the class, not to a component, and would otherwise keep their
// last values.
const bool kReset = [] {
    engine::ProcessStatics::Register([] {
        BusSelection::vehcileNumber = 1;
        BusSelection::NumberOfGuns = 0;
    });
    return true;
}();

constexpr float kOfferDelay = 1.5f;
constexpr float kRewardDelay = 0.3f;
constexpr float kFadeSeconds = 0.5f;
constexpr float kCameraDistance = 15;
constexpr float kCameraFollow = 10;
constexpr const char* kOwned = "Owned";

}  // namespace

BusSelection* BusSelection::Instance() {
    return gInstance.Get();
}

// ---------------------------------------------------------------- life

void BusSelection::Start() {
    gInstance.Record(this);
    // The count is published by the gun screen alone; a screen without the flag leaves the earlier
    // value in place.
    if (gunselection) NumberOfGuns = static_cast<int32_t>(buses.size());
    vehcileNumber = 1;
    // The first item is granted on every start, before SetLock reads its key, so there is always
    // something that can be selected.
    engine().store().SetInt(KeyOf(1), 1);
    engine().store().Save();
    if (fillbar) fillbar->fillAmount(0);
    SetLock();
    SetSpecsAndGUn();
}

void BusSelection::OnEnable() {
    // Both all-unlock entries are refreshed one second after each enable, not just after the
    // first.
    Invoke("UnlockRewards", 1, Guard(this, [](BusSelection& s) { s.UnlockRewards(); }));
    Invoke("UnlockRewardsGuns", 1, Guard(this, [](BusSelection& s) { s.UnlockRewardsGuns(); }));
}

void BusSelection::OnDisable() {
    // The banner is hidden on leaving the character screen; the gun screen leaves it alone.
    if (!isCharactorSelection) return;
    if (Vardenix* v = Vardenix::Instance()) v->hideBigBanner(0);
}

void BusSelection::Update() {
    if (!isgunSelection || activeObjectIdx < 0 || activeObjectIdx >= static_cast<int32_t>(buses.size()))
        return;
    engine::Camera* camera = engine::Camera::main();
    engine::GameObject* shown = buses[static_cast<size_t>(activeObjectIdx)];
    if (!camera || !shown) return;
    engine::Transform& cam = camera->transform();
    const engine::Transform& model = shown->transform();
    // The camera aims for a point 15 units back from the model along its own view direction,
    // shifted by cameraOffset. The rotation is copied afterwards, so a turned model affects this
    // direction from the next frame on.
    const engine::Vector3 target = model.position() - kCameraDistance * cam.forward() + cameraOffset;
    // Moves a share of the remaining way each frame: at 60 frames a second about 0.17 of it. The
    // clamp keeps a frame of 0.1 seconds or longer from overshooting the target.
    cam.position(
        engine::Lerp(cam.position(), target, engine::Clamp01(engine().time().deltaTime() * kCameraFollow)));
    cam.rotation(model.rotation());
}

// ---------------------------------------------------------------- keys and presentation

std::string BusSelection::KeyOf(int32_t item) const {
    // The name and the 1-based number form the key, so "gun" and 3 give "gun3". Reordering buses
    // or changing itemName would attach stored ownership to other items.
    return itemName + std::to_string(item);
}

int32_t BusSelection::StoredKey(int32_t item) const {
    // A missing key reads as 0, which means locked.
    return engine().store().GetInt(KeyOf(item), 0);
}

// Safe to call repeatedly: it redraws from the stored key of the item in view. A key other than 0
// or 1 leaves the lock controls as they are, and neither BuyButton nor SelectVehicle accepts it.
void BusSelection::SetLock() {
    const int32_t item = vehcileNumber;
    const int32_t key = StoredKey(item);
    if (key == 1) {
        engine::SetActive(lockImage, false);
        engine::SetActive(buyButton, false);
        engine::SetActive(select, true);
        if (price) price->text = kOwned;
        if (offerFor_ == item || offeredItem_ == item) CancelOffer();  // nothing left to offer
    } else if (key == 0) {
        // Item 1 uses prices[0]. An item number of 0 would wrap to a huge index, which the size
        // check turns into an empty price.
        const size_t index = static_cast<size_t>(item - 1);
        if (price) price->text = index < prices.size() ? std::to_string(prices[index]) : "";
        engine::SetActive(lockImage, true);
        engine::SetActive(buyButton, true);
        engine::SetActive(select, false);
        // An offer already waiting or on screen for this item is left alone, so another refresh
        // does not restart its 1.5-second delay.
        if (offerFor_ != item && offeredItem() != item) StartOffer(item);
    }
    if (totalEarning) totalEarning->text = std::to_string(Preferences::Instance().Coins());
}

void BusSelection::SetSpecsAndGUn() {
    if (activeObjectIdx < 0 || activeObjectIdx >= static_cast<int32_t>(buses.size())) return;
    engine::GameObject* shown = buses[static_cast<size_t>(activeObjectIdx)];
    // An item without a WeaponItem leaves the stats of the previous one on display.
    WeaponItem* item = shown ? shown->GetComponent<WeaponItem>() : nullptr;
    if (item && weaponSpecs) weaponSpecs->UpdateStats(item);
}

void BusSelection::FadeCanvas(bool fade) {
    // True fades the canvas out to 0, false brings it back to 1.
    if (_canvasGroup) engine::tween::Fade(*_canvasGroup, fade ? 0.0f : 1.0f, kFadeSeconds);
}

// ---------------------------------------------------------------- browsing

void BusSelection::Show(int32_t index) {
    // The offer was for the item going out of view.
    CancelOffer();
    // The old index may come straight from the scene, so it is checked. The new one is not:
    // callers must pass a valid index into a non-empty list, as RightFun and LeftFun do.
    if (activeObjectIdx >= 0 && activeObjectIdx < static_cast<int32_t>(buses.size()))
        engine::SetActive(buses[static_cast<size_t>(activeObjectIdx)], false);
    activeObjectIdx = index;
    // Must change before SetLock, which reads the key and price of vehcileNumber and may start an
    // offer for it.
    vehcileNumber = activeObjectIdx + 1;
    engine::SetActive(buses[static_cast<size_t>(activeObjectIdx)], true);
    SetLock();
    SetSpecsAndGUn();
}

void BusSelection::RightFun() {
    const auto count = static_cast<int32_t>(buses.size());
    // Wraps at the end: with 4 items, index 3 goes to 0.
    if (count > 0) Show(activeObjectIdx + 1 >= count ? 0 : activeObjectIdx + 1);
}

void BusSelection::LeftFun() {
    const auto count = static_cast<int32_t>(buses.size());
    // Wraps the other way: with 4 items, index 0 goes to 3, and so does a negative index.
    if (count > 0) Show(activeObjectIdx <= 0 ? count - 1 : activeObjectIdx - 1);
}

// ---------------------------------------------------------------- buying

void BusSelection::BuyButton() {
    const int32_t item = vehcileNumber;
    // Prices run parallel to the items. An item past the end of the list cannot be bought, though
    // a video can still unlock it.
    const size_t index = static_cast<size_t>(item - 1);
    if (index >= prices.size()) {
        engine::Log::Warning("BuyButton: item " + std::to_string(item) + " has no price");
        return;
    }
    auto& prefs = Preferences::Instance();
    const int32_t cost = prices[index];
    // Having exactly the price is enough: 800 coins buy an item for 800 and leave 0.
    if (prefs.Coins() < cost) return;
    // Checked before any coins are taken, so a second tap on an item just bought does not charge
    // again.
    if (StoredKey(item) != 0) return;
    engine::SetActive(buyButton, false);
    prefs.Coins(prefs.Coins() - cost);
    engine().store().SetInt(KeyOf(item), 1);
    engine().store().Save();
    // Redraws the item as owned, shows the reduced coin total and withdraws its video offer.
    SetLock();
}

// ---------------------------------------------------------------- the video offer

int32_t BusSelection::offeredItem() const {
    // The panel's own state decides: if it has been hidden by other means, the remembered item no
    // longer counts and SetLock may offer it again. Items start at 1, so 0 can stand for none.
    return rewardedPanel && rewardedPanel->activeSelf() ? offeredItem_ : 0;
}

void BusSelection::StartOffer(int32_t item) {
    if (offerRoutine_.IsRunning()) StopCoroutine(offerRoutine_);
    // offerFor_ names the item whose delay is running, offeredItem_ the one whose panel has been
    // opened. Keeping them apart lets SetLock recognise either state.
    offerFor_ = item;
    offerRoutine_ = StartCoroutine(Offer(item));
}

engine::Routine BusSelection::Offer(int32_t item) {
    co_await engine::WaitForSeconds(kOfferDelay);
    // The delay is over, so nothing is pending whether or not the panel opens below.
    offerFor_ = 0;
    // Never over another item or one that has been bought meanwhile.
    if (item != vehcileNumber || StoredKey(item) != 0 || !rewardedPanel) co_return;
    offeredItem_ = item;
    rewardedPanel->SetActive(true);
}

void BusSelection::CancelOffer() {
    if (offerRoutine_.IsRunning()) StopCoroutine(offerRoutine_);
    offerFor_ = 0;
    // The panel is hidden only if an offer opened it. Both states are cleared, so the next SetLock
    // on a locked item starts a new delay.
    if (offeredItem_ != 0) engine::SetActive(rewardedPanel, false);
    offeredItem_ = 0;
}

void BusSelection::WatchRewardedVideoToUnlock() {
    // One request at a time: the countdown running out while the player's own tap is still being served
    // would ask again over the ad on screen.
    if (videoRequested_) return;
    videoRequested_ = true;
    // The video is for the offered item, whatever is shown when it ends.
    const int32_t item = offeredItem() != 0 ? offeredItem() : vehcileNumber;
    ShowRewardedWithFallback(Vardenix::Placeholders::Reward, "selection",
                             Guard(this,
                                   [item](BusSelection& s) {
                                       s.videoRequested_ = false;
                                       s.isrewardedvideoComplete = true;
                                       // The item travels with the request: if the video was for
                                       // item 3 and the player has moved on to item 4, item 3 is
                                       // still the one unlocked.
                                       s.StartCoroutine(s.ConsumeReward(item));
                                   }),
                             Guard(this, [](BusSelection& s) { s.videoRequested_ = false; }));
}

engine::Routine BusSelection::ConsumeReward(int32_t item) {
    co_await engine::WaitForSeconds(kRewardDelay);
    if (!isrewardedvideoComplete) co_return;
    // Used up before unlocking, so one earned video leads to one unlock.
    isrewardedvideoComplete = false;
    // UnlockAfterAd takes no argument because it is also registered as an operation, so the item
    // is handed over in this member.
    unlockItem_ = item;
    UnlockAfterAd();
}

void BusSelection::UnlockAfterAd() {
    // Without a handed-over item, as when the operation is called directly, the item in view is
    // unlocked. The member is cleared next so that it cannot reach a later call.
    const int32_t item = unlockItem_ != 0 ? unlockItem_ : vehcileNumber;
    unlockItem_ = 0;
    if (StoredKey(item) != 0) return;  // already owned: nothing granted, the panel stays
    // When another item is in view, its buy button must stay; SetLock below redraws whichever item
    // that is.
    if (item == vehcileNumber) engine::SetActive(buyButton, false);
    engine().store().SetInt(KeyOf(item), 1);
    engine().store().Save();
    SetLock();
    // A panel that has come up meanwhile for another item stays.
    if (offeredItem_ == 0 || offeredItem_ == item) {
        offeredItem_ = 0;
        engine::SetActive(rewardedPanel, false);
    }
}

// ---------------------------------------------------------------- the all-unlock entries

void BusSelection::UnlockRewards() {
    // Only a stored 4 hides the entry; a missing key reads as 0 and shows it.
    if (unlockOnAd) unlockOnAd->SetActive(engine().store().GetInt("UnlockPlayer", 0) != 4);
}

void BusSelection::UnlockRewardsGuns() {
    if (unlockOnAdGun) unlockOnAdGun->SetActive(engine().store().GetInt("UnlockGuns", 0) != 4);
}

// ---------------------------------------------------------------- leaving

void BusSelection::SelectVehicle() {
    // Only an owned item moves on (the select control shows for owned items only), and only once.
    if (leaving_ || StoredKey(vehcileNumber) != 1) return;
    // Not cleared again in this class, so further taps during the wait cannot start a second load
    // or ad.
    leaving_ = true;
    // Stops a waiting offer from opening its panel during the delay before the scene changes.
    CancelOffer();
    auto& gm = GameManager::Instance();
    if (isCharactorSelection) {
        // The 1-based number is stored, not the index into buses.
        gm.selectedChractor = vehcileNumber;
        if (gm.gameMode == GameManager::GameModes::Sniper) {
            engine::SetActive(Loading, true);
            gm.CurrentGun = 1;  // the Sniper scene has its own guns and no gun screen: its first one
        }
        StartCoroutine(LoadAfter(0.1f));
        return;
    }
    // The level starts with the gun chosen here.
    gm.CurrentGun = vehcileNumber;
    engine::SetActive(Loading, true);
    StartLoadingBar();
    if (Vardenix* v = Vardenix::Instance())
        v->ShowInterestitial(Vardenix::Placeholders::Selection1, "selection",
                             Guard(this, [](BusSelection& s) { s.interAdClosed(); }));
    // The wait runs beside the ad and does not depend on its answer, so the level loads even if no
    // ad is shown.
    StartCoroutine(LoadAfter(4.1f));
}

engine::Routine BusSelection::LoadAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // From the character screen, Sniper goes straight to its level and other modes go to the gun
    // screen. From the gun screen, Team has its own level and the remaining modes share kGamePlay.
    const auto mode = GameManager::Instance().gameMode;
    int target = 0;
    if (isCharactorSelection)
        target =
            mode == GameManager::GameModes::Sniper ? scene_map::kGamePlaySniper : scene_map::kGunSelection;
    else
        target = mode == GameManager::GameModes::Team ? scene_map::kGamePlayTeam : scene_map::kGamePlay;
    async = engine().scenes().LoadSceneAsync(target);
    engine::SetActive(Loading, true);
    StartLoadingBar();
}

void BusSelection::StartLoadingBar() {
    // The gun path calls this both before its wait and after requesting the load; the flag keeps
    // it to one routine filling the bar.
    if (loadingBar_) return;
    loadingBar_ = true;
    StartCoroutine(FollowSceneLoad(fillbar, async));
}

void BusSelection::BackButton() {
    // Steps back through the order of the screens: guns to characters, characters to levels.
    engine().scenes().LoadScene(isCharactorSelection ? scene_map::kLevelSelection
                                                     : scene_map::kCharacterSelection);
}

void BusSelection::interAdClosed() {
    // Only logs, since LoadAfter is already moving the player on.
    Vardenix::log("", "InterAdf has been Cloased..........");
}

IRONVALE_COMPONENT(BusSelection) {
    type.Field("isgunSelection", &BusSelection::isgunSelection)
        .Field("rewardedPanel", &BusSelection::rewardedPanel)
        .Field("buses", &BusSelection::buses)
        .Field("prices", &BusSelection::prices)
        .Field("lockImage", &BusSelection::lockImage)
        .Field("buyButton", &BusSelection::buyButton)
        .Field("select", &BusSelection::select)
        .Field("weaponSpecs", &BusSelection::weaponSpecs)
        .Field("totalEarning", &BusSelection::totalEarning)
        .Field("price", &BusSelection::price)
        .Field("activeObjectIdx", &BusSelection::activeObjectIdx)
        .Field("cameraOffset", &BusSelection::cameraOffset)
        .Field("Loading", &BusSelection::Loading)
        .Field("isCharactorSelection", &BusSelection::isCharactorSelection)
        .Field("itemName", &BusSelection::itemName)
        .Field("gunselection", &BusSelection::gunselection)
        .Field("_canvasGroup", &BusSelection::_canvasGroup)
        .Field("unlockOnAd", &BusSelection::unlockOnAd)
        .Field("unlockOnAdGun", &BusSelection::unlockOnAdGun)
        .Field("fillbar", &BusSelection::fillbar);
    // Several of these are also called from code above, so changes to them must suit both kinds of
    // caller.
    type.Operation("LeftFun", &BusSelection::LeftFun)
        .Operation("RightFun", &BusSelection::RightFun)
        .Operation("BuyButton", &BusSelection::BuyButton)
        .Operation("SelectVehicle", &BusSelection::SelectVehicle)
        .Operation("BackButton", &BusSelection::BackButton)
        .Operation("WatchRewardedVideoToUnlock", &BusSelection::WatchRewardedVideoToUnlock)
        .Operation("UnlockAfterAd", &BusSelection::UnlockAfterAd)
        .Operation("SetLock", &BusSelection::SetLock)
        .Operation("SetSpecsAndGUn", &BusSelection::SetSpecsAndGUn)
        .Operation("FadeCanvas", &BusSelection::FadeCanvas)
        .Operation("UnlockRewards", &BusSelection::UnlockRewards)
        .Operation("UnlockRewardsGuns", &BusSelection::UnlockRewardsGuns)
        .Operation("interAdClosed", &BusSelection::interAdClosed);
    type.Instance([] { return BusSelection::Instance(); });
}
