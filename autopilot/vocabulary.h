#pragma once
// What the autopilot knows of the game's screens, the way a player learns them: which button does
// what, which panel is an offer, and which kinds of thing in a level ask for what. Screens and
// levels added later teach it by new entries here.
#include <string_view>

namespace autopilot::vocab {

// Build indices of the screens.
inline constexpr int kSplash = 0;
inline constexpr int kMenu = 1;
inline constexpr int kLevelSelect = 2;
inline constexpr int kGunSelect = 3;
inline constexpr int kCharacterSelect = 5;
inline constexpr bool IsGameplay(int scene) {
    return scene == 4 || scene == 6 || scene == 7;
}

// Main menu.
inline constexpr const char* kMenuPlay = "PlayBtn";
inline constexpr const char* kDailyDialog = "DailyDialog";
inline constexpr const char* kDailyDays = "DayRow";

// Level select: a tab per mode ("Mode" + mode), a button per level ("Level" + number), the skip
// button a rewarded video pays for, placed on the first locked level.
inline constexpr const char* kModeTabPrefix = "Mode";
inline constexpr const char* kLevelPrefix = "Level";
inline constexpr const char* kSkipLevel = "UnlockNextLevel";
inline constexpr const char* kLevelSelectPlay = "PlayBtn";
inline constexpr const char* kBack = "BackBtn";

// Character and gun screens.
inline constexpr const char* kSelect = "SelectBtn";
inline constexpr const char* kBuy = "BuyButton";
inline constexpr const char* kNextItem = "RightArrow";
inline constexpr const char* kPreviousItem = "LeftArrow";
inline constexpr const char* kLocked = "LockImage";

// Loading overlays: nothing is tapped while one shows.
inline constexpr const char* kLoadingOverlays[] = {"Loading", "Load_Screen", "LoadingScreen"};

// Screens drawn over the one below: only their own buttons can be reached while one shows.
inline constexpr const char* kInFront[] = {"LeaderBoardPanel"};

// Dialogs that stand between the player and the game, and the button that puts each away.
struct Dismiss {
    const char* dialog;
    const char* button;
};
inline constexpr Dismiss kDismiss[] = {
    {"NoInternetDialog", "RetryBtn"},
    {"NoInternetDialog", "RetryBtnL"},
    {"ExitDialog", "ExitNo"},
    {"SettingPanel", "SettingCloseBtn"},
    {"RateUs", "RateLater"},
    {"VideoDialog", "VideoDialogCancel"},
    {"LeaderBoardPanel", "CrossButton"},
    {"RateUsDialog", "RateNotNowBtn"},  // the layer's review dialogs, either kind
};

// Buttons a tutorial lights up for the player to press.
inline constexpr const char* kPrompts[] = {"TutorialFireBtn", "TutorialGrenadeBtn", "TutorialMeleeBtn"};

// Offers of something for a rewarded video: the panel, the button that takes it and the one that
// declines it (none: the offer goes away by itself). Declining after taking goes on past the panel.
struct Offer {
    const char* panel;
    const char* take;
    const char* decline;
};
inline constexpr Offer kOffers[] = {
    {"DoublePanel", "DoubleWatch", "DoubleClose"},                 // daily reward, twice
    {"RewardedPanel", "RewardWatchBtn", "NoThanksBtn"},            // a locked character or gun
    {"AllGunsUnlockPanel", "WatchVideoBtn", "UnlockCloseBtn"},     // every character
    {"AllWeaponsUnlockPanel", "WatchVideoBtn", "UnlockCloseBtn"},  // every gun
    {"RewardedPanel", "LevelRewardWatch", "LevelRewardNoThanks"},  // coins for a won level
    {"GunsRewardPanel", "GunRewardWatch", "GunRewardNoThanks"},    // a gun picked up in a level
    {"SkipCutScenPanel", "SkipWatchBtn", "SkipCloseBtn"},          // skip the opening cutscene
    {"LeaderBoardPanel", "UpgradeWithAd", "CompleteButton"},       // the score multiplier after a level
};

// In a level.
inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kEnemyTag = "Enemy";
inline constexpr const char* kHitBoxTag = "PatrolAi";
inline constexpr const char* kAimMark = "SetAutoAim";  // the aim help's mark on a live enemy
inline constexpr const char* kControls = "Controls";   // the on-screen sticks and buttons
inline constexpr const char* kHud = "MainCanvas";
inline constexpr const char* kHealth = "HealthBar";
inline constexpr const char* kAmmo = "Ammo";  // "in hand / spare"; empty when the spare rounds never run out
inline constexpr const char* kCrosshair = "Crosshair";
inline constexpr const char* kSwitchGun = "SwitchGunBtn";  // the next gun owned
inline constexpr const char* kGun = "Gun";                 // every gun kind; the one in hand is active
inline constexpr const char* kTimer = "Timer_txt";
inline constexpr const char* kPause = "PauseBtn";
inline constexpr const char* kSkipCutscene = "SkipCutscene";
inline constexpr const char* kWonPanels[] = {"LevelComplete", "FinalComplete"};
inline constexpr const char* kLostPanel = "LevelFailed";
inline constexpr const char* kPausePanel = "PausePanel";
inline constexpr const char* kNext = "NextBtn";
inline constexpr const char* kRetryAfterLoss = "FailedRetryBtn";
inline constexpr const char* kMenuAfterLoss = "FailedMenuBtn";
inline constexpr const char* kMenuAfterWin[] = {"MenuBtn", "FinalMenuBtn"};
inline constexpr const char* kPauseRetry = "PauseRetryBtn";
inline constexpr const char* kPauseMenu = "PauseMenuBtn";

// The input layer's names.
inline constexpr const char* kMoveX = "Horizontal";
inline constexpr const char* kMoveY = "Vertical";
inline constexpr const char* kLookX = "Mouse X";
inline constexpr const char* kLookY = "Mouse Y";
inline constexpr const char* kFire = "Fire1";
inline constexpr const char* kRun = "Fire2";
inline constexpr const char* kJump = "Jump";
inline constexpr const char* kGrenade = "ThrowGrenade";

// What a level holds, by the class of the thing: each asks for its own play.
inline constexpr const char* kLookStep = "TimedObjective";                // hold the view on an object
inline constexpr const char* kPlaceStep = "LocationObjectives";           // walk to a place
inline constexpr const char* kItemKinds[] = {"Collectable", "Killable"};  // walk into them
inline constexpr const char* kHostage = "Stop";                           // walk with it until it is safe
inline constexpr const char* kRescueZone = "rescued";                     // step into it
inline constexpr const char* kAmmoPickup = "AmmoPickup";                  // dropped by the fallen: walk into
inline constexpr const char* kHealthPickup = "HealthPickup";              // them when running dry or hurt
inline constexpr int kInteractiveLayer = 8;                               // what a look step looks at

// Rides. The controls each ride puts on the screen in place of the on-foot ones.
inline constexpr const char* kRideControls[] = {"VehicalControlls", "TankUI", "BuggyHUD", "DiveHUD"};
inline constexpr const char* kVehicle = "VehicleController";  // a bike or a car; "canControl" while driven
inline constexpr const char* kBikeStand = "PlayerTriigger";   // walk into it to get on the bike
// A bike course, ridden through in the order it lies: rings, the stunt ramp and its landing,
// checkpoints, the chase's target (while "isout"), and any trigger that listens for the bike.
inline constexpr const char* kCourseKinds[] = {"DestroyRing", "Stunt", "stuntEnd", "checkpoint",
                                               "CheckDistance"};
inline constexpr const char* kRelay = "TriggerRelay";
inline constexpr const char* kBikeTag = "Bike";
// The tank: walk into the parked one; in it, turn to the target, close in and fire the cannon.
inline constexpr const char* kParkedTank = "DummyTank";  // a tag
inline constexpr const char* kTank = "TankMover";
inline constexpr const char* kTankTargetTag = "tower";
inline constexpr const char* kTankFire = "TankFireBtn";
// Cars to destroy ("IsObjectiveOfLevel"), and the buggy that takes the player to them.
inline constexpr const char* kTargetCar = "CarTriggerDetection";
inline constexpr const char* kBuggyIn = "ConverttoBuggyButton";
inline constexpr const char* kBuggyOut = "BuggyExitBtn";
// The sky-dive: the diver steers with the joystick's own axes and opens the chute by its button.
inline constexpr const char* kDiver = "SkyDiver";
inline constexpr const char* kLandingZone = "FinishCollider";
inline constexpr const char* kChute = "ParaOpenBtn";
inline constexpr const char* kDiveX = "Joystick Move X";
inline constexpr const char* kDiveY = "Joystick Move Y";
// A seat that carries the player (the helicopter): fight from it without walking.
inline constexpr const char* kSeat = "Helicopter";
// The escorted armoured car: keep close to it until it is near the rescue zone.
inline constexpr const char* kEscortedCar = "IronCar";  // a tag

}  // namespace autopilot::vocab
