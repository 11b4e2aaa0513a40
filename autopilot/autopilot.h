#pragma once
// The autopilot: a player for the whole game. From the splash screen it waits out the start-up and
// its ads, takes the daily reward, walks the menus to each level it is asked for, picks a character
// and a gun, plays the level and goes on to the next, as a finger on the screen would: it reads the
// screen through World and acts only through Hands. A level not won is tried again a bounded number
// of times; a locked Survival level is opened with the skip video. Offers of something for a
// rewarded video are taken or declined by a choice drawn from its own generator, seeded from the
// run's seed, so that the same seed plays the same game.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autopilot/hands.h"
#include "autopilot/level_player.h"
#include "autopilot/world.h"

namespace autopilot {

struct LevelTarget {
    std::string mode;  // "Survival", "Team", "Sniper"
    int level = 0;     // 1-based
    std::string title;
};

enum class Outcome { None, Won, Lost };
const char* OutcomeName(Outcome outcome);  // "none", "won", "lost"

// One level asked for: how it went over all its tries.
struct LevelRecord {
    LevelTarget target;
    Outcome outcome = Outcome::None;
    int tries = 0;
    // Simulated real seconds: from when the autopilot set out for the level (menus, loads and ads on
    // the way included) to when it left it.
    double startedAt = 0, endedAt = 0;
    std::map<std::string, int> ads;       // full-screen ads seen, by format
    std::vector<std::string> strategies;  // the plays it used in the level, in the order first used
    std::string reason;                   // why it was not won
    double simulatedSeconds() const { return endedAt - startedAt; }
};

struct Options {
    std::vector<LevelTarget> levels;  // in the order to play them
    bool untilMenu = false;           // stop once the main menu is up
    int tries = 3;                    // per level
    uint64_t seed = 1;
    double takeOffers = 0.5;  // chance of taking an offer
};

// Told when a level is set out for and when it is left.
class Listener {
  public:
    virtual ~Listener() = default;
    virtual void LevelStarted(const LevelRecord&) {}
    virtual void LevelFinished(const LevelRecord&) {}
};

class Autopilot {
  public:
    Autopilot(engine::Engine& engine, Screen& screen, Options options, Listener* listener = nullptr);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // Before every frame of the engine: looks, decides and moves the hands.
    void Frame();
    bool finished() const { return finished_; }
    // Ends the run from outside (the game quit, a time limit): the level under way and those still to
    // come end with neither outcome, for that reason.
    void Stop(const std::string& reason);
    // Why it stopped ("every level asked for was played", "stuck in scene 2 ...").
    const std::string& endReason() const { return endReason_; }
    const std::vector<LevelRecord>& records() const { return records_; }
    // The level being played or set out for; null between levels.
    const LevelRecord* current() const;

  private:
    struct OfferState {
        bool take = false;
        bool acted = false;
        bool fellBack = false;
        double actedAt = 0;
    };

    void Think();
    void NewVisit();
    bool Tap(const std::string& name);
    bool Chance(double p);
    void TrackAd();
    bool HandleDialogs();
    bool HandleOffers();
    void Menu();
    void LevelSelect();
    void Selection();
    void Gameplay();
    void Begin(size_t index);
    void Finish(Outcome outcome, const std::string& reason);

    World world_;
    Hands hands_;
    Options options_;
    Listener* listener_;
    uint64_t rng_;

    std::vector<LevelRecord> records_;
    size_t next_ = 0;        // the agenda entry being worked on
    bool inRecord_ = false;  // records_[next_] has begun
    bool finished_ = false;
    std::string endReason_;

    double nextThink_ = 0;
    double nextTapAt_ = 0;
    double clearSince_ = 0;  // when the screen was last free of ads
    double lastAction_ = 0;  // last tap or level progress
    std::string lastAd_;     // the ad last counted

    // The current scene visit.
    int visitLoads_ = -1;
    double visitSince_ = 0;
    std::map<std::string, OfferState> offers_;
    bool levelTapped_ = false;
    double dailyClaimedAt_ = -1;
    int skipTaps_ = 0;
    int browse_ = -1;  // items still to look at on a selection screen; -1 before choosing
    double browsedAt_ = -1e9;
    bool boughtTried_ = false;
    bool cutsceneChosen_ = false;
    std::unique_ptr<LevelPlayer> player_;
};

}  // namespace autopilot
