/*
 * Runs the main menu from its first frame to the move into level select. Awake records the
 * instance and fills the coin text, Start prepares ads, time and sound, and Update waits for a
 * shared flag before it starts the intro animators. Button presses arrive through the operations
 * registered at the end of the file. Play starts an asynchronous load whose handle also serves as
 * the guard against a second press, while the link buttons share one helper that refuses empty
 * addresses.
 */
#include "frontend/menu/MainMenu.h"

#include <string>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/animator.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "engine/ui.h"
#include "frontend/boot/LoadingBar.h"
#include "frontend/boot/SceneMap.h"
#include "frontend/leaderboard/Leaderboard.h"
#include "monetization/Vardenix.h"

namespace {
engine::SingleInstance<MainMenu> gInstance;
}  // namespace

MainMenu* MainMenu::Instance() {
    return gInstance.recorded();
}
bool MainMenu::IsMainMenuShow = false;

namespace {
// The value is of no interest: initialising it runs the lambda during static initialisation, which
// registers the reset of the shared flag. Without a reset the flag would keep its value for as
// long as the process lives.
const bool kReset = [] {
    engine::ProcessStatics::Register([] { MainMenu::IsMainMenuShow = false; });
    return true;
}();

// Does nothing when there is no ads layer, so callers need no check of their own.
void HideBigBanner() {
    if (Vardenix* v = Vardenix::Instance()) v->hideBigBanner(0);
}
}  // namespace

void MainMenu::Awake() {
    // Recorded in Awake, so that code reaching the menu through Instance() need not wait for
    // Start.
    gInstance.Record(this);
    UpdateCoins();
}

// Reads the balance afresh on each call and keeps no copy, so whoever changes the coins must call
// this again. StoreManager does so from its Refresh.
void MainMenu::UpdateCoins() {
    if (coins) coins->text = std::to_string(Preferences::Instance().Coins());
}

void MainMenu::Start() {
    // Show requests are refused until the layer is initialised; it is done once a run, later visits
    // change nothing.
    if (Vardenix* v = Vardenix::Instance())
        v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter, false);
    // A level left from its pause screen leaves the game stopped and silent.
    engine().time().timeScale(1);
    // Pausing sound is separate from the time scale, so restoring only one would leave the menu
    // either frozen or mute.
    engine().device().audioPaused(false);
    HideBigBanner();
}

// The flag is polled because it may be set before or after this menu starts. The enabled() test
// makes the intro start once and not on each frame. The title animator is started only along with
// the buttons animator, so it depends on that field being set.
void MainMenu::Update() {
    if (engine().application().platform() == engine::RuntimePlatform::Android &&
        engine().input().GetKey("Escape") && ExitDialog)
        ExitDialog->SetActive(true);
    // The buttons work in their rest pose; the animators only add the intro once the daily reward is done.
    if (IsMainMenuShow && ButtonsAnimator && !ButtonsAnimator->enabled()) {
        ButtonsAnimator->enabled(true);
        if (TitleAnimator) TitleAnimator->enabled(true);
    }
}

void MainMenu::PlayBtn() {
    // The handle is not cleared in this class, so one press counts for the life of this menu
    // object. A second press would otherwise request another ad and another load.
    if (Async) return;  // already on the way to level select
    // Fire and forget: the load starts whether or not an ad shows.
    if (Vardenix* v = Vardenix::Instance()) v->ShowInterestitial(Vardenix::Placeholders::Menu, "PlayBtn");
    // The loading panel goes up before the load is requested, and the coroutine then follows the
    // handle with the fill image.
    if (Loading) Loading->SetActive(true);
    Async = engine().scenes().LoadSceneAsync(scene_map::kLevelSelection);
    StartCoroutine(FollowSceneLoad(filling, Async));
}

void MainMenu::OnShowLeaderBoard() {
    // Cleared before the lookup, so it is false afterwards even when no leaderboard is found.
    GameManager::Instance().isGamePlay = false;
    Leaderboard* board = Leaderboard::instance();
    if (!board) {
        engine::Log::Warning("OnShowLeaderBoard: there is no leaderboard to open");
        return;
    }
    if (board->leaderBoardPanel) board->leaderBoardPanel->SetActive(true);
    HideBigBanner();
    // Started on the board and not on the menu, so the coroutine belongs to the object it adjusts.
    // The panel is activated first.
    board->StartCoroutine(board->AdjustScrollBar());
}

void MainMenu::Exit() {
    engine().application().Quit();
}

void MainMenu::MoreFunBtn() {
    Open(developerPageUrl, "MoreFunBtn");
}

void MainMenu::OnClickRateUs() {
    Open(storePageUrl, "OnClickRateUs");
}

void MainMenu::PrivacyBtnUp() {
    Open(privacyPolicyUrl, "PrivacyBtnUp");
}

// The second argument only names the caller in the log. With an empty storePageUrl, OnClickRateUs
// logs "OnClickRateUs: no address to open" and returns without calling OpenURL.
void MainMenu::Open(const std::string& url, const char* what) {
    if (url.empty()) {
        engine::Log::Warning(std::string(what) + ": no address to open");
        return;
    }
    engine().application().OpenURL(url);
}

void MainMenu::interAdClosed() {
    Vardenix::log("", "InterAdf has been Cloased..........");
}

// The quoted names are registered separately from the members, so renaming a member does not
// change them. Async is left out because it is run-time state, set by PlayBtn.
IRONVALE_COMPONENT(MainMenu) {
    type.Field("ExitDialog", &MainMenu::ExitDialog)
        .Field("ButtonsAnimator", &MainMenu::ButtonsAnimator)
        .Field("TitleAnimator", &MainMenu::TitleAnimator)
        .Field("Loading", &MainMenu::Loading)
        .Field("filling", &MainMenu::filling)
        .Field("coins", &MainMenu::coins)
        .Field("developerPageUrl", &MainMenu::developerPageUrl)
        .Field("storePageUrl", &MainMenu::storePageUrl)
        .Field("privacyPolicyUrl", &MainMenu::privacyPolicyUrl);
    type.Operation("PlayBtn", &MainMenu::PlayBtn)
        .Operation("OnShowLeaderBoard", &MainMenu::OnShowLeaderBoard)
        .Operation("Exit", &MainMenu::Exit)
        .Operation("MoreFunBtn", &MainMenu::MoreFunBtn)
        .Operation("OnClickRateUs", &MainMenu::OnClickRateUs)
        .Operation("PrivacyBtnUp", &MainMenu::PrivacyBtnUp)
        .Operation("LoadingScene", &MainMenu::LoadingScene)
        .Operation("interAdClosed", &MainMenu::interAdClosed)
        .Operation("UpdateCoins", &MainMenu::UpdateCoins);
    // Gives the registry the same lookup that C++ callers use.
    type.Instance([] { return MainMenu::Instance(); });
}
