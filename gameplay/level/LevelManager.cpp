/*
 * Runs one gameplay scene from choosing the level to leaving it. Awake picks the level from the
 * GameManager, and Start either plays the opening cutscene or goes straight to ActivateLevel,
 * SpawnPlayer and ShowInstruction. While the level runs, the timer and the objective reports lead
 * to Decide, which accepts one outcome and starts EndOfLevel for the panels, the stored progress
 * and the logging. Retry, next level and menu all pass through StartLeaving before a scene loads.
 * What must survive that load is kept in the GameManager or the Preferences, not here.
 */
#include "gameplay/level/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/Preferences.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "engine/ui.h"
#include "frontend/selection/BusSelection.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/minimap/MiniMap.h"
#include "gameplay/player/SetPlayer.h"
#include "gameplay/sequences/LastBullet.h"
#include "gameplay/vehicle_physics/VehicleController.h"
#include "gameplay/vehicles/BikesPlayer.h"
#include "gameplay/vehicles/LevelVehicles.h"
#include "gameplay/weapons/SetCrossHair.h"
#include "monetization/Vardenix.h"

namespace {
engine::SingleInstance<LevelManager> gInstance;

std::string ModeName() {
    return GameModeName(GameManager::Instance().gameMode);
}

void Diag(const char* literal) {
    engine::Log::Debug(std::string(literal) + ModeName());
}

std::string EulerText(const engine::Vector3& e) {
    // snprintf cuts off text that does not fit the buffer and still terminates it, so extreme
    // values only shorten the log line.
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", e.x, e.y, e.z);
    return buf;
}

std::string QuaternionText(const engine::Quaternion& q) {
    char buf[112];
    std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
    return buf;
}

// Can be null, so each use in this file tests the pointer first and the game runs on without
// banners or event logging.
Vardenix* Facade() {
    return Vardenix::Instance();
}

void HideBigBanner() {
    if (Vardenix* v = Facade()) v->hideBigBanner(0);
}

// Only the status and the level number vary here; the other arguments are the same fixed values
// for a start, a win and a loss.
void LogProgression(FirebaseManager::LevelStatus status, int32_t n) {
    if (Vardenix* v = Facade())
        v->logLevelProgression(status, FirebaseManager::LevelType::Challenge, n,
                               FirebaseManager::LevelFailReason::OutOfHealth, false, "", 0, 0, 0, 0, "", 0,
                               0);
}

void LogGameEvent(const std::string& name) {
    if (Vardenix* v = Facade()) v->logEvent(name);
}
}  // namespace

LevelManager* LevelManager::Instance() {
    return gInstance.Get();
}

void LevelManager::OnDestroy() {
    gInstance.Forget(this);
}

// ---------------------------------------------------------------- creation and level start

void LevelManager::Awake() {
    // Recorded before the activations further down, because objects woken by them may ask for
    // Instance().
    gInstance.Record(this);
    Diag("GamePlay_Awake_");
    HideBigBanner();
    engine().device().cursorLock(engine::CursorLockMode::None);

    auto& gm = GameManager::Instance();
    // Unless the session status is 1, the scene's own settings choose the level. NextLevel sets it
    // to 1 so that the level number it has just raised is not overwritten here after the reload.
    if (gm.SessionStatus != 1) {
        static const GameModes kByNumber[] = {GameModes::Survival, GameModes::Team, GameModes::Sniper,
                                              GameModes::CityMode};
        if (Modenumber >= 1 && Modenumber <= 4) gm.gameMode = kByNumber[Modenumber - 1];
        gm.CurrentLevel = StartLevel;
        BusSelection::vehcileNumber = VehicalNo;
        gm.gameMode = ModeOfGame;
    }
    // Has to come before the clamp, which needs an upper bound of at least 1, and before the list
    // is indexed.
    if (Levels.empty()) {
        engine::Log::Error("LevelManager has no levels");
        return;
    }
    // Stored progress and the tutorial can hand us a level outside the scene's range.
    const int32_t clamped = std::clamp(gm.CurrentLevel, 1, LevelCount());
    if (clamped != gm.CurrentLevel) {
        engine::Log::Warning("CurrentLevel " + std::to_string(gm.CurrentLevel) + " is outside 1.." +
                             std::to_string(LevelCount()) + "; playing level " + std::to_string(clamped));
        gm.CurrentLevel = clamped;
    }
    Current = gm.CurrentLevel;
    // Level numbers start at 1 and the list at 0, so level 3 is Levels[2]. The entry itself may be
    // null, which is why the lines below and Start test it.
    currentLevel = Levels[static_cast<size_t>(Current - 1)];

    const engine::Quaternion spawnRotation = currentLevel && currentLevel->SpawnPoint
                                                 ? currentLevel->SpawnPoint->rotation()
                                                 : engine::QuaternionIdentity();
    // Both player objects are turned before MainPlayer is activated, so it already faces the right
    // way when it wakes.
    if (MainPlayer) MainPlayer->transform().rotation(spawnRotation);
    if (PlayerMain) PlayerMain->transform().rotation(spawnRotation);
    engine::SetActive(MainPlayer, true);
    engine::SetActive(FpsCotrols, true);
    if (minimap) minimap->SetTarget(PlayerMain);
    engine::SetActive(crossHire, true);
}

void LevelManager::Start() {
    // Without a level nothing is started: no timer, no spawn and no start event.
    if (!currentLevel) return;
    Diag("GamePlay_Start_");
    engine().device().audioPaused(false);
    auto& gm = GameManager::Instance();
    // The GameManager keeps its values across a scene load, so a "Loose" from the previous attempt
    // has to be cleared before this one begins.
    gm.GameStatus.reset();
    gm.gameover = false;
    gm.isLevelWinOrLose = false;

    isTimerEnabled = currentLevel->isTimeBased;
    // Only level 1 can open with a cutscene. In that case activation and spawning wait for
    // EndCutscene, and the handle is kept so that skipcutscene can stop this one routine.
    if (gm.CurrentLevel == 1 && currentLevel->StartCutscene) {
        engine::SetActive(CutsceneSkipButton, true);
        cutscene_ = StartCoroutine(OpeningCutscene(currentLevel->StartCutsceneTime));
    } else {
        if (gm.CurrentLevel == 1) engine::SetActive(CutsceneSkipButton, false);
        ActivateLevel();
        SpawnPlayer();
        ShowInstruction();
    }
    if (isTimerEnabled) {
        // The first draw shows the full time; the count-down starts a second later.
        GameTimer(false);
        // Runs until the CancelInvoke in EndOfLevel, so GameTimer can still be called during the
        // two seconds after the outcome is decided.
        InvokeRepeating("GameTimer", 1.0f, 1.0f, [this] { GameTimer(true); });
    }
    LogGameEvent("Level_Start_" + ModeName() + "_Level_" + std::to_string(Current));
    LogProgression(FirebaseManager::LevelStatus::LevelStart, Current);
    if (gm.gameMode == GameModes::Sniper)
        for (auto* go : snipersMode) engine::SetActive(go, false);
}

void LevelManager::ActivateLevel() {
    auto& gm = GameManager::Instance();
    // A mode whose scene has no bike kit has no bike tutorial.
    if (gm.CurrentLevel == 1)
        if (BikesPlayer* bikes = BikesPlayer::instance()) bikes->PlayTut();
    Diag("GamePlay_ActiveLevel_");
    // Every level is switched off first, so that only the chosen one is active, whatever state the
    // scene was saved in.
    for (LevelController* level : Levels)
        if (level) level->gameObject().SetActive(false);
    currentLevel->gameObject().SetActive(true);
    // Read only after the activation above, because the level's Awake adds the objectives it finds
    // to Objective. A scene count of 0 with an enemy task below it gives 1 here; read earlier, it
    // would still be 0 and pass for a finished level.
    Objectives = currentLevel->Objective;
    LevelTime = currentLevel->LevelTime;
    // Kept unchanged as the full length against which GameTimer measures the remaining share.
    fullLevelTime_ = currentLevel->LevelTime;
    if (gm.gameMode == GameModes::Team) {
        // In Team mode the objective count is also the number of enemies shown. SetKillCount(0)
        // adds nothing and only draws the text, for example "0/5".
        currentLevelMaxEnemies = currentLevel->Objective;
        SetKillCount(0);
    }
}

void LevelManager::SpawnPlayer() {
    Diag("GamePlay_SpawnPLayer_");
    engine::Transform* spawn = currentLevel->SpawnPoint;
    // Without a spawn point the player stays where the scene put it, and the companion is not
    // touched either.
    if (!spawn) return;
    engine::Log::Debug("Name : " + spawn->gameObject().name() +
                       "Global Rotation : " + EulerText(spawn->eulerAngles()) +
                       "Local Rotation :" + QuaternionText(spawn->localRotation()));
    if (FPS_player) FPS_player->transform().position(spawn->position());
    auto& gm = GameManager::Instance();
    // On Survival level 5 the player becomes a child of the helicopter and so moves along with it.
    if (gm.gameMode == GameModes::Survival && Current == 5 && FPS_player)
        if (Helicopter* heli = Helicopter::Instance()) FPS_player->transform().SetParent(&heli->transform());
    if (playerCompanion) {
        // The companion stands 10 units along the world's z axis from the spawn point, regardless
        // of which way that point faces.
        playerCompanion->transform().position(spawn->position() + engine::Vector3(0, 0, 10));
        playerCompanion->transform().rotation(spawn->rotation());
        playerCompanion->SetActive(true);
        if (gm.gameMode == GameModes::Team && Current == 3) playerCompanion->SetActive(false);
    }
}

void LevelManager::ShowInstruction() {
    // The text is filled in, but the panel is closed a few lines down and time runs at normal
    // speed, so play begins without waiting for the player.
    if (Game_Elements.InstructionText) Game_Elements.InstructionText->text = currentLevel->Instruction;
    hideins = true;
    engine().device().audioPaused(false);
    engine().time().timeScale(1);
    engine::SetActive(Game_Elements.Instruction_Panel, false);
    HideBigBanner();
    if (FPS_Camera && currentLevel->SpawnPoint)
        FPS_Camera->transform().rotation(currentLevel->SpawnPoint->rotation());
}

engine::Routine LevelManager::OpeningCutscene(float seconds) {
    // The canvases are made transparent instead of inactive, so the components on them keep
    // running during the cutscene.
    if (MapCanvas) MapCanvas->alpha(0);
    if (MainCanvas) MainCanvas->alpha(0);
    engine::SetActive(FpsCotrols, false);
    if (Cam) {
        // The normal view distance is saved before it is cut to 1. EndCutscene puts it back from
        // the same field.
        far = Cam->farClipPlane;
        Cam->farClipPlane = 1;
    }
    engine::SetActive(currentLevel->StartCutSceneObject, true);
    // When skipcutscene stops the routine during this wait, the line below never runs. That is why
    // the skip has to call EndCutscene itself.
    co_await engine::WaitForSeconds(seconds);
    EndCutscene();
}

// Shared by the natural end and the skip. It undoes what OpeningCutscene changed and then performs
// the level start that Start had put off, so it may run only once per cutscene.
void LevelManager::EndCutscene() {
    if (MapCanvas) MapCanvas->alpha(1);
    if (MainCanvas) MainCanvas->alpha(1);
    engine::SetActive(FpsCotrols, true);
    if (Cam) Cam->farClipPlane = far;
    engine::SetActive(currentLevel->StartCutSceneObject, false);
    // A cutscene's scripted shot is put away with it, also when skipped before its own swap hid it:
    // its camera would otherwise stay the main one.
    if (auto* shot = LastBulletEffect ? LastBulletEffect->GetComponent<::LastBulletEffect>() : nullptr)
        shot->Stop();
    ActivateLevel();
    SpawnPlayer();
    engine::SetActive(CutsceneSkipButton, false);
    ShowInstruction();
}

void LevelManager::skipcutscene() {
    engine::SetActive(SkipCutScenPanel, false);
    // A skip earned after the cutscene has ended would start the level over; the other routines (the
    // end of the level among them) are not the cutscene's.
    if (!cutscene_.IsRunning()) return;
    // Stopped first, so that the waiting routine cannot wake later and start the level a second
    // time.
    StopCoroutine(cutscene_);
    EndCutscene();
}

void LevelManager::DeActivateSkipCutScenPanel() {
    engine().time().timeScale(1);
    if (CutsceneSkipButton) {
        // Switching the button off and on again makes its activation code run afresh, even if it
        // was already showing.
        CutsceneSkipButton->SetActive(false);
        CutsceneSkipButton->SetActive(true);
    }
    engine::SetActive(SkipCutScenPanel, false);
}

// ---------------------------------------------------------------- timer

void LevelManager::GameTimer(bool countDown) {
    auto& gm = GameManager::Instance();
    // Time stands still once the level is lost or no objectives remain. The first draw passes
    // false and so takes nothing off.
    if (countDown && LevelTime >= 0 && !gm.IsLost() && Objectives > 0) LevelTime -= 1;
    // The test for a positive full time avoids a division by zero. With 30 of 120 seconds left,
    // the bar shows 0.25.
    if (Game_Elements.time_Filler && fullLevelTime_ > 0)
        Game_Elements.time_Filler->fillAmount(LevelTime / fullLevelTime_);
    const int whole = static_cast<int>(LevelTime);
    if (Game_Elements.Timer_txt) {
        char buf[32];
        // Minutes and seconds are padded to two digits, so 90 seconds reads "01:30".
        std::snprintf(buf, sizeof buf, "%02d:%02d", whole / 60, whole % 60);
        Game_Elements.Timer_txt->text = buf;
    }
    // The last 15 seconds turn the text red and start the countdown sound. At exactly 0, with
    // objectives still open, the level is lost instead.
    if (LevelTime > 0 && LevelTime <= 15) {
        if (Game_Elements.Timer_txt) Game_Elements.Timer_txt->color = engine::Color::red();
        engine::SetActive(SFX_Elements.CoundDownSFX, true);
    } else if (LevelTime == 0 && !gm.IsLost() && Objectives > 0) {
        gm.GameStatus = "Loose";
        engine::SetActive(SFX_Elements.CoundDownSFX, false);
        OnLevelCheck();
    }
}

// ---------------------------------------------------------------- win and loss

void LevelManager::OnLevelCheck() {
    // Decides either way from the open objectives: none left is a win, anything else a loss.
    // LevelCheck below can only win and does nothing while some remain.
    if (Objectives <= 0) {
        Decide(true, false, false);
    } else {
        // Returns before the status is written, so a late call cannot mark a level that is already
        // won as "Loose".
        if (outcomeDecided_) return;
        GameManager::Instance().GameStatus = "Loose";
        Decide(false, false, false);
    }
}

void LevelManager::LevelCheck() {
    if (Objectives <= 0) Decide(true, true, false);
}

void LevelManager::LevelClear() {
    if (outcomeDecided_) return;
    // Besides recording the win, a count of 0 stops GameTimer from taking off more seconds or
    // declaring a loss before the end panel appears.
    Objectives = 0;
    Decide(true, true, true);
}

void LevelManager::LevelComplete() {
    if (outcomeDecided_) return;
    Objectives = 0;
    // Differs from LevelClear in its arguments: it brings up no reward panel and leaves the banner
    // alone.
    Decide(true, false, false);
}

void LevelManager::LevelFailed() {
    if (outcomeDecided_) return;
    GameManager::Instance().GameStatus = "Loose";
    Decide(false, false, true);
}

void LevelManager::Decide(bool win, bool rewardPanel, bool hideBanner) {
    // One outcome per level: callers do report twice (a soldier's death both completes an objective
    // and lowers the count; a death after the last objective would turn a win into a loss).
    if (outcomeDecided_) return;
    outcomeDecided_ = true;
    // EndOfLevel reads the result from this member after its wait, so it is stored before the
    // routine starts.
    won_ = win;
    engine::SetActive(SFX_Elements.Background_SFX, false);
    // Has to come before the jingle: SoundStop disables every audio source it finds and then
    // enables the effects source again, on which the jingle plays.
    SoundStop();
    if (SFX_Elements.FXAudioSource)
        SFX_Elements.FXAudioSource->PlayOneShot(win ? SFX_Elements.LevelCompleteSFX
                                                    : SFX_Elements.LevelFailedSFX);
    if (hideBanner) HideBigBanner();
    StartCoroutine(EndOfLevel(rewardPanel));
}

void LevelManager::SoundStop() {
    for (engine::AudioSource* s : engine().FindObjectsOfType<engine::AudioSource>()) s->enabled(false);
    // Enabled again after the sweep, which would otherwise have silenced it along with the rest.
    if (SFX_Elements.enemyDeathVoiceOver) {
        SFX_Elements.enemyDeathVoiceOver->enabled(true);
        SFX_Elements.enemyDeathVoiceOver->Play();
    }
    if (SFX_Elements.FXAudioSource) SFX_Elements.FXAudioSource->enabled(true);
}

engine::Routine LevelManager::EndOfLevel(bool rewardPanel) {
    co_await engine::WaitForSeconds(2.0f);
    // Ends the repeating GameTimer call, so the clock no longer changes behind the panels.
    CancelInvoke();
    engine::SetActive(SFX_Elements.CoundDownSFX, false);
    auto& gm = GameManager::Instance();
    // The outcome decided two seconds ago stands: the player's death in between writes "Loose" to
    // the status before its check, which the decision has already turned away.
    if (!won_) {
        if (gm.gameMode == GameModes::Sniper && waypointCanvas) waypointCanvas->alpha(0);
        Diag("GamePlay_LevelFail_");
        engine::SetActive(Game_Elements.LevelFailed, true);
        LogGameEvent("Level_Fail_" + ModeName() + "_Level_" + std::to_string(Current));
        LogProgression(FirebaseManager::LevelStatus::LevelFailed, Current);
    } else {
        gm.AutoFireStatus = false;
        Diag("GamePlay_LevelComplete_");
        // The rewarded panel comes up after this call and so joins the completion panel instead of
        // replacing it.
        LConWIN();
        if (rewardPanel) engine::SetActive(rewardedpanel, true);
    }
}

void LevelManager::LConWIN() {
    // Progress is stored as soon as the panel is due, so it does not depend on which button the
    // player presses afterwards.
    RecordProgress();
    ShowCompletePanel();
    LogGameEvent("Level_Complete_" + ModeName() + "_Level__" + std::to_string(Current));
    LogProgression(FirebaseManager::LevelStatus::LevelComplete, Current);
}

void LevelManager::ShowCompletePanel() {
    // The last level in the list has a panel of its own; all the others share one.
    engine::SetActive(Current == LevelCount() ? Game_Elements.FinalComplete : Game_Elements.LevelComplete,
                      true);
}

// Progress moves only when the level just won is the one stored for its mode. With level 3 stored
// out of 10, winning 3 stores 4 and pays 100 coins, while winning 2 again changes nothing. A
// repeated call for the same level finds the stored number already past it, so the coins are not
// paid twice.
void LevelManager::RecordProgress() {
    auto& p = Preferences::Instance();
    const int32_t count = LevelCount();
    switch (GameManager::Instance().gameMode) {
        case GameModes::Survival:
            if (Current == p.Level()) {
                if (Current < count) {
                    p.Level(p.Level() + 1);
                    p.Coins(p.Coins() + 100);
                }
                // On the last level the stored number does not rise, since there is no further
                // level to open; the Mode2 flag is set instead.
                if (Current == count) p.Mode2(1);
            }
            break;
        case GameModes::Team:
            // Team mode sets no flag, so winning its last level changes nothing here.
            if (Current == p.Level2() && Current < count) {
                p.Level2(p.Level2() + 1);
                p.Coins(p.Coins() + 100);
            }
            break;
        case GameModes::Sniper:
            if (Current == p.Level3()) {
                if (Current < count) {
                    p.Level3(p.Level3() + 1);
                    p.Coins(p.Coins() + 100);
                }
                if (Current == count) p.Mode2(1);
            }
            break;
        // This mode stores no progress and pays no completion coins.
        case GameModes::CityMode:
            break;
    }
}

// ---------------------------------------------------------------- vehicles and special sequences

void LevelManager::Crosshairs(bool on) {
    if (SetCrossHair* crosshair = SetCrossHair::Instance()) {
        if (crosshair->Crosshair) crosshair->Crosshair->enabled(on);
        if (crosshair->Crosshair2) crosshair->Crosshair2->enabled(on);
    }
}

void LevelManager::ShowPlayer(bool on, bool model) {
    // The character model is touched only when the caller asks for it. It comes from the assigned
    // SetPlayer, or from the shared instance when none is assigned.
    if (model)
        if (SetPlayer* models = _setPlayer ? _setPlayer : SetPlayer::instance())
            engine::SetActive(models->PresentCharacter, on);
    // Switches the parent of the controls, so the active flag on the controls object itself, which
    // the cutscene uses, stays as it was.
    if (FpsCotrols) engine::SetActive(FpsCotrols->Parent(), on);
    engine::SetActive(PlayerMain, on);
    engine::SetActive(FPS_Camera, on);
    engine::SetActive(FPS_Effects, on);
    engine::SetActive(FPS_Weapons, on);
}

void LevelManager::ChangeToBuggy() {
    engine::Log::Debug("Buggy: get in");
    Buggy = true;
    ShowPlayer(false, true);
    engine::SetActive(ConverttoBuggyButton, false);
}

void LevelManager::ChangeToThirdPerson() {
    engine::Log::Debug("Buggy: get out");
    engine::SetActive(LoadingScreen, true);
    Buggy = false;
    // The vehicle the player sits in (the buggy), else the scene's bike.
    VehicleController* driven = VehicleController::Driven();
    // The object is noted before GetOut is called, because its position is still needed afterwards
    // to place the player.
    engine::GameObject* vehicle = driven ? &driven->gameObject() : nullptr;
    if (!vehicle)
        if (BikesPlayer* bikes = BikesPlayer::instance()) vehicle = bikes->CurrentBike;
    if (driven) driven->GetOut();
    Crosshairs(true);
    if (vehicle) {
        const engine::Vector3 at = vehicle->transform().position();
        const engine::Quaternion facing = vehicle->transform().rotation();
        // Player and camera are moved while they may still be hidden. ShowPlayer activates them
        // afterwards, so they appear where the vehicle stands.
        for (engine::GameObject* go : {PlayerMain, FPS_Camera})
            if (go) {
                go->transform().position(at);
                go->transform().rotation(facing);
            }
    }
    ShowPlayer(true, false);
    if (minimap) minimap->SetTarget(PlayerMain);
    // The swap is done: the cover comes down in the next frame.
    StartCoroutine(HideLoadingScreen());
}

engine::Routine LevelManager::HideLoadingScreen() {
    co_await engine::NextFrame();
    engine::SetActive(LoadingScreen, false);
}

void LevelManager::SwitchToLastBulletEffect(engine::GameObject* Enemy) {
    if (!Enemy || !PlayerMain) return;
    // A kill closer than 8 units ends the level at once without the bullet sequence; at exactly 8
    // the sequence plays.
    if (engine::Distance(Enemy->transform().position(), PlayerMain->transform().position()) < 8) {
        engine::Log::Debug("Last bullet: close kill");
        LevelClear();
        return;
    }
    engine::Log::Debug("Last bullet: " + Enemy->name());
    ::LastBulletEffect* sequence =
        LastBulletEffect ? LastBulletEffect->GetComponent<::LastBulletEffect>() : nullptr;
    Crosshairs(false);
    ShowPlayer(false, true);
    // The effect object is activated before ShootBullet is called on it, so the sequence starts on
    // an object that is already awake.
    engine::SetActive(LastBulletEffect, true);
    if (sequence) sequence->ShootBullet(&PlayerMain->transform(), &Enemy->transform(), false);
}

// Restores what SwitchToLastBulletEffect hid: the crosshairs, the player objects and the character
// model.
void LevelManager::OnFps(engine::GameObject* /*Enemy*/) {
    Crosshairs(true);
    ShowPlayer(true, true);
}

// ---------------------------------------------------------------- kill counter and helpers

void LevelManager::SetKillCount(int32_t killed) {
    engine::Log::Debug("called");
    // Adds to the total instead of replacing it: two calls with 1 show 2, and a call with 0 only
    // redraws.
    Killedcount += killed;
    RedrawKillCount();
}

void LevelManager::RedrawKillCount() {
    if (killcountText)
        killcountText->text = std::to_string(Killedcount) + "/" + std::to_string(currentLevelMaxEnemies);
}

void LevelManager::GunDisable() {
    // An index outside the gun list is ignored, so an unset weapon number does no harm.
    if (weaponNo >= 0 && weaponNo < static_cast<int32_t>(AllGuns.size()))
        engine::SetActive(AllGuns[static_cast<size_t>(weaponNo)], false);
}

void LevelManager::EnemyDeathVoiceOver() {
    if (!_enemyDeathVoiceOver) return;
    _enemyDeathVoiceOver->enabled(true);
    _enemyDeathVoiceOver->Play();
}

// ---------------------------------------------------------------- pause and leaving

void LevelManager::PauseGame() {
    if (GameManager::Instance().gameMode == GameModes::Sniper && waypointCanvas) waypointCanvas->alpha(0);
    Diag("GamePlay_LevelPause_");
    LogGameEvent("Level_Pause_" + ModeName() + "_Level_" + std::to_string(Current));
    ispause = true;
    if (Vardenix* v = Facade())
        v->showBigBanner(Vardenix::Placeholders::Default, "LeaderBoard", AdPosition::BottomRight,
                         MaxAdViewPosition::BottomRight);
    // Halts whatever counts game time, the level timer included. ResumeGame or StartLeaving has to
    // set it back to 1.
    engine().time().timeScale(0);
    engine().device().audioPaused(true);
}

void LevelManager::ResumeGame() {
    // Reverses PauseGame step by step: waypoint canvas, pause flag, time, sound and banner.
    if (GameManager::Instance().gameMode == GameModes::Sniper && waypointCanvas) waypointCanvas->alpha(1);
    Diag("GamePlay_Resume_");
    ispause = false;
    engine().time().timeScale(1);
    engine().device().audioPaused(false);
    HideBigBanner();
}

void LevelManager::StartLeaving() {
    // At once, too: the repeating call counts game time, which stands still while the game is paused.
    engine().time().timeScale(1);
    InvokeRepeating("TimeScaleOne", 0.1f, 0.1f, [this] { engine().time().timeScale(1); });
    engine::SetActive(LoadingScreen, true);
}

void LevelManager::RetryLevel() {
    Diag("GamePlay_Retry_");
    LogGameEvent("Level_Retry_" + ModeName() + "_Level_" + std::to_string(Current));
    StartLeaving();
    // Loads the same scene again. The level number in the GameManager is not changed, so Awake
    // arrives at the same level.
    engine().scenes().LoadScene(engine().scenes().GetActiveScene().buildIndex);
}

void LevelManager::NextLevel() {
    Diag("GamePlay_Next_");
    // There is nothing after the last level, so this returns before the shared level number is
    // raised past the list.
    if (Current == LevelCount()) return;
    auto& gm = GameManager::Instance();
    // The next level lives in the same scene. From level 3 this stores 4, the scene is loaded
    // again, and the new manager's Awake takes Levels[3].
    gm.CurrentLevel += 1;
    gm.SessionStatus = 1;
    StartLeaving();
    const int index = engine().scenes().GetActiveScene().buildIndex;
    // After level 7 the scene loads straight away; after the other levels DelayedLoad first shows
    // the loading bar for three seconds.
    if (Current == 7)
        engine().scenes().LoadScene(index);
    else
        StartCoroutine(DelayedLoad(index));
}

void LevelManager::MainMenu() {
    Diag("GamePlay_MainMenu_");
    StartLeaving();
    // The number is a scene's build index, not a level number.
    StartCoroutine(DelayedLoad(1));
}

engine::Routine LevelManager::DelayedLoad(int buildIndex) {
    engine().time().timeScale(1);
    StartCoroutine(LoadingBar());
    // Waits in real time, so the load still comes after three seconds if the time scale changes in
    // between.
    co_await engine::WaitForSecondsRealtime(3.0f);
    engine().scenes().LoadScene(buildIndex);
}

engine::Routine LevelManager::LoadingBar() {
    while (FillBar && FillBar->fillAmount() <= 1.0f) {
        if (FillBar->fillAmount() >= 1.0f) break;  // fill is clamped at 1: nothing more to add
        // At 0.005 every 0.05 seconds, an empty bar would need about 10 seconds to fill.
        // DelayedLoad switches scenes after three, when it stands near 0.3.
        FillBar->fillAmount(FillBar->fillAmount() + 0.005f);
        co_await engine::WaitForSeconds(0.05f);
    }
}

void LevelManager::RewardedVideoComplete() {
    engine().time().timeScale(1);
    // EndOfLevel has normally stored this win already. The repeat is harmless, because
    // RecordProgress skips a level that the stored number has passed.
    RecordProgress();
    NextLevel();
}

// ---------------------------------------------------------------- scene data

IRONVALE_ENUM_AS(GameManager::GameModes, "GameModes") {
    type.Value("Survival", GameManager::GameModes::Survival)
        .Value("Team", GameManager::GameModes::Team)
        .Value("Sniper", GameManager::GameModes::Sniper)
        .Value("CityMode", GameManager::GameModes::CityMode);
}

// Describes the group of panels and texts held in Game_Elements, so that the scene can fill it in
// as one nested record.
IRONVALE_RECORD(Game_Dialogues) {
    type.Field("LevelComplete", &Game_Dialogues::LevelComplete)
        .Field("FinalComplete", &Game_Dialogues::FinalComplete)
        .Field("LevelFailed", &Game_Dialogues::LevelFailed)
        .Field("GameExit", &Game_Dialogues::GameExit)
        .Field("Instruction_Panel", &Game_Dialogues::Instruction_Panel)
        .Field("ScoreUploadDilod", &Game_Dialogues::ScoreUploadDilod)
        .Field("LoadingScreen", &Game_Dialogues::LoadingScreen)
        .Field("Timer", &Game_Dialogues::Timer)
        .Field("Timer_txt", &Game_Dialogues::Timer_txt)
        .Field("time_Filler", &Game_Dialogues::time_Filler)
        .Field("InstructionText", &Game_Dialogues::InstructionText)
        .Field("timeObjectiveBar", &Game_Dialogues::timeObjectiveBar)
        .Field("objectivesText", &Game_Dialogues::objectivesText)
        .Field("healthBar", &Game_Dialogues::healthBar);
}

IRONVALE_RECORD(SFX_Objects) {
    type.Field("Background_SFX", &SFX_Objects::Background_SFX)
        .Field("FXAudioSource", &SFX_Objects::FXAudioSource)
        .Field("LevelCompleteSFX", &SFX_Objects::LevelCompleteSFX)
        .Field("LevelFailedSFX", &SFX_Objects::LevelFailedSFX)
        .Field("CoundDownSFX", &SFX_Objects::CoundDownSFX)
        .Field("enemyDeathVoiceOver", &SFX_Objects::enemyDeathVoiceOver);
}

// Only what the scene supplies is registered. Current, Objectives, LevelTime and the kill count
// are left out, because they are worked out while the level runs. The quoted names are the keys
// for fields and operations, odd spellings included, so changing one also means changing the scene
// data that uses it.
IRONVALE_COMPONENT(LevelManager) {
    type.Field("Levels", &LevelManager::Levels)
        .Field("ModeOfGame", &LevelManager::ModeOfGame)
        .Field("Modenumber", &LevelManager::Modenumber)
        .Field("StartLevel", &LevelManager::StartLevel)
        .Field("VehicalNo", &LevelManager::VehicalNo)
        .Field("PlayerMain", &LevelManager::PlayerMain)
        .Field("MainPlayer", &LevelManager::MainPlayer)
        .Field("FPS_player", &LevelManager::FPS_player)
        .Field("FPS_Camera", &LevelManager::FPS_Camera)
        .Field("FPS_Weapons", &LevelManager::FPS_Weapons)
        .Field("FPS_Effects", &LevelManager::FPS_Effects)
        .Field("FpsCotrols", &LevelManager::FpsCotrols)
        .Field("crossHire", &LevelManager::crossHire)
        .Field("minimap", &LevelManager::minimap)
        .Field("playerCompanion", &LevelManager::playerCompanion)
        .Field("_setPlayer", &LevelManager::_setPlayer)
        .Field("Cam", &LevelManager::Cam)
        .Field("MapCanvas", &LevelManager::MapCanvas)
        .Field("MainCanvas", &LevelManager::MainCanvas)
        .Field("waypointCanvas", &LevelManager::waypointCanvas)
        .Field("snipersMode", &LevelManager::snipersMode)
        .Field("CutsceneSkipButton", &LevelManager::CutsceneSkipButton)
        .Field("SkipCutScenPanel", &LevelManager::SkipCutScenPanel)
        .Field("rewardedpanel", &LevelManager::rewardedpanel)
        .Field("LoadingScreen", &LevelManager::LoadingScreen)
        .Field("FillBar", &LevelManager::FillBar)
        .Field("killcountText", &LevelManager::killcountText)
        .Field("Game_Elements", &LevelManager::Game_Elements)
        .Field("SFX_Elements", &LevelManager::SFX_Elements)
        .Field("_enemyDeathVoiceOver", &LevelManager::_enemyDeathVoiceOver)
        .Field("LastBulletEffect", &LevelManager::LastBulletEffect)
        .Field("ConverttoBuggyButton", &LevelManager::ConverttoBuggyButton)
        .Field("GunsRewardPanel", &LevelManager::GunsRewardPanel)
        .Field("AllGuns", &LevelManager::AllGuns)
        .Field("weaponNo", &LevelManager::weaponNo)
        .Field("EnemiesPrefab", &LevelManager::EnemiesPrefab)
        .Field("EnemyHealthCanves", &LevelManager::EnemyHealthCanves)
        .Operation("PauseGame", &LevelManager::PauseGame)
        .Operation("ResumeGame", &LevelManager::ResumeGame)
        .Operation("RetryLevel", &LevelManager::RetryLevel)
        .Operation("NextLevel", &LevelManager::NextLevel)
        .Operation("MainMenu", &LevelManager::MainMenu)
        .Operation("SkipCutSceneOnAvailability", &LevelManager::SkipCutSceneOnAvailability)
        .Operation("skipcutscene", &LevelManager::skipcutscene)
        .Operation("DeActivateSkipCutScenPanel", &LevelManager::DeActivateSkipCutScenPanel)
        .Operation("RewardedVideoComplete", &LevelManager::RewardedVideoComplete)
        .Operation("RewardedInterstatialComplete", &LevelManager::RewardedInterstatialComplete)
        .Operation("LevelClear", &LevelManager::LevelClear)
        .Operation("LevelComplete", &LevelManager::LevelComplete)
        .Operation("LevelFailed", &LevelManager::LevelFailed)
        .Operation("OnLevelCheck", &LevelManager::OnLevelCheck)
        .Operation("LevelCheck", &LevelManager::LevelCheck)
        .Operation("GunDisable", &LevelManager::GunDisable)
        .Operation("ChangeToBuggy", &LevelManager::ChangeToBuggy)
        .Operation("ChangeToThirdPerson", &LevelManager::ChangeToThirdPerson)
        .Operation("SwitchToLastBulletEffect", &LevelManager::SwitchToLastBulletEffect)
        .Operation("OnFps", &LevelManager::OnFps);
}
