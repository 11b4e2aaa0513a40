/*
 * Drives the game frame by frame through a list of levels. Frame notices a new scene load and
 * resets the per-visit state, lets an ad on screen suspend everything else, steps the level player
 * on every other frame and calls Think at most four times a second. Think gives dialogs and offers
 * their turn, then picks the handler for the scene, and the handlers act by tapping. Begin and
 * Finish move next_ through records_, and inRecord_ tells whether that entry is open. Random
 * choices share one generator, so adding or reordering a draw changes the later ones.
 */
#include "autopilot/autopilot.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "autopilot/text.h"
#include "autopilot/vocabulary.h"
#include "engine/log.h"

namespace autopilot {

namespace {

constexpr double kThinkInterval = 0.25;
constexpr double kTapInterval = 0.5;       // a finger's pace
constexpr double kSettle = 1.0;            // a new screen is looked at before it is touched
constexpr double kAdSettle = 0.5;          // and again after an ad has gone
constexpr double kOfferFallback = 4.0;     // an offer taken that does nothing is declined after this
constexpr double kStuckCloseAd = 5.0;      // an ad with no end of its own is closed after this
constexpr double kLongestAd = 120.0;       // any ad is closed after this
constexpr double kScreenPatience = 120.0;  // a screen where nothing can be done ends the run
constexpr double kLookAtItem = 3.0;        // a locked character or gun is looked at this long
constexpr double kDailyPatience = 10.0;    // the daily reward's dialog is waited on this long after a claim

// The splitmix64 step: a small generator whose sequence is the same on every platform.
uint64_t Next(uint64_t& state) {
    // Only the sum is written back to the state; the mixing below works on a copy.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Reads the digits at the start and ignores what follows, so "250 coins" gives 250. Empty text, a
// leading space or letter, and a number too large for int give -1.
int Number(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() ? v : -1;
}

void Say(const std::string& line) {
    engine::Log::Debug("autopilot: " + line);
}

}  // namespace

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Won:
            return "won";
        case Outcome::Lost:
            return "lost";
        case Outcome::None:
            break;
    }
    return "none";
}

// options_ is declared before rng_, so the seed is read from the member after the argument has
// been moved into it. The listener may get its first LevelStarted from inside this constructor.
// With untilMenu no record is ever begun.
Autopilot::Autopilot(engine::Engine& engine, Screen& screen, Options options, Listener* listener)
    : world_(engine, screen),
      hands_(engine, screen),
      options_(std::move(options)),
      listener_(listener),
      rng_(options_.seed) {
    for (const LevelTarget& t : options_.levels) {
        LevelRecord r;
        r.target = t;
        records_.push_back(std::move(r));
    }
    if (!options_.untilMenu && !records_.empty()) Begin(0);
}

Autopilot::~Autopilot() = default;

// The pointer leads into records_, which does not grow after construction, so it stays valid as
// long as the Autopilot does.
const LevelRecord* Autopilot::current() const {
    return inRecord_ ? &records_[next_] : nullptr;
}

// The top 53 bits of a draw, scaled to a number from 0 up to but not including 1: p = 0 never
// succeeds and p = 1 always does.
bool Autopilot::Chance(double p) {
    return static_cast<double>(Next(rng_) >> 11) * 0x1.0p-53 < p;
}

// An index past the last record leaves inRecord_ false, which Menu takes as the sign that the list
// is done.
void Autopilot::Begin(size_t index) {
    next_ = index;
    inRecord_ = index < records_.size();
    if (!inRecord_) return;
    LevelRecord& r = records_[index];
    r.startedAt = world_.Now();
    r.endedAt = r.startedAt;
    Say("set out for " + r.target.mode + " level " + std::to_string(r.target.level));
    if (listener_) listener_->LevelStarted(r);
}

// Closes the open record and begins the next one at once, so afterwards next_ already stands for
// another level. Callers with more to do for the old level must do it first.
void Autopilot::Finish(Outcome outcome, const std::string& reason) {
    if (!inRecord_) return;
    LevelRecord& r = records_[next_];
    r.outcome = outcome;
    r.reason = outcome == Outcome::Won ? std::string() : reason;
    r.endedAt = world_.Now();
    Say(r.target.mode + " level " + std::to_string(r.target.level) + ": " + OutcomeName(outcome) +
        (r.reason.empty() ? "" : " (" + r.reason + ")"));
    if (listener_) listener_->LevelFinished(r);
    Begin(next_ + 1);
}

void Autopilot::Stop(const std::string& reason) {
    if (finished_) return;
    hands_.Release();
    // Whatever was under way, and whatever was still to come, ends without an outcome.
    while (inRecord_) Finish(Outcome::None, reason);
    finished_ = true;
    endReason_ = reason;
    Say("stopped: " + reason);
}

// True only when the click went through. A refused tap leaves the timers alone, so callers change
// their own state on true and otherwise try again on a later turn.
bool Autopilot::Tap(const std::string& name) {
    const double now = world_.Now();
    if (now < nextTapAt_ || !world_.CanTap(name)) return false;
    if (!hands_.Tap(name)) return false;
    nextTapAt_ = now + kTapInterval;
    lastAction_ = now;
    Say("tap " + name);
    return true;
}

void Autopilot::TrackAd() {
    const std::optional<AdView> ad = world_.Ad();
    const double now = world_.Now();
    if (!ad) return;
    // Moved along on every frame an ad is up, so it ends as the time of the last frame with an ad.
    clearSince_ = now;
    lastAction_ = now;
    char key[64];
    // Format and start time together identify an ad, so one that stays up for many frames is
    // counted once, and a second of the same format is counted anew.
    std::snprintf(key, sizeof key, "%s@%.6f", ad->format.c_str(), ad->shownAt);
    if (lastAd_ != key) {
        lastAd_ = key;
        if (inRecord_) records_[next_].ads[ad->format] += 1;
        Say("watching " + ad->format);
    }
    const double on = now - ad->shownAt;
    // An ad that closes itself is left alone until 120 s; one that does not is closed from 5 s on,
    // and again each frame while it is still up.
    if ((!ad->closesItself && on >= kStuckCloseAd) || on >= kLongestAd) {
        Say("close " + ad->format);
        hands_.CloseAd();
    }
}

// Everything remembered about a screen is valid for one scene load only. Loading the same scene
// again, as a retry does, is a new visit too: it builds a new LevelPlayer and counts another try.
void Autopilot::NewVisit() {
    visitLoads_ = world_.SceneLoads();
    visitSince_ = world_.Now();
    lastAction_ = visitSince_;
    offers_.clear();
    levelTapped_ = false;
    dailyClaimedAt_ = -1;
    skipTaps_ = 0;
    browse_ = -1;
    browsedAt_ = -1e9;
    boughtTried_ = false;
    cutsceneChosen_ = false;
    hands_.Release();
    player_.reset();
    if (vocab::IsGameplay(world_.Scene()) && inRecord_) {
        player_ = std::make_unique<LevelPlayer>(world_, hands_);
        records_[next_].tries += 1;
        Say("try " + std::to_string(records_[next_].tries) + " of " + records_[next_].target.mode +
            " level " + std::to_string(records_[next_].target.level));
    }
}

// The scene check comes first so that nothing below acts on state from the scene before. While an
// ad is up the level player is not stepped, and the hands let go so that no stick or button stays
// held behind it.
void Autopilot::Frame() {
    if (finished_) return;
    if (world_.SceneLoads() != visitLoads_) NewVisit();
    if (world_.Ad()) {
        hands_.Release();
        TrackAd();
        return;
    }
    if (player_) player_->Frame();
    if (player_ && inRecord_) {
        const std::string& play = player_->strategy();
        std::vector<std::string>& used = records_[next_].strategies;
        // The search keeps each play once, in the order of first use.
        if (!play.empty() && std::find(used.begin(), used.end(), play) == used.end()) {
            used.push_back(play);
            Say("play " + play);
        }
    }
    const double now = world_.Now();
    if (now < nextThink_) return;
    nextThink_ = now + kThinkInterval;
    Think();
}

void Autopilot::Think() {
    const double now = world_.Now();
    const int scene = world_.Scene();
    // Time spent playing does not count as being stuck here; LevelPlayer has its own limits for
    // that.
    if (player_ && player_->state() == LevelPlayer::State::Playing) lastAction_ = now;
    if (now - lastAction_ > kScreenPatience) {
        Stop("stuck in scene " + std::to_string(scene) + ": nothing to tap for " +
             std::to_string(static_cast<int>(kScreenPatience)) + " s");
        return;
    }
    // Tested after the patience check above, so a loading overlay that never goes away still ends
    // the run.
    for (const char* overlay : vocab::kLoadingOverlays)
        if (world_.Shown(overlay)) return;
    if (now - visitSince_ < kSettle || now - clearSince_ < kAdSettle) return;
    if (HandleDialogs() || HandleOffers()) return;
    switch (scene) {
        case vocab::kMenu:
            Menu();
            break;
        case vocab::kLevelSelect:
            LevelSelect();
            break;
        case vocab::kCharacterSelect:
        case vocab::kGunSelect:
            Selection();
            break;
        default:
            if (vocab::IsGameplay(scene)) Gameplay();
            break;
    }
}

// A dismiss button is tapped only while its own dialog shows; a prompt needs nothing but to be
// tappable.
bool Autopilot::HandleDialogs() {
    for (const vocab::Dismiss& d : vocab::kDismiss)
        if (world_.Shown(d.dialog) && Tap(d.button)) return true;
    for (const char* prompt : vocab::kPrompts)
        if (Tap(prompt)) return true;
    return false;
}

bool Autopilot::HandleOffers() {
    const double now = world_.Now();
    for (const vocab::Offer& o : vocab::kOffers) {
        const std::string key = Cat({o.panel, "/", o.take});
        const bool canTake = world_.CanTap(o.take), canDecline = o.decline && world_.CanTap(o.decline);
        // An offer is up while its panel and at least one of its buttons show. Once it is gone its
        // state is dropped, so the same offer coming back gets a new draw.
        if (!world_.Shown(o.panel) || (!world_.Shown(o.take) && !(o.decline && world_.Shown(o.decline)))) {
            offers_.erase(key);
            continue;
        }
        auto [it, fresh] = offers_.try_emplace(key);
        OfferState& s = it->second;
        // Drawn once per appearance and not on every turn; otherwise a declined offer would be
        // taken sooner or later.
        if (fresh) {
            s.take = Chance(options_.takeOffers);
            Say(Cat({s.take ? "take" : "decline", " the offer ", o.panel, " (", o.take, ")"}));
        }
        if (!s.acted) {
            // The choice, or the other way when only the other button can be pressed.
            bool take = s.take;
            if (take && !canTake && canDecline)
                take = false;
            else if (!take && o.decline && !canDecline && canTake)
                take = true;
            // Refused, but with no button to say so: it is marked as dealt with and the other
            // offers are looked at.
            if (!take && !o.decline) {
                s.acted = true;  // it goes away by itself
                s.actedAt = now;
                continue;
            }
            if (Tap(take ? o.take : o.decline)) {
                // Stores what was really tapped, which may differ from the draw, because the
                // fallback below applies only to offers taken.
                s.take = take;
                s.acted = true;
                s.actedAt = now;
                return true;
            }
            continue;
        }
        // Taken and still up once the screen is clear again: go on past it.
        if (s.take && !s.fellBack && canDecline && now - std::max(s.actedAt, clearSince_) >= kOfferFallback) {
            // The wait runs from the tap or from the end of the last ad, whichever is later: taken
            // at 10 s with an ad until 40 s, the offer is declined at 44 s, not at 14 s.
            s.fellBack = true;
            if (Tap(o.decline)) return true;
        }
    }
    return false;
}

void Autopilot::Menu() {
    if (options_.untilMenu) {
        Stop("reached the main menu");
        return;
    }
    if (!inRecord_) {
        Stop("every level asked for was played");
        return;
    }
    // The daily reward: claim today's, the last day that can be pressed, once, and see its dialog
    // through (the offer to double it comes a moment later).
    if (world_.Shown(vocab::kDailyDialog)) {
        if (dailyClaimedAt_ < 0) {
            if (const engine::GameObject* row = world_.Find(vocab::kDailyDays)) {
                const engine::GameObject* today = nullptr;
                for (int i = 0; i < row->transform().childCount(); ++i) {
                    const engine::GameObject& day = row->transform().GetChild(i)->gameObject();
                    // Later children overwrite earlier ones, so the last day that can be pressed
                    // wins.
                    if (World::CanTap(day)) today = &day;
                }
                if (today && Tap(today->name())) {
                    dailyClaimedAt_ = world_.Now();
                    return;
                }
            }
        } else if (world_.Now() - dailyClaimedAt_ < kDailyPatience) {
            // Holds back the tap on play. After 10 s the code goes on to it even if the dialog
            // still shows.
            return;
        }
    }
    Tap(vocab::kMenuPlay);
}

// Works one tap per turn: the mode's tab, then the level's button, then play. A level that cannot
// be reached is finished without an outcome, and the next turn starts on the following one from
// this same screen.
void Autopilot::LevelSelect() {
    if (!inRecord_) {
        Tap(vocab::kBack);
        return;
    }
    const LevelTarget& t = records_[next_].target;
    const std::string tab = vocab::kModeTabPrefix + t.mode;
    if (!world_.Shown(tab)) {
        Finish(Outcome::None, "no " + t.mode + " tab on the level screen");
        return;
    }
    if (!world_.OutlineOn(tab)) {
        // A level chosen under another tab does not count, so the level button has to be tapped
        // again.
        if (Tap(tab)) levelTapped_ = false;
        return;
    }
    const std::string button = vocab::kLevelPrefix + std::to_string(t.level);
    if (!world_.Shown(button)) {
        Finish(Outcome::None, "no button for level " + std::to_string(t.level));
        return;
    }
    if (world_.CanTap(button)) {
        if (!levelTapped_) {
            levelTapped_ = Tap(button);
            return;
        }
        Tap(vocab::kLevelSelectPlay);
        return;
    }
    // Locked. A Survival level opens with the skip video on the first locked one, a level at a time.
    if (t.mode == "Survival" && world_.Shown(vocab::kSkipLevel) && skipTaps_ < 3 * t.level) {
        // Only taps that went through count towards the limit of three per level number: level 4
        // allows 12 in one visit.
        if (Tap(vocab::kSkipLevel)) ++skipTaps_;
        return;
    }
    Finish(Outcome::None, "locked");
    levelTapped_ = false;
}

void Autopilot::Selection() {
    // One draw per visit: half the time the next item is looked at before choosing, otherwise the
    // one shown is taken.
    if (browse_ < 0) browse_ = Chance(0.5) ? 1 : 0;
    if (browse_ > 0 && world_.CanTap(vocab::kNextItem)) {
        if (Tap(vocab::kNextItem)) {
            --browse_;
            browsedAt_ = world_.Now();
        }
        return;
    }
    if (world_.Shown(vocab::kSelect)) {
        Tap(vocab::kSelect);
        return;
    }
    // A locked one is looked at for a while: an offer to unlock it may come up.
    if (world_.Now() - browsedAt_ < kLookAtItem) return;
    // Locked: buy it when the coins are there, else go back to one that is owned.
    const int price = Number(world_.TextOf("Price"));
    const int coins = Number(world_.TextOf("TotalEarning"));
    // Number gives -1 for text it cannot read, so an unreadable price or purse never leads to a
    // purchase.
    if (!boughtTried_ && price >= 0 && coins >= price && world_.CanTap(vocab::kBuy)) {
        boughtTried_ = Tap(vocab::kBuy);
        return;
    }
    // Stepping back shows another item, which may have its own attempt at buying.
    if (Tap(vocab::kPreviousItem)) boughtTried_ = false;
}

void Autopilot::Gameplay() {
    if (!player_) {
        // A level scene no level was set out for (it opened by itself): leave it.
        Tap(vocab::kPause) || Tap(vocab::kPauseMenu);
        return;
    }
    const LevelRecord& r = records_[next_];
    switch (player_->state()) {
        case LevelPlayer::State::Waiting:
        case LevelPlayer::State::Playing:
            if (!cutsceneChosen_ && world_.CanTap(vocab::kSkipCutscene)) {
                // Set before the draw, so the cutscene is decided once per visit, whichever way it
                // falls.
                cutsceneChosen_ = true;
                if (Chance(options_.takeOffers)) Tap(vocab::kSkipCutscene);
            }
            return;
        case LevelPlayer::State::Won: {
            // The next button is used only when the list goes on with the following level of the
            // same mode: Survival 3 then 4 qualifies, Survival 3 then 5 goes by way of the menu.
            const bool nextAsked = next_ + 1 < records_.size() &&
                                   records_[next_ + 1].target.mode == r.target.mode &&
                                   records_[next_ + 1].target.level == r.target.level + 1;
            if (nextAsked && world_.CanTap(vocab::kNext)) {
                if (Tap(vocab::kNext)) Finish(Outcome::Won, "");
                return;
            }
            for (const char* menu : vocab::kMenuAfterWin)
                if (Tap(menu)) {
                    Finish(Outcome::Won, "");
                    return;
                }
            return;
        }
        case LevelPlayer::State::Lost:
            // tries already includes the try just lost, as NewVisit counts it at the start. With a
            // limit of 3, the third loss goes to the menu and closes the record.
            if (r.tries < options_.tries) {
                Tap(vocab::kRetryAfterLoss);
            } else if (Tap(vocab::kMenuAfterLoss)) {
                Finish(Outcome::Lost, player_->reason());
            }
            return;
        case LevelPlayer::State::GaveUp:
            // Retry and menu are reached through the pause panel, so it is opened first and the
            // choice is made on a later turn. A level with nothing to do is not tried again.
            if (!world_.Shown(vocab::kPausePanel)) {
                Tap(vocab::kPause);
            } else if (!player_->nothingToDo() && r.tries < options_.tries) {
                Tap(vocab::kPauseRetry);
            } else if (Tap(vocab::kPauseMenu)) {
                Finish(Outcome::None, player_->reason());
            }
            return;
    }
}

}  // namespace autopilot
