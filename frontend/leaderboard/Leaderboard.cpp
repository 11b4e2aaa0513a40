/*
 * Builds a list of made-up rivals with the player among them, raises the player's stored score and
 * moves the player's row up to its new place. LoadList fills entries once, best rank first;
 * UpgradeScore then saves the new place, and two coroutines work towards it: Climb swaps rows one
 * at a time, while AdjustScrollBar and StartMoving move the scrollbar. The store holds the goal
 * and entries the order now on screen, so the place has to be saved before a climb starts. When
 * completeLevel is set, StartMoving finishes with LevelComplete, which closes the panel and shows
 * the level's result.
 */
#include "frontend/leaderboard/Leaderboard.h"

#include <algorithm>
#include <climits>

#include "core/GameManager.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/names/person_names.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "frontend/cutscenes/SoundManager.h"
#include "frontend/glue/RewardedChain.h"
#include "frontend/leaderboard/TabData.h"
#include "gameplay/level/LevelManager.h"
#include "monetization/Vardenix.h"

namespace {

engine::SingleInstance<Leaderboard> gInstance;
// The bool exists so that the lambda runs during static initialisation; the callback it registers
// puts both statics back to their starting values.
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] {
        gInstance.Reset();
        Leaderboard::isFirstTime = true;
    });
    return true;
}();

// RowScreenY works in units of this height and scales the result to the real screen.
constexpr float kCanvasHeight = 1080;
// The bar runs from 0 to 1, so a full glide takes 100 steps of this size.
constexpr float kScrollStep = 0.01f;
// Moved once per frame while following the player's row: a full bar would take 2000 frames.
constexpr float kFollowStep = 0.0005f;
// Bounds the redraws in GenerateRandomName, so a generator that repeats itself cannot hang the
// load.
constexpr int kNameTries = 16;

void SetText(engine::Text* t, const std::string& s) {
    if (t) t->text = s;
}

void SetShown(engine::Text* t, bool on) {
    if (t) t->gameObject().SetActive(on);
}

void SetSprite(engine::Image* image, const std::shared_ptr<engine::Sprite>& sprite) {
    if (!image) return;
    // An empty sprite is assigned too; NativeSize then leaves the image's size alone.
    image->sprite = sprite;
}

void NativeSize(engine::Image* image) {
    if (image && image->sprite) image->SetNativeSize();
}

void OtherControllerVolume(float volume) {
    if (SoundManager* s = SoundManager::instance(); s && s->otherController)
        s->otherController->volume(volume);
}

}  // namespace

// Static, so it outlasts a board object: it stays true until the first scroll has restored or
// settled the bar.
bool Leaderboard::isFirstTime = true;

Leaderboard* Leaderboard::instance() {
    return gInstance.recorded();
}

void Leaderboard::Awake() {
    // The board lives for the whole run; a copy that comes later goes, so the rows stay the same.
    if (Leaderboard* kept = gInstance.recorded(); kept && kept != this) {
        // Start checks this flag, so a rejected copy neither loads rows nor marks itself to
        // survive scene loads.
        duplicate_ = true;
        engine::Log::Warning("Leaderboard: a board already exists; this copy destroys itself");
        gameObject().SetActive(false);
        engine().Destroy(&gameObject());
        return;
    }
    gInstance.Record(this);
}

void Leaderboard::Start() {
    if (duplicate_) return;
    engine::Log::Debug("Leaderboard: screen height " + std::to_string(engine().device().screenHeight()));
    engine().DontDestroyOnLoad(&gameObject());
    // The name and the generator must both be ready before LoadList, which uses them for the
    // player's row and the rivals.
    playerName_ = engine().store().GetString(kNameKey, kDefaultName);
    // A copy of the run's generator: the rivals follow the seed, and what the game draws later is
    // the same with or without a board.
    rivals_ = engine().random();
    LoadList();
}

void Leaderboard::OnDestroy() {
    gInstance.Forget(this);
}

// ---------------------------------------------------------------- the rows

void Leaderboard::LoadList() {
    // Works down from initialScore, giving each row a band of scores from lo to hi, so the list
    // comes out sorted without a sort. With initialScore 1000 and 11 rows the step is 100: the
    // first band is 900 to 1000, the next 800 to 900.
    const int n = maxParticipents;
    if (n <= 0) return;
    if (!leaderBoardEntryPrefab) {
        engine::Log::Warning("Leaderboard: no row template; the board stays empty");
        return;
    }
    // At least 1: with a score range smaller than the board the bands would all be empty.
    const int step = n > 1 ? std::max(1, initialScore / (n - 1)) : 1;
    const int score = engine().store().GetInt(kScoreKey, 0);
    int hi = initialScore;
    for (int i = 0; i < n; ++i) {
        engine::GameObject* go =
            engine().Instantiate(*leaderBoardEntryPrefab,
                                 leaderboardEntryParent ? &leaderboardEntryParent->gameObject() : nullptr);
        TabData* row = go->GetComponent<TabData>();
        if (!row) {
            engine::Log::Warning("Leaderboard: the row template has no TabData; the board stays empty");
            // This row was never added to entries, so nothing else would clean it up.
            engine().Destroy(go);
            break;
        }
        // The rank text is filled in on medal rows too, but stays hidden there.
        SetText(row->position, std::to_string(i + 1));
        SetShown(row->position, false);
        switch (i) {
            case 0:
                SetSprite(row->posImage, pos1);
                SetSprite(row->bar(), bar1);
                break;
            case 1:
                SetSprite(row->posImage, pos2);
                SetSprite(row->bar(), bar2);
                break;
            case 2:
                SetSprite(row->posImage, pos3);
                SetSprite(row->bar(), bar3);
                break;
            default:
                SetSprite(row->posImage, defaultPos);
                SetShown(row->position, true);
                break;
        }
        NativeSize(row->posImage);
        // Scores never go below 0, so that a score of 0 always ends up last.
        const int lo = std::max(0, hi - step);
        // The last row takes the player when no band above did.
        if (!isPlayerSet && (score > lo || i == n - 1)) {
            // With the bands above, a score of 850 fails the first row (lo 900) and passes the
            // second (lo 800), so the player gets index 1. The next band then runs from 750 to
            // 850.
            PlacePlayer(*row, i, score);
            // The band below starts under the player's score, so no rival below ranks higher.
            hi = std::min(hi, score);
        } else {
            // Taken from the board's own generator, as the names are, so the order of these draws
            // decides who the rivals are for a given seed.
            row->currentScore = rivals_.Range(lo, hi);
            SetText(row->playerName, GenerateRandomName());
            SetText(row->score, std::to_string(row->currentScore));
            hi = lo;
        }
        entries.push_back(row);
    }
    // Places the rows at once, without waiting for the panel to open.
    Layout();
}

void Leaderboard::PlacePlayer(TabData& row, int index, int score) {
    // Set first of all, since LoadList tests it to keep a second row from being given to the
    // player.
    isPlayerSet = true;
    playerRow_ = &row;
    SetText(row.playerName, playerName_);
    SetText(row.score, std::to_string(score));
    row.currentScore = score;
    if (endPosition && row.score) {
        // The coins fly to endPosition. Hanging it on the score text at zero offset makes the
        // target travel with the row when it climbs.
        endPosition->SetParent(&row.score->transform(), false);
        endPosition->localPosition({0, 0, 0});
    }
    SetSprite(row.bar(), greenBar);
    // Saves the place just built, so that the stored goal and the actual order agree and no climb
    // is due yet.
    engine().store().SetInt(kPositionKey, index);
    engine().store().Save();
}

// Compares with the previous name only, so neighbouring rivals differ while a name may come back
// further down. After 16 equal draws the repeat is accepted.
std::string Leaderboard::GenerateRandomName() {
    std::string name;
    for (int tries = 0; tries < kNameTries; ++tries) {
        name = engine::names::RandomFirstAndLastName(rivals_);
        if (name != lastName) break;
    }
    lastName = name;
    return name;
}

int Leaderboard::PlayerIndex() const {
    // Searches by pointer, so the answer follows the row through a climb. Without a player row it
    // gives -1, which callers must check before indexing.
    const auto it = std::find(entries.begin(), entries.end(), playerRow_);
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

int Leaderboard::StoredPosition() const {
    // A missing key counts as the last row, and a place saved for a longer list is pulled in: with
    // 10 rows a stored 12 becomes 9. An empty list gives 0.
    const int last = std::max(0, static_cast<int>(entries.size()) - 1);
    return std::clamp(engine().store().GetInt(kPositionKey, last), 0, last);
}

int Leaderboard::RewardedAmountToAdd() const {
    // A multiplier outside 2 to 5 pays 0, which UpgradeScore takes as no change to the score.
    return scoreMultiplier >= 2 && scoreMultiplier <= 5 ? scoreMultiplier * kBaseAmount : 0;
}

// ---------------------------------------------------------------- score and climb

void Leaderboard::UpgradeScore(int score) {
    auto& store = engine().store();
    const int old = store.GetInt(kScoreKey, 0);
    // Negative amounts count as 0 and the sum stops at INT_MAX. The test subtracts instead of
    // adding, so it cannot overflow itself: 10 below the limit, a gain of 50 ends exactly on it.
    const int p = score > 0 && old > INT_MAX - score ? INT_MAX : old + std::max(0, score);
    store.SetInt(kScoreKey, p);
    store.Save();
    // The score is already saved here, so points earned without a built board still count.
    if (!playerRow_) return;
    SetText(playerRow_->score, std::to_string(p));
    playerRow_->currentScore = p;
    // Where the row is now: during a climb that is above where it started.
    const int current = PlayerIndex();
    // Finds the highest row whose score the player now equals or beats, so a tie ranks the player
    // above the rival. With 900, 700 and 650 above and a new score of 700, j stops at 1.
    int j = 0;
    while (j < current && entries[static_cast<size_t>(j)]->currentScore > p) ++j;
    engine::Log::Debug("Leaderboard: score " + std::to_string(p) + ", place " + std::to_string(current + 1) +
                       (j < current ? " -> " + std::to_string(j + 1) : ""));
    // The place is unchanged: the texts are up to date and nothing has to move.
    if (j >= current) return;
    // Saved before the coroutines start, because Climb and AdjustScrollBar both read their goal
    // from the store.
    store.SetInt(kPositionKey, j);
    store.Save();
    isScoreUpgrade = true;
    // A climb under way goes on to the new place; two never move the rows at once.
    if (!climbing_) {
        // Climb counts down from here; while one is running, the value belongs to it and must not
        // be reset.
        playerOldPosition = current;
        StartCoroutine(Climb());
    }
    // Started even when a climb is under way, so the scrollbar is aimed at the latest place.
    StartCoroutine(AdjustScrollBar());
}

engine::Routine Leaderboard::Climb() {
    // UpgradeScore tests this to avoid a second climb, and StartMoving waits on it before the
    // hand-over.
    climbing_ = true;
    // The goal is read again for each step. A climb from 6 to 4 whose goal drops to 2 on the way
    // simply goes on for two more steps.
    while (playerRow_ && playerOldPosition > StoredPosition())
        co_await UpgradePosition(*playerRow_, playerOldPosition - 1);
    climbing_ = false;
    if (playerRow_) playerRow_->transform().localScale({1, 1, 1});
    // Ends the quiet that CoinAddition began when the burst started.
    OtherControllerVolume(0.6f);
}

engine::Routine Leaderboard::UpgradePosition(TabData& tab, int pos) {
    // The row grows for the length of the climb; Climb sets it back to normal size after the last
    // step.
    tab.transform().localScale({1.1f, 1.1f, 1.1f});
    co_await engine::WaitForSeconds(0.15f);
    // Looked up after the wait, and it must be the direct neighbour above: the caller passes
    // playerOldPosition - 1, so pos is never below 0 here.
    TabData* displaced = entries[static_cast<size_t>(pos)];
    tab.transform().SetSiblingIndex(pos);
    if (pop) pop->Play();
    // Index and rank differ by one. Moving from index 6 to 5, the player's row now reads 6 and the
    // rival it passed reads 7.
    SetText(tab.position, std::to_string(pos + 1));
    SetText(displaced->position, std::to_string(pos + 2));
    // Hidden for the medal places; the default case shows it again.
    SetShown(tab.position, false);
    // The player takes the look of the place reached, and the rival passed takes the look of the
    // place below.
    switch (pos) {
        case 0:
            SetSprite(tab.posImage, pos1);
            SetSprite(tab.bar(), bar1);
            SetSprite(displaced->posImage, pos2);
            SetSprite(displaced->bar(), bar2);
            break;
        case 1:
            SetSprite(tab.posImage, pos2);
            SetSprite(tab.bar(), bar2);
            SetSprite(displaced->posImage, pos3);
            SetSprite(displaced->bar(), bar3);
            break;
        case 2:
            SetSprite(tab.posImage, pos3);
            SetSprite(tab.bar(), bar3);
            // The rival drops from third to fourth, so it loses its medal and bar and its rank
            // number has to appear.
            SetSprite(displaced->posImage, defaultPos);
            SetSprite(displaced->bar(), defaultBar);
            SetShown(displaced->position, true);
            break;
        default:
            // Below the medals both rows already share the plain look, so the rival needs no new
            // sprites and the player keeps the present bar.
            SetSprite(tab.posImage, defaultPos);
            SetShown(tab.position, true);
            break;
    }
    NativeSize(tab.posImage);
    NativeSize(displaced->posImage);
    // Erase before insert: the row is in the list once, and pos lies above the gap, so removing
    // the old entry does not shift it.
    entries.erase(entries.begin() + playerOldPosition);
    entries.insert(entries.begin() + pos, &tab);
    // This is what moves Climb's loop forward; it must match where the row was just inserted.
    playerOldPosition = pos;
    Layout();
    engine::Log::Debug("Leaderboard: climbed to place " + std::to_string(pos + 1));
}

// ---------------------------------------------------------------- scrolling

float Leaderboard::Scroll() const {
    // 1 is the top of the list and 0 its end. Without a scrollbar the list counts as resting at
    // the top.
    return scrolBar ? scrolBar->value() : 1.0f;
}

void Leaderboard::Scroll(float value) {
    if (scrolBar) scrolBar->value(value);
}

void Leaderboard::SaveSliderPos() {
    engine().store().SetFloat(kSliderKey, Scroll());
    engine().store().Save();
}

float Leaderboard::RowScreenY(int index) const {
    const float scale = static_cast<float>(engine().device().screenHeight()) / kCanvasHeight;
    // How far the list can travel: 20 rows of 100 in a view of 800 leave 1200, and a list that
    // fits leaves 0.
    const float range = std::max(0.0f, static_cast<float>(entries.size()) * rowSpacing - viewHeight);
    const float offset = (1 - Scroll()) * range;
    // The middle of the row, with y growing upwards. With viewTop 800, spacing 100 and the bar at
    // 1, index 2 lies at 800 - 250 = 550, which on a screen 720 high becomes about 367. Layout
    // places rows by the same sums, so change both together.
    return (viewTop - (static_cast<float>(index) + 0.5f) * rowSpacing + offset) * scale;
}

int Leaderboard::ReferenceLine(int screenHeight) {
    // The screen height at which the player's row should settle: 700 on a screen of 1080, since
    // 320 / 2 + 540 = 700. A height of 720 has its own value, where the formula would give 520.
    return screenHeight == 720 ? 460 : (screenHeight - 760) / 2 + 540;
}

engine::Routine Leaderboard::AdjustScrollBar() {
    // The newest call owns the scrollbar. Older runs compare their number after each wait and
    // leave, so two of them do not pull the bar in different directions.
    const int run = ++adjustRun_;
    const bool afterLevel = GameManager::Instance().isGamePlay;

    // After a level the panel offers the coins, the multiplier and the way on; from the menu it
    // offers the cross and the reward video.
    if (afterLevel) {
        engine::SetActive(coinBox, true);
        engine::SetActive(rewardedMultiplier, true);
        engine::SetActive(completeButton, true);
        engine::SetActive(crossButton, false);
        engine::SetActive(getRewardBtn, false);
    } else {
        engine::SetActive(crossButton, true);
        engine::SetActive(getRewardBtn, true);
        engine::SetActive(coinBox, false);
        engine::SetActive(rewardedMultiplier, false);
        engine::SetActive(completeButton, false);
        engine::SetActive(upgradeWithAd, false);
    }
    if (entries.empty()) co_return;
    // The stored place is read on each pass, because a score landing during a wait can change
    // which case applies.
    for (;;) {
        const bool lastRow = StoredPosition() >= static_cast<int>(entries.size()) - 1;
        if (!lastRow) {
            // Index 5 and below, the sixth place onwards, needs the bar to follow the row. The
            // first five places are shown by going to the top.
            if (StoredPosition() > 4) {
                co_await StartMoving(run);
                co_return;
            }
            if (Scroll() >= 1) break;
            Scroll(Scroll() + kScrollStep);
            co_await engine::WaitForSeconds(0.01f);
            if (Replaced(run)) co_return;
            // After a level the bar jumps to its end following one small step; from the menu the
            // glide runs its whole length.
            if (afterLevel) {
                Scroll(1);
                SaveSliderPos();
                isFirstTime = false;
                break;
            }
        } else {
            // Set when the menu's reward has landed. It is cleared before moving on, so the bar
            // follows the row once for that reward.
            if (isMainMenu) {
                if (isFirstTime) {
                    // StartMoving restores the saved position on a first run, so saving 0 makes it
                    // begin at the end of the list, where the player is.
                    engine().store().SetFloat(kSliderKey, 0);
                    engine().store().Save();
                }
                isMainMenu = false;
                co_await StartMoving(run);
                co_return;
            }
            if (Scroll() <= 0) break;
            Scroll(std::max(0.0f, Scroll() - kScrollStep));
            co_await engine::WaitForSeconds(0.001f);
            if (Replaced(run)) co_return;
            if (afterLevel) {
                Scroll(0);
                SaveSliderPos();
                isFirstTime = false;
                break;
            }
            isFirstTime = false;
        }
    }
    SaveSliderPos();
    isScoreUpgrade = false;
}

engine::Routine Leaderboard::StartMoving(int run) {
    const float line = static_cast<float>(ReferenceLine(engine().device().screenHeight()));
    // The first run only puts the bar back where it was saved, with no motion, and can hand over
    // straight away.
    if (isFirstTime) {
        isFirstTime = false;
        Scroll(engine().store().GetFloat(kSliderKey, 0));
        if (completeLevel) {
            completeLevel = false;
            LevelComplete(false);
        }
        co_return;
    }
    // Each ends at the end of the bar too: a row that the list cannot bring to the line would
    // otherwise keep it scrolling for good, and the hand-over would never come.
    if (PlayerIndex() >= 0 && RowScreenY(PlayerIndex()) > line) {
        // Raising the bar's value moves the rows down the screen. It stops once the row above the
        // player's has come down to the line. The index is fetched every frame, since a climb may
        // be changing it.
        while (PlayerIndex() > 0 && RowScreenY(PlayerIndex() - 1) > line && Scroll() < 1) {
            Scroll(std::min(1.0f, Scroll() + kFollowStep));
            co_await engine::NextFrame();
            if (Replaced(run)) co_return;
        }
    } else {
        // The opposite case: the row is under the line, so the bar goes down and the rows rise
        // until the player's reaches it.
        while (PlayerIndex() >= 0 && RowScreenY(PlayerIndex()) < line && Scroll() > 0) {
            Scroll(std::max(0.0f, Scroll() - kFollowStep));
            co_await engine::NextFrame();
            if (Replaced(run)) co_return;
        }
    }
    SaveSliderPos();
    isScoreUpgrade = false;
    // The climb is seen to its end before the board goes.
    while (completeLevel && climbing_) {
        co_await engine::NextFrame();
        if (Replaced(run)) co_return;
    }
    if (completeLevel) {
        // Cleared before the call, so the request is used up whatever LevelComplete finds.
        completeLevel = false;
        LevelComplete(false);
    }
}

// Rows stacked from the top of the list, and the list moved by the scrollbar, for whatever draws them.
void Leaderboard::Layout() {
    // Row i hangs i spacings below the top edge of the list: with a spacing of 100, index 3 sits
    // at -300.
    for (size_t i = 0; i < entries.size(); ++i)
        if (auto* rect = entries[i]->GetComponent<engine::RectTransform>()) {
            rect->anchorMin = rect->anchorMax = {0.5f, 1};
            rect->pivot = {0.5f, 1};
            rect->anchoredPosition = {0, -static_cast<float>(i) * rowSpacing};
        }
    if (!leaderboardEntryParent) return;
    if (auto* content = leaderboardEntryParent->gameObject().GetComponent<engine::RectTransform>()) {
        const float range = std::max(0.0f, static_cast<float>(entries.size()) * rowSpacing - viewHeight);
        content->anchorMin = content->anchorMax = {0.5f, 0};
        content->pivot = {0.5f, 1};
        // At bar value 1 the list's top edge is at viewTop; at 0 it has been raised by the whole
        // range, which brings the last rows into view.
        content->anchoredPosition = {0, viewTop + (1 - Scroll()) * range};
    }
}

void Leaderboard::LateUpdate() {
    const bool open = leaderBoardPanel && leaderBoardPanel->activeInHierarchy();
    // Logs on the change from closed to open, not on each open frame.
    if (open && !panelWasOpen_)
        engine::Log::Debug(std::string("Leaderboard: opened ") +
                           (GameManager::Instance().isGamePlay ? "after a level" : "from the menu") +
                           ", place " + std::to_string(PlayerIndex() + 1) + " of " +
                           std::to_string(entries.size()));
    panelWasOpen_ = open;
    // Repeated every frame while open, because Scroll only changes the bar's value and this turns
    // it into positions.
    if (open) Layout();
}

// ---------------------------------------------------------------- hand-over and the panel's controls

void Leaderboard::LevelComplete(bool /*isSkip*/) {
    // Once per opening: "Continue" and a landed multiplier can both ask.
    const bool open = leaderBoardPanel && leaderBoardPanel->activeSelf();
    // The open state was read above, before this hides the panel; read afterwards it would be
    // false every time and the hand-over would never happen.
    engine::SetActive(leaderBoardPanel, false);
    completeLevel = false;
    if (!open) return;
    LevelManager* m = LevelManager::Instance();
    if (!m) return;
    engine::AudioSource* fx = m->SFX_Elements.FXAudioSource;
    // A lost level leaves here, so neither the complete panel nor the rating dialog follows a
    // defeat.
    if (GameManager::Instance().IsLost()) {
        engine::Log::Debug("Leaderboard: hand-over to the level-failed screen");
        if (fx) fx->PlayOneShot(m->SFX_Elements.LevelFailedSFX);
        engine::SetActive(m->Game_Elements.LevelFailed, true);
        return;
    }
    engine::Log::Debug("Leaderboard: hand-over to the level-complete panel");
    if (fx) fx->PlayOneShot(m->SFX_Elements.LevelCompleteSFX);
    // The end-of-level routine has recorded the win and sent its analytics: only the panel comes back.
    m->ShowCompletePanel();
    if (Vardenix* v = Vardenix::Instance()) v->ShowRateUsDialog(m->Current);
}

void Leaderboard::ClosePanel() {
    engine::SetActive(leaderBoardPanel, false);
}

void Leaderboard::WatchRewardedVideo() {
    if (videoRequested_) return;  // one request at a time
    videoRequested_ = true;
    ShowRewardedWithFallback(Vardenix::Placeholders::Reward, "LeaderBoard",
                             Guard(this,
                                   [](Leaderboard& b) {
                                       // Both outcomes clear the flag, otherwise one failed ad
                                       // would leave the button dead.
                                       b.videoRequested_ = false;
                                       b.isRewardedVideoComplete = true;
                                       b.StartCoroutine(b.MainMenuRewardLanded());
                                   }),
                             Guard(this,
                                   [](Leaderboard& b) {
                                       b.videoRequested_ = false;
                                       Vardenix::log("Leaderboard", kRewardFailed);
                                       // With no ad to be had, the offer is withdrawn;
                                       // AdjustScrollBar brings the button back when it next runs
                                       // from the menu.
                                       engine::SetActive(b.getRewardBtn, false);
                                   }),
                             "DailyReward");
}

engine::Routine Leaderboard::MainMenuRewardLanded() {
    // Real time, so the wait also ends while the game's time scale is 0.
    co_await engine::WaitForSecondsRealtime(0.3f);
    // Must be set before the box is shown: the last coin reads it on landing and then pays twice
    // the base amount.
    isMainMenu = true;
    engine::SetActive(coinBox, true);
    // Has to outlast the burst, or the panel closes under coins still flying. Ten coins at normal
    // speed need 9 x 0.2 + 0.4 = 2.2 seconds.
    co_await engine::WaitForSecondsRealtime(3.0f);
    ClosePanel();
}

IRONVALE_COMPONENT(Leaderboard) {
    // Scene data finds a field by its string, so a renamed member has to keep the string it has
    // here.
    type.Field("maxParticipents", &Leaderboard::maxParticipents)
        .Field("initialScore", &Leaderboard::initialScore)
        .Field("scrolBar", &Leaderboard::scrolBar)
        .Field("completeButton", &Leaderboard::completeButton)
        .Field("upgradeWithAd", &Leaderboard::upgradeWithAd)
        .Field("pop", &Leaderboard::pop)
        .Field("coinSound", &Leaderboard::coinSound)
        .Field("leaderBoardEntryPrefab", &Leaderboard::leaderBoardEntryPrefab)
        .Field("leaderboardEntryParent", &Leaderboard::leaderboardEntryParent)
        .Field("leaderBoardPanel", &Leaderboard::leaderBoardPanel)
        .Field("crossButton", &Leaderboard::crossButton)
        .Field("getRewardBtn", &Leaderboard::getRewardBtn)
        .Field("coinBox", &Leaderboard::coinBox)
        .Field("rewardedMultiplier", &Leaderboard::rewardedMultiplier)
        .Field("endPosition", &Leaderboard::endPosition)
        .Field("pos1", &Leaderboard::pos1)
        .Field("bar1", &Leaderboard::bar1)
        .Field("pos2", &Leaderboard::pos2)
        .Field("bar2", &Leaderboard::bar2)
        .Field("pos3", &Leaderboard::pos3)
        .Field("bar3", &Leaderboard::bar3)
        .Field("defaultPos", &Leaderboard::defaultPos)
        .Field("defaultBar", &Leaderboard::defaultBar)
        .Field("greenBar", &Leaderboard::greenBar)
        .Field("isMainMenu", &Leaderboard::isMainMenu)
        .Field("rowSpacing", &Leaderboard::rowSpacing)
        .Field("viewTop", &Leaderboard::viewTop)
        .Field("viewHeight", &Leaderboard::viewHeight);
    type.Operation("LevelComplete", &Leaderboard::LevelComplete)
        .Operation("WatchRewardedVideo", &Leaderboard::WatchRewardedVideo)
        .Operation("ClosePanel", &Leaderboard::ClosePanel);
}
