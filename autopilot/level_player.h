#pragma once
// One try of a level, from the moment the controls show until it is won or lost, or the autopilot
// gives up on it. What it does comes from what the level holds, looked at four times a second: an
// object to hold the view on, a dropped pick-up when the gun runs dry or the body is hurt, things to
// pick up, a place to reach, a hostage to walk with, a rescue zone, enemies to fight. The first of
// these the level holds is the aim; an enemy in sight is shot at on the way whatever the aim (except
// while holding the view on something). Between looks the hands steer every frame: the look axes
// turn towards what it looks at, the move axes follow the walk the navigation mesh gives, and the
// trigger is held while the aim is on an enemy.
#include <optional>
#include <string>
#include <vector>

#include "autopilot/hands.h"
#include "autopilot/world.h"
#include "engine/object.h"

namespace autopilot {

class LevelPlayer {
  public:
    enum class State { Waiting, Playing, Won, Lost, GaveUp };

    // Give up after this long in control without an outcome, or this long without getting any
    // closer to the aim, or this long with nothing to do.
    static constexpr double kTryLimit = 600;
    static constexpr double kStuckLimit = 45;
    static constexpr double kIdleLimit = 10;
    // Give up when the controls have not shown after this long.
    static constexpr double kWaitLimit = 60;

    LevelPlayer(const World& world, Hands& hands) : world_(world), hands_(hands) {}

    // Every frame while the level's scene is up. Returns where the try stands.
    State Frame();
    State state() const { return state_; }
    // Why it was lost or given up, and where the player was ("killed at (3.2, 0.0, 41.5), fight").
    const std::string& reason() const { return reason_; }
    // Given up because the level holds nothing the autopilot knows how to play: trying again would
    // not help.
    bool nothingToDo() const { return nothingToDo_; }
    const std::string& strategy() const { return plan_.strategy; }

  private:
    // What the player's hands drive: its own feet, a bike or car, the tank, the diver, or a seat that
    // carries it (fight from it, no walking).
    enum class Ride { Foot, Vehicle, Tank, Dive, Seated };
    struct Mount {
        const engine::GameObject* body = nullptr;
        Ride ride = Ride::Foot;
    };

    struct Plan {
        // "look", "resupply", "collect", "reach", "escort", "rescue", "fight", "board", "ride", "drive",
        // "tank", "destroy", "convoy", "dive", or empty
        std::string strategy;
        engine::Ref<const engine::GameObject>
            subject;                  // what the aim is about (progress is kept per subject)
        std::optional<Vector3> goal;  // where to walk
        float arriveWithin = 1;
        engine::Ref<const engine::GameObject> sight;  // what to look at
        bool sightIsEnemy = false;
        bool run = false;
        Ride ride = Ride::Foot;
        std::string tap;  // a button to press on this look
    };

    void Think();
    Mount Mounted() const;
    bool InControl() const;
    bool RidePlan(const Mount& m, Plan& plan);
    bool FootRidePlan(const Vector3& at, Plan& plan);
    std::vector<const engine::GameObject*> TargetCars() const;
    void SteerRide(const engine::GameObject& body);
    std::optional<State> Outcome();
    Plan Choose();
    const engine::GameObject* Supply(const World::Survey& found, const Vector3& at);
    float FightRange() const;
    bool Alive(const engine::GameObject& enemy) const;
    std::vector<const engine::GameObject*> LiveEnemies() const;
    const engine::GameObject* PickEnemy(const std::vector<const engine::GameObject*>& enemies,
                                        const Vector3& eye) const;
    void TrackProgress(double now);
    void Steer();
    std::string Where() const;
    void GiveUp(const std::string& why, bool nothingToDo = false);

    const World& world_;
    Hands& hands_;
    State state_ = State::Waiting;
    std::string reason_;
    bool nothingToDo_ = false;

    double nextThink_ = 0;
    double firstFrame_ = -1;
    double controlSince_ = -1;
    engine::Ref<const engine::GameObject> player_, camera_, crosshair_;

    Plan plan_;
    std::vector<Vector3> walk_;  // corners towards the goal
    size_t corner_ = 0;
    engine::Ref<const engine::GameObject> target_;  // the enemy being fought, kept while it stays in sight

    // Progress: the aim last seen, how close it came, when anything last got better.
    std::string progressPlay_;
    engine::Ref<const engine::GameObject> progressSubject_;
    float bestDistance_ = 0;
    size_t enemiesLeft_ = 0;
    int healthLeft_ = 0;  // of the car being shot at
    double lastProgress_ = 0;
    double idleSince_ = -1;
    bool escorted_ = false;   // the hostage has reached where it was going
    bool buggyDone_ = false;  // got out of the buggy by the cars: on foot from then on
    bool chuteTapped_ = false;
    double cannonAt_ = -1e9;                           // the tank's last shot
    engine::Ref<const engine::GameObject> grenadeAt_;  // the car the last grenade went to

    // Supplies: the most rounds seen in hand (a full magazine), and pick-ups it could not get to.
    int magazine_ = 0;
    std::vector<engine::Ref<const engine::GameObject>> outOfReach_;
    double switchedAt_ = -1e9;  // the last tap on the gun switch

    // Unsticking: where the body was a moment ago.
    Vector3 lastPosition_{0};
    double lastMoveCheck_ = 0;
};

}  // namespace autopilot
