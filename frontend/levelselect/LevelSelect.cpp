/*
 * Runs the level grid: it shows the levels of the chosen mode, locks those beyond the saved
 * progress and loads character selection for the level picked. Preferences holds one counter per
 * mode with progress, and LevelStatus turns it into locks, the mark and CurrentLevel, so it has to
 * run again after a change of mode or counter. In Survival it also puts a skip button on the first
 * locked level; the rewarded ad behind it raises the counter through UnlockNext, which redraws the
 * grid. Levels count from 1 and buttons from 0, hence the shifts by one.
 */
#include "frontend/levelselect/LevelSelect.h"

#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "frontend/boot/LoadingBar.h"
#include "frontend/boot/SceneMap.h"
#include "frontend/glue/RewardedChain.h"
#include "monetization/Vardenix.h"

namespace {

using GameModes = GameManager::GameModes;

// Tolerates an empty slot in the grid and a button without that child.
void SetChildActive(engine::Image* image, int child, bool active) {
    if (!image) return;
    if (engine::Transform* t = image->transform().GetChild(child)) t->gameObject().SetActive(active);
}

// Gives the shared content area the size and place of a template, so one grid serves both the long
// and the short list.
void CopyLayout(const engine::RectTransform* from, engine::RectTransform* to) {
    if (!from || !to) return;
    to->localPosition(from->localPosition());
    to->sizeDelta = from->sizeDelta;
    to->anchoredPosition = from->anchoredPosition;
}

}  // namespace

// ---------------------------------------------------------------- opening

void LevelSelect::OnEnable() {
    // Starts each opening from the same scroll position.
    if (_scrollBar) _scrollBar->value(0);
}

void LevelSelect::Start() {
    auto& gm = GameManager::Instance();
    gm.gameMode = GameModes::Survival;
    if (!ModeButtons.empty()) ScaleModeButton(ModeButtons.front());
    // A starting value only: LevelStatus at the end of this method replaces it with the stored
    // Survival level.
    gm.CurrentLevel = 1;
    if (!LevelButtons.empty() && LevelButtons.front())
        ClickOnLevelButton(&LevelButtons.front()->gameObject());
    auto& prefs = Preferences::Instance();
    prefs.Mode2(1);
    engine::Log::Debug("level2: " + std::to_string(prefs.Level2()));
    currentLevel = 1;
    if (FillBar) FillBar->fillAmount(0);
    // Last, because it depends on the mode set above and its mark replaces the one from the click.
    LevelStatus();
}

void LevelSelect::Update() {
    engine::Device& device = engine().device();
    // Repeated every frame, which undoes a cursor lock set elsewhere.
    device.cursorVisible(true);
    device.cursorLock(engine::CursorLockMode::None);
    if (engine().application().platform() == engine::RuntimePlatform::Android &&
        engine().input().GetKey("Escape"))
        engine().scenes().LoadScene(scene_map::kMainMenu);
}

// ---------------------------------------------------------------- modes and levels

void LevelSelect::ModeSelected(int32_t mode) {
    // Checked before the cast, so a wrong number from a button cannot become a mode that the
    // switches below do not know.
    if (mode < 0 || mode > static_cast<int32_t>(GameModes::CityMode)) {
        engine::Log::Warning("ModeSelected: no game mode " + std::to_string(mode));
        return;
    }
    // Records the mode and nothing more; the grid still shows the old one until ShowLevels runs.
    GameManager::Instance().gameMode = static_cast<GameModes>(mode);
}

void LevelSelect::ScaleModeButton(engine::GameObject* presentObject) {
    // Clears the outline on every tab before setting one, so at most one is outlined; a null
    // argument leaves none.
    for (engine::GameObject* tab : ModeButtons)
        if (auto* outline = tab ? tab->GetComponent<engine::Outline>() : nullptr) outline->enabled(false);
    if (auto* outline = presentObject ? presentObject->GetComponent<engine::Outline>() : nullptr)
        outline->enabled(true);
}

void LevelSelect::ShowLevels() {
    // LevelStatus only switches buttons on. Without hiding them all first, going from Survival to
    // a ten-level mode would leave the extra levels on screen.
    for (engine::Image* button : LevelButtons)
        if (button) button->gameObject().SetActive(false);
    LevelStatus();
}

void LevelSelect::ClickOnLevelButton(engine::GameObject* presentObject) {
    for (engine::Image* button : LevelButtons) {
        // Moves the mark only; the level to be played is chosen in ButtonPressed.
        SetChildActive(button, 1, false);
        SetChildActive(button, 0, false);
    }
    if (!presentObject) return;
    for (int child : {0, 1})
        if (engine::Transform* t = presentObject->transform().GetChild(child))
            t->gameObject().SetActive(true);
}

int32_t LevelSelect::LevelCount() const {
    // Survival uses the whole grid, the other modes at most kTenLevels of it. With 30 buttons that
    // is 30 levels against 10, and with 8 buttons it is 8 in both cases.
    if (GameManager::Instance().gameMode == GameModes::Survival)
        return static_cast<int32_t>(LevelButtons.size());
    return std::min<int32_t>(kTenLevels, static_cast<int32_t>(LevelButtons.size()));
}

void LevelSelect::ButtonPressed(int32_t i) {
    auto& gm = GameManager::Instance();
    const auto& prefs = Preferences::Instance();
    // i counts from 1, so 0 and numbers past the mode's last level are refused before progress is
    // looked at.
    bool open = i >= 1 && i <= LevelCount();
    switch (gm.gameMode) {
        case GameModes::Survival:
            // The counter is the highest open level: at 4, pressing 4 is accepted and pressing 5
            // is not.
            open = open && prefs.Level() >= i;
            break;
        case GameModes::Team:
            open = open && prefs.Level2() >= i;
            break;
        case GameModes::Sniper:
            open = open && prefs.Level3() >= i;
            break;
        case GameModes::CityMode:
            break;  // records no progress, so any shown level may be replayed
    }
    // A refused press keeps the earlier choice, so PlayLevel still has a valid level to start.
    if (open) gm.CurrentLevel = i;
    engine::Log::Debug("level pressed: " + std::to_string(gm.CurrentLevel));
}

void LevelSelect::LeftBtnUp() {
    // Steps this screen's own currentLevel, stopping at 1 and at kTenLevels. It is separate from
    // the game manager's CurrentLevel, which is the one PlayLevel uses.
    if (currentLevel != 1) --currentLevel;
}

void LevelSelect::RightBtnUp() {
    if (currentLevel != kTenLevels) ++currentLevel;
}

// ---------------------------------------------------------------- level status

engine::Button* LevelSelect::ButtonOf(size_t index) const {
    // The image may be a child of the button, so the search goes up through its parents. An index
    // outside the grid or an empty slot gives null.
    engine::Image* image = index < LevelButtons.size() ? LevelButtons[index] : nullptr;
    return image ? image->GetComponentInParent<engine::Button>() : nullptr;
}

void LevelSelect::MarkOnly(int32_t index) {
    // Clears the whole grid first, so one button at most carries the mark.
    for (engine::Image* button : LevelButtons) {
        SetChildActive(button, 0, false);
        SetChildActive(button, 1, false);
    }
    // A stored counter outside the grid marks nothing rather than reading past it.
    if (index < 0 || index >= static_cast<int32_t>(LevelButtons.size())) return;
    SetChildActive(LevelButtons[static_cast<size_t>(index)], 0, true);
    SetChildActive(LevelButtons[static_cast<size_t>(index)], 1, true);
}

void LevelSelect::ShowButton(size_t index) {
    // No range check here: callers must pass an index inside LevelButtons.
    engine::Image* button = LevelButtons[index];
    if (!button) return;
    button->gameObject().SetActive(true);
    SetChildActive(button, 1, false);
}

void LevelSelect::SpawnSkipButton(size_t index) {
    // Without a template for it, levels simply cannot be skipped from the grid.
    if (!UnlockNextLevel) return;
    engine::Button* button = ButtonOf(index);
    // Hung on the button itself where there is one, otherwise on the level's image.
    engine::GameObject* parent = button ? &button->gameObject() : &LevelButtons[index]->gameObject();
    engine::GameObject* skip = engine().Instantiate(*UnlockNextLevel, parent);
    // Remembered so that the next LevelStatus can remove it; otherwise each redraw would leave
    // another skip button behind.
    spawnedObject = skip;
    if (auto* click = skip ? skip->GetComponent<engine::Button>() : nullptr)
        click->onClick.AddListener(Guard(this, [](LevelSelect& s) { s.rewardVideotoSkiplevel(); }));
}

void LevelSelect::LevelStatus() {
    // Comes before the mode is looked at, since the ten-level modes must lose Survival's skip
    // button too.
    if (engine::GameObject* old = spawnedObject.get()) {
        old->SetActive(false);  // no second tap on it before it goes at the end of the frame
        engine().Destroy(old);
        spawnedObject.reset();
    }
    auto& gm = GameManager::Instance();
    const auto& prefs = Preferences::Instance();
    if (gm.gameMode == GameModes::Survival) {
        CopyLayout(contenSurvival, contentAll);
        for (size_t i = 0; i < LevelButtons.size(); ++i) ShowButton(i);
        const int32_t level = prefs.Level();
        for (size_t i = 0; i < LevelButtons.size(); ++i) {
            const auto n = static_cast<int32_t>(i);
            // With a stored level of 3, indexes 0 to 2 are open and index 3 is the first locked
            // one. With Locked off, everything is open and no skip button appears.
            const bool locked = n >= level && Locked;
            if (engine::Button* button = ButtonOf(i)) button->interactable = !locked;
            // Only the first locked level can be skipped, so levels open in order.
            if (locked && n == level) SpawnSkipButton(i);
        }
        MarkOnly(level - 1);
        // The newest open level is preselected, so PlayLevel works without a press on the grid.
        gm.CurrentLevel = level;
        return;
    }
    CopyLayout(TEnlevelsContent, contentAll);
    const auto shown = static_cast<size_t>(LevelCount());
    for (size_t i = 0; i < shown; ++i) ShowButton(i);
    // CityMode has no counter, so there is nothing to lock or mark and CurrentLevel stays as it
    // was.
    if (gm.gameMode != GameModes::Team && gm.gameMode != GameModes::Sniper) return;
    const int32_t counter = gm.gameMode == GameModes::Team ? prefs.Level2() : prefs.Level3();
    for (size_t i = 0; i < shown; ++i) {
        // The same rule as in Survival, with the mode's own counter: at 5, indexes 0 to 4 are
        // open.
        const bool locked = static_cast<int32_t>(i) >= counter && Locked;
        if (gm.gameMode == GameModes::Team) engine::Log::Debug(locked ? "here" : "in else");
        if (engine::Button* button = ButtonOf(i)) button->interactable = !locked;
    }
    MarkOnly(counter - 1);
    gm.CurrentLevel = counter;
}

// ---------------------------------------------------------------- skipping a level

void LevelSelect::rewardVideotoSkiplevel() {
    // A second tap while the first is being served would ask again over the ad on screen.
    if (videoRequested_) return;
    // Set before the ad is asked for, and cleared by both outcomes, so a failed ad can be tried
    // again.
    videoRequested_ = true;
    ShowRewardedWithFallback(Vardenix::Placeholders::SkipLevel, "skiplevel",
                             Guard(this,
                                   [](LevelSelect& s) {
                                       s.videoRequested_ = false;
                                       s.RewardedInterstatialComplete();
                                   }),
                             Guard(this, [](LevelSelect& s) { s.videoRequested_ = false; }));
}

void LevelSelect::UnlockNext(bool survivalOnly) {
    auto& prefs = Preferences::Instance();
    // Decides whose counter is paid: Survival when the caller insists on it, otherwise the mode
    // chosen now.
    const GameModes mode = survivalOnly ? GameModes::Survival : GameManager::Instance().gameMode;
    const auto buttons = static_cast<int32_t>(LevelButtons.size());
    // The last level of a mode is its last button: a counter never opens a level that is not there.
    switch (mode) {
        case GameModes::Survival:
            // With 20 buttons a counter of 19 goes to 20 and then stays there.
            if (prefs.Level() < buttons) prefs.Level(prefs.Level() + 1);
            break;
        case GameModes::Team:
            // Capped by the shorter of kTenLevels and the grid, the same limit LevelCount sets for
            // this mode.
            if (prefs.Level2() < std::min(kTenLevels, buttons)) prefs.Level2(prefs.Level2() + 1);
            break;
        case GameModes::Sniper:
            if (prefs.Level3() < std::min(kTenLevels, buttons)) prefs.Level3(prefs.Level3() + 1);
            break;
        case GameModes::CityMode:
            break;
    }
    // Redraws at once, which opens the level just paid for and, in Survival, moves the skip button
    // to the next one.
    LevelStatus();
}

void LevelSelect::RewardedInterstatialComplete() {
    // Pays this video only: it leaves no pending reward behind for RewardedVideoSkip to pay again.
    UnlockNext(false);
}

void LevelSelect::RewardedVideoComplete() {
    // First half of a two-step reward: nothing is unlocked until RewardedVideoSkip collects it.
    isrewardedvideoComplete = true;
}

void LevelSelect::RewardedVideoSkip() {
    // Does nothing unless a finished video is waiting. The flag is cleared before paying, so one
    // video opens one level, and that level is in Survival whatever the mode.
    if (!isrewardedvideoComplete) return;
    isrewardedvideoComplete = false;
    UnlockNext(true);
}

// ---------------------------------------------------------------- leaving

void LevelSelect::PlayLevel() {
    // The pending load doubles as the guard: a second press would start another load and another
    // ad.
    if (async) return;  // already on the way to character selection
    auto& gm = GameManager::Instance();
    engine::Log::Debug("level select: " + std::to_string(gm.CurrentLevel));
    gm.SessionStatus = 1;
    if (Vardenix* v = Vardenix::Instance())
        v->ShowInterestitial(Vardenix::Placeholders::Selection, "PlayLevel");
    // The load runs in the background, so the loading screen below can be shown and its bar can
    // follow the progress.
    async = engine().scenes().LoadSceneAsync(scene_map::kCharacterSelection);
    if (Load_Screen) Load_Screen->SetActive(true);
    // Needs the handle from the line above, so the load has to be started first.
    StartCoroutine(FollowSceneLoad(FillBar, async));
}

void LevelSelect::BackBtn() {
    // Goes to the scene one place earlier in the build order, so reordering the scenes changes
    // where this leads.
    engine().scenes().LoadScene(engine().scenes().GetActiveScene().buildIndex - 1);
    HideBigBanner();
}

void LevelSelect::GameQuit() {
    engine().application().Quit();
}

void LevelSelect::HideBigBanner() {
    if (Vardenix* v = Vardenix::Instance()) v->hideBigBanner(0);
}

void LevelSelect::interAdClosed() {
    Vardenix::log("", "InterAdf has been Cloased..........");
}

// ---------------------------------------------------------------- thumbnails

void LevelImageSet::Awake() {
    // Keeps the sprite the image starts with; without an Image on the object the field keeps its
    // present value.
    if (auto* image = GetComponent<engine::Image>()) LevelImage = image->sprite;
}

// ---------------------------------------------------------------- registry

IRONVALE_COMPONENT(LevelSelect) {
    // Scene data looks fields up by these strings, so their spelling has to stay even if a member
    // is renamed.
    type.Field("Load_Screen", &LevelSelect::Load_Screen)
        .Field("Locked", &LevelSelect::Locked)
        .Field("LevelButtons", &LevelSelect::LevelButtons)
        .Field("ModeButtons", &LevelSelect::ModeButtons)
        .Field("FillBar", &LevelSelect::FillBar)
        .Field("_scrollBar", &LevelSelect::_scrollBar)
        .Field("contenSurvival", &LevelSelect::contenSurvival)
        .Field("contentAll", &LevelSelect::contentAll)
        .Field("TEnlevelsContent", &LevelSelect::TEnlevelsContent)
        .Field("UnlockNextLevel", &LevelSelect::UnlockNextLevel);
    // These can be called by name, so a method that looks uncalled in the code may still be in use
    // from a button.
    type.Operation("ModeSelected", &LevelSelect::ModeSelected)
        .Operation("ScaleModeButton", &LevelSelect::ScaleModeButton)
        .Operation("ShowLevels", &LevelSelect::ShowLevels)
        .Operation("ClickOnLevelButton", &LevelSelect::ClickOnLevelButton)
        .Operation("ButtonPressed", &LevelSelect::ButtonPressed)
        .Operation("rewardVideotoSkiplevel", &LevelSelect::rewardVideotoSkiplevel)
        .Operation("PlayLevel", &LevelSelect::PlayLevel)
        .Operation("BackBtn", &LevelSelect::BackBtn)
        .Operation("GameQuit", &LevelSelect::GameQuit)
        .Operation("LeftBtnUp", &LevelSelect::LeftBtnUp)
        .Operation("RightBtnUp", &LevelSelect::RightBtnUp)
        .Operation("HideBigBanner", &LevelSelect::HideBigBanner)
        .Operation("LevelBackButton", &LevelSelect::LevelBackButton)
        .Operation("interAdClosed", &LevelSelect::interAdClosed)
        .Operation("RewardedVideoComplete", &LevelSelect::RewardedVideoComplete)
        .Operation("RewardedInterstatialComplete", &LevelSelect::RewardedInterstatialComplete)
        .Operation("RewardedVideoSkip", &LevelSelect::RewardedVideoSkip)
        .Operation("RewardedInterstatiaSkip", &LevelSelect::RewardedInterstatiaSkip);
}

IRONVALE_COMPONENT(LevelImageSet) {
    type.Field("LevelImage", &LevelImageSet::LevelImage);
}
