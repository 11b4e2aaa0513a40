#include "autopilot/level_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <utility>

#include "autopilot/text.h"
#include "autopilot/vocabulary.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/layers.h"
#include "engine/physics/colliders.h"
#include "engine/ui.h"

namespace autopilot {

namespace {

constexpr double kThinkInterval = 0.25;  // a player's reaction time
constexpr float kEngageRange = 14;       // close enough for the gun to find its mark
constexpr float kSpotRange = 35;         // enemies this close are shot at on the way to anything else
constexpr float kFireRange = 18;         // fire without the crosshair's word inside this range
constexpr float kRunBeyond = 12;         // run to what is farther than this
constexpr float kHurt = 0.5f;            // below this much health a dropped health pick-up is worth a walk
constexpr double kSupplyPatience = 8;    // a pick-up not come closer to in this long is out of reach
constexpr float kMarkReach = 0.7f;       // most of a scattered burst lands within this of the aim point
constexpr float kCloseRange = 3;         // never closer than this to fight, whatever the gun
constexpr double kSwitchPatience = 2;    // a gun switch takes its time to show in the counter
// Look axes are turns per frame: the body turns 6 degrees and the camera 3 for a full deflection.
constexpr float kYawGain = 1.0f / 12;
constexpr float kPitchGain = 1.0f / 6;

float Degrees(float radians) {
    return radians * 180.0f / 3.14159265f;
}

float Flat(const Vector3& a, const Vector3& b) {
    return glm::length(Vector3(a.x - b.x, 0, a.z - b.z));
}

// Where to aim at an enemy: the middle of its hit box; elsewhere the middle of what can be seen of it.
Vector3 AimPoint(const engine::GameObject& go, bool enemy) {
    if (const engine::Collider* c = World::LiveCollider(go, enemy ? vocab::kHitBoxTag : std::string_view()))
        return c->bounds().center();
    return go.transform().position() + Vector3(0, 1, 0);
}

// The ammunition counter: rounds in hand and spare ones; none when the spare rounds never run out.
std::optional<std::pair<int, int>> Rounds(const std::string& counter) {
    int inHand = 0, spare = 0;
    if (std::sscanf(counter.c_str(), "%d / %d", &inHand, &spare) != 2) return std::nullopt;
    return std::pair(inHand, spare);
}

}  // namespace

// Down: its hit boxes are gone, it plays its death, or the game's aim help has let go of it (a walker
// that dies just stops).
bool LevelPlayer::Alive(const engine::GameObject& enemy) const {
    if (!World::LiveCollider(enemy, vocab::kHitBoxTag)) return false;
    for (const engine::Animator* a : enemy.GetComponentsInChildren<engine::Animator>())
        if (a->GetBool("Die") || a->IsInState("Die")) return false;
    const engine::Component* mark = world_.ComponentOn(enemy, vocab::kAimMark);
    return !mark || mark->enabled();
}

namespace {

// The crosshair turns red over an enemy.
bool OnEnemy(const engine::GameObject* crosshair) {
    const auto* g = crosshair ? crosshair->GetComponent<engine::Graphic>() : nullptr;
    return g && g->color.r > 0.6f && g->color.g < 0.4f && g->color.b < 0.4f;
}

}  // namespace

LevelPlayer::State LevelPlayer::Frame() {
    if (state_ == State::Won || state_ == State::Lost || state_ == State::GaveUp) return state_;
    const double now = world_.Now();
    if (now >= nextThink_) {
        nextThink_ = now + kThinkInterval;
        Think();
    }
    if (state_ == State::Playing) Steer();
    return state_;
}

LevelPlayer::Mount LevelPlayer::Mounted() const {
    const World::Survey found = world_.Components({vocab::kVehicle, vocab::kTank, vocab::kDiver});
    auto of = [&](const char* kind) -> const std::vector<const engine::Component*>& {
        static const std::vector<const engine::Component*> kNone;
        auto it = found.find(kind);
        return it == found.end() ? kNone : it->second;
    };
    for (const engine::Component* v : of(vocab::kVehicle)) {
        const nlohmann::json driven = world_.Field(*v, "canControl");
        if (driven.is_boolean() && driven.get<bool>()) return {&v->gameObject(), Ride::Vehicle};
    }
    if (!of(vocab::kTank).empty()) return {&of(vocab::kTank).front()->gameObject(), Ride::Tank};
    for (const engine::Component* d : of(vocab::kDiver))
        if (world_.ClassNameOf(*d) == vocab::kDiver) return {&d->gameObject(), Ride::Dive};
    const engine::GameObject* player = world_.Player();
    if (!player) return {};
    for (const engine::Transform* up = player->transform().parent(); up; up = up->parent())
        if (world_.ComponentOn(up->gameObject(), vocab::kSeat)) return {player, Ride::Seated};
    return {player, Ride::Foot};
}

bool LevelPlayer::InControl() const {
    bool controls = world_.Shown(vocab::kControls);
    for (const char* c : vocab::kRideControls) controls = controls || world_.Shown(c);
    return world_.TimeScale() > 0 && controls && world_.AlphaOf(vocab::kHud) > 0.5f && Mounted().body &&
           world_.MainCamera();
}

std::optional<LevelPlayer::State> LevelPlayer::Outcome() {
    for (const char* panel : vocab::kWonPanels)
        if (world_.Shown(panel)) return State::Won;
    if (!world_.Shown(vocab::kLostPanel)) return std::nullopt;
    const std::optional<float> health = world_.FillOf(vocab::kHealth);
    if (health && *health <= 0.001f)
        reason_ = "killed";
    else if (world_.TextOf(vocab::kTimer) == "00:00")
        reason_ = "time ran out";
    else
        reason_ = "lost";
    reason_ = Cat({reason_, " ", Where(), plan_.strategy.empty() ? "" : ", ", plan_.strategy});
    return State::Lost;
}

void LevelPlayer::GiveUp(const std::string& why, bool nothingToDo) {
    hands_.Release();
    state_ = State::GaveUp;
    nothingToDo_ = nothingToDo;
    reason_ = why;
}

std::string LevelPlayer::Where() const {
    const engine::GameObject* p = player_.get();
    if (!p) return "before the player was placed";
    const Vector3 at = p->transform().position();
    char buf[80];
    std::snprintf(buf, sizeof buf, "at (%.1f, %.1f, %.1f)", at.x, at.y, at.z);
    return buf;
}

void LevelPlayer::Think() {
    const double now = world_.Now();
    if (auto outcome = Outcome()) {
        hands_.Release();
        state_ = *outcome;
        return;
    }
    if (firstFrame_ < 0) firstFrame_ = now;
    if (!InControl()) {
        hands_.Release();
        if (controlSince_ < 0 && now - firstFrame_ > kWaitLimit)
            GiveUp(Cat(
                {"the controls did not show within ", std::to_string(static_cast<int>(kWaitLimit)), " s"}));
        return;
    }
    // A ride changes the body the hands drive and the camera the eye looks through.
    player_ = Mounted().body;
    camera_ = &world_.MainCamera()->gameObject();
    if (!crosshair_) crosshair_ = world_.Find(vocab::kCrosshair);
    if (controlSince_ < 0) {
        controlSince_ = now;
        lastProgress_ = now;
        lastMoveCheck_ = now;
        lastPosition_ = player_->transform().position();
        state_ = State::Playing;
    }

    plan_ = Choose();
    // Out of rounds with nothing dropped to refill them: the next gun owned.
    if (plan_.tap.empty() && plan_.ride == Ride::Foot && plan_.strategy != "resupply" &&
        now - switchedAt_ > kSwitchPatience && world_.CanTap(vocab::kSwitchGun)) {
        const std::optional<std::pair<int, int>> rounds = Rounds(world_.TextOf(vocab::kAmmo));
        if (rounds && rounds->first + rounds->second == 0) {
            plan_.tap = vocab::kSwitchGun;
            switchedAt_ = now;
            magazine_ = 0;
        }
    }
    if (!plan_.tap.empty()) hands_.Tap(plan_.tap);
    if (plan_.goal && plan_.ride != Ride::Foot) {
        // Rides go straight for their goal; the navigation mesh is for feet.
        walk_ = {player_->transform().position(), *plan_.goal};
        corner_ = 1;
    } else if (plan_.goal) {
        walk_ = world_.Walk(player_->transform().position(), *plan_.goal);
        corner_ = walk_.size() > 1 ? 1 : 0;
    } else {
        walk_.clear();
        corner_ = 0;
    }
    TrackProgress(now);
    if (state_ == State::Playing && now - controlSince_ > kTryLimit)
        GiveUp(Cat({"no outcome after ", std::to_string(static_cast<int>(kTryLimit)), " s ", Where()}));
}

std::vector<const engine::GameObject*> LevelPlayer::LiveEnemies() const {
    std::vector<const engine::GameObject*> out;
    for (const engine::GameObject* e : world_.Tagged(vocab::kEnemyTag))
        if (Alive(*e)) out.push_back(e);
    return out;
}

const engine::GameObject* LevelPlayer::PickEnemy(const std::vector<const engine::GameObject*>& enemies,
                                                 const Vector3& eye) const {
    auto visible = [&](const engine::GameObject* e) { return world_.InSight(eye, AimPoint(*e, true), e); };
    // Stay on the one being fought while it can be seen.
    if (const engine::GameObject* t = target_.get();
        t && std::find(enemies.begin(), enemies.end(), t) != enemies.end() && visible(t))
        return t;
    const engine::GameObject* nearest = nullptr;
    const engine::GameObject* nearestVisible = nullptr;
    float best = std::numeric_limits<float>::max(), bestVisible = best;
    for (const engine::GameObject* e : enemies) {
        const float d = glm::length(e->transform().position() - eye);
        if (d < best) best = d, nearest = e;
        if (d < bestVisible && visible(e)) bestVisible = d, nearestVisible = e;
    }
    return nearestVisible ? nearestVisible : nearest;
}

LevelPlayer::Plan LevelPlayer::Choose() {
    static const std::vector<std::string> kKinds = {
        vocab::kLookStep, vocab::kPlaceStep,  vocab::kItemKinds[0], vocab::kItemKinds[1],
        vocab::kHostage,  vocab::kRescueZone, vocab::kAmmoPickup,   vocab::kHealthPickup};
    const World::Survey found = world_.Components(kKinds);
    auto all = [&](const char* kind) -> const std::vector<const engine::Component*>& {
        static const std::vector<const engine::Component*> kNone;
        auto it = found.find(kind);
        return it == found.end() ? kNone : it->second;
    };
    const Vector3 at = player_->transform().position();
    const Vector3 eye = camera_->transform().position();
    Plan plan;
    const Mount mount = Mounted();
    plan.ride = mount.ride;
    if (mount.ride != Ride::Foot && mount.ride != Ride::Seated && RidePlan(mount, plan)) return plan;

    // Holding the view on an object: stand close in front of it and look at it.
    for (const engine::Component* step : all(vocab::kLookStep)) {
        for (const engine::Collider* c : step->gameObject().GetComponentsInChildren<engine::Collider>()) {
            if (!c->registered() || c->gameObject().layer() != engine::Layers::InteractiveObjs) continue;
            const Vector3 centre = c->bounds().center();
            Vector3 away(at.x - centre.x, 0, at.z - centre.z);
            const float len = glm::length(away);
            away = len > 1e-3f ? away / len : Vector3(0, 0, -1);
            plan.strategy = "look";
            plan.subject = &c->gameObject();
            plan.goal = Vector3(centre.x, at.y, centre.z) + away * 0.9f;
            plan.arriveWithin = 0.2f;
            plan.sight = &c->gameObject();
            return plan;
        }
    }

    // Running dry or hurt: walk into what the fallen dropped. Enemies in sight are shot on the way.
    if (const engine::GameObject* supply = Supply(found, at)) {
        plan.strategy = "resupply";
        plan.subject = supply;
        plan.goal = supply->transform().position();
        plan.arriveWithin = 0.3f;
    }

    // Things to pick up: walk into the nearest.
    float nearest = std::numeric_limits<float>::max();
    for (const char* kind : plan.goal ? std::span<const char* const>() : std::span(vocab::kItemKinds))
        for (const engine::Component* item : all(kind)) {
            const engine::Collider* c = World::LiveCollider(item->gameObject());
            if (!c || !c->isTrigger()) continue;
            const Vector3 p = item->gameObject().transform().position();
            if (Flat(p, at) >= nearest) continue;
            nearest = Flat(p, at);
            plan.strategy = "collect";
            plan.subject = &item->gameObject();
            plan.goal = p;
            plan.arriveWithin = 0.3f;
        }

    // A place to reach.
    if (!plan.goal)
        for (const engine::Component* step : all(vocab::kPlaceStep))
            if (const engine::GameObject* place = world_.ObjectField(*step, "targetLocation")) {
                plan.strategy = "reach";
                plan.subject = place;
                plan.goal = place->transform().position();
                plan.arriveWithin = 2.5f;
                break;
            }

    // Something to get into, or cars to destroy.
    if (!plan.goal && mount.ride == Ride::Foot) FootRidePlan(at, plan);

    // A hostage: keep close until it has reached where it was going.
    if (!plan.goal && !escorted_)
        for (const engine::Component* stop : all(vocab::kHostage)) {
            const engine::GameObject& hostage = stop->gameObject();
            const nlohmann::json final = world_.Field(*stop, "final");
            const engine::GameObject* to = world_.ObjectField(*stop, "Destination");
            const bool arrived =
                final.is_boolean() && final.get<bool>() &&
                (!to || Flat(hostage.transform().position(), to->transform().position()) < 2.5f);
            if (arrived) {
                escorted_ = true;
                break;
            }
            plan.strategy = "escort";
            plan.subject = &hostage;
            plan.goal = hostage.transform().position();
            plan.arriveWithin = 1.8f;
            break;
        }

    // The escorted car: keep close to it until it is near the rescue zone.
    if (!plan.goal)
        for (const engine::GameObject* car : world_.Tagged(vocab::kEscortedCar)) {
            const Vector3 c = car->transform().position();
            bool near = false;
            for (const engine::Component* zone : all(vocab::kRescueZone))
                if (const engine::Collider* z = World::LiveCollider(zone->gameObject()))
                    near = near || Flat(z->bounds().center(), c) < 12;
            if (near) break;
            plan.strategy = "convoy";
            plan.subject = car;
            plan.goal = c;
            plan.arriveWithin = 5;
            break;
        }

    // A rescue zone: step inside.
    if (!plan.goal)
        for (const engine::Component* zone : all(vocab::kRescueZone)) {
            const engine::Collider* c = World::LiveCollider(zone->gameObject());
            if (!c || !c->isTrigger()) continue;
            plan.strategy = "rescue";
            plan.subject = &zone->gameObject();
            plan.goal = c->bounds().center();
            plan.arriveWithin = 0.5f;
            break;
        }

    // Far from anything else to do: run.
    if (plan.goal && plan.strategy != "look") plan.run = Flat(*plan.goal, at) > kRunBeyond;
    const std::vector<const engine::GameObject*> enemies = LiveEnemies();
    const engine::GameObject* enemy = enemies.empty() ? nullptr : PickEnemy(enemies, eye);
    target_ = enemy;
    if (!enemy) return plan;
    const bool seen = world_.InSight(eye, AimPoint(*enemy, true), enemy);
    const float range = glm::length(enemy->transform().position() - eye);
    if (!plan.goal) {
        // Nothing else to do: go and fight, close enough for the gun to tell.
        plan.strategy = "fight";
        plan.subject = enemy;
        plan.goal = enemy->transform().position();
        const float reach = FightRange();
        plan.arriveWithin = seen ? reach : 2;
        plan.run = range > reach * 2;
    }
    // Shooting a car, only an enemy close by is worth turning away for.
    const float spot = plan.strategy == "destroy" ? kFireRange : kSpotRange;
    if (seen && (plan.strategy == "fight" || range < spot)) {
        plan.sight = enemy;
        plan.sightIsEnemy = true;
    }
    // A seat carries the player: it fights from where it is taken.
    if (mount.ride == Ride::Seated && plan.strategy == "fight") plan.goal.reset();
    return plan;
}

// The nearest pick-up that gives what is short: rounds when fewer than two magazines are left, health
// when below kHurt.
const engine::GameObject* LevelPlayer::Supply(const World::Survey& found, const Vector3& at) {
    const std::optional<std::pair<int, int>> rounds = Rounds(world_.TextOf(vocab::kAmmo));
    if (rounds) magazine_ = std::max(magazine_, rounds->first);
    const bool dry = rounds && rounds->first + rounds->second < 2 * magazine_;
    const std::optional<float> health = world_.FillOf(vocab::kHealth);
    const bool hurt = health && *health < kHurt;
    const engine::GameObject* best = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (const auto& [kind, wanted] :
         {std::pair(vocab::kAmmoPickup, dry), std::pair(vocab::kHealthPickup, hurt)}) {
        auto it = found.find(kind);
        if (!wanted || it == found.end()) continue;
        for (const engine::Component* pickup : it->second) {
            const engine::GameObject& go = pickup->gameObject();
            const engine::Collider* c = World::LiveCollider(go);
            if (!c || !c->isTrigger()) continue;
            if (std::any_of(outOfReach_.begin(), outOfReach_.end(),
                            [&](const auto& r) { return r.get() == &go; }))
                continue;
            const float d = Flat(go.transform().position(), at);
            if (d < nearest) nearest = d, best = &go;
        }
    }
    return best;
}

// As close as the gun in hand needs to put most of its shots on a body: its hip spread against half a
// body's width, never beyond kEngageRange.
float LevelPlayer::FightRange() const {
    const engine::GameObject* body = world_.Player();
    if (!body) return kEngageRange;
    for (const auto& [kind, guns] : world_.Components({vocab::kGun}))
        for (const engine::Component* gun : guns) {
            if (!gun->transform().IsChildOf(body->transform())) continue;
            const nlohmann::json spread = world_.Field(*gun, "spread");
            if (!spread.is_number()) continue;
            const float tangent = std::tan(spread.get<float>() * 3.14159265f / 180);
            if (tangent <= kMarkReach / kEngageRange) return kEngageRange;
            return std::max(kCloseRange, kMarkReach / tangent);
        }
    return kEngageRange;
}

std::vector<const engine::GameObject*> LevelPlayer::TargetCars() const {
    std::vector<const engine::GameObject*> out;
    for (const auto& [kind, cars] : world_.Components({vocab::kTargetCar}))
        for (const engine::Component* car : cars) {
            const nlohmann::json objective = world_.Field(*car, "IsObjectiveOfLevel");
            if (objective.is_boolean() && objective.get<bool>() && World::LiveCollider(car->gameObject()))
                out.push_back(&car->gameObject());
        }
    return out;
}

namespace {

const engine::GameObject* Nearest(const std::vector<const engine::GameObject*>& all, const Vector3& at) {
    const engine::GameObject* best = nullptr;
    for (const engine::GameObject* go : all)
        if (!best || Flat(go->transform().position(), at) < Flat(best->transform().position(), at)) best = go;
    return best;
}

}  // namespace

bool LevelPlayer::FootRidePlan(const Vector3& at, Plan& plan) {
    // The bike's stand, while the course has anything left to ride through.
    std::vector<std::string> kinds(std::begin(vocab::kCourseKinds), std::end(vocab::kCourseKinds));
    kinds.push_back(vocab::kBikeStand);
    const World::Survey found = world_.Components(kinds);
    bool course = false;
    for (const char* kind : vocab::kCourseKinds)
        if (auto it = found.find(kind); it != found.end()) course = course || !it->second.empty();
    if (auto it = found.find(vocab::kBikeStand); course && it != found.end())
        for (const engine::Component* stand : it->second)
            if (const engine::Collider* c = World::LiveCollider(stand->gameObject()); c && c->isTrigger()) {
                plan.strategy = "board";
                plan.subject = &stand->gameObject();
                plan.goal = c->bounds().center();
                plan.arriveWithin = 0.3f;
                return true;
            }
    // The parked tank, while there is something for its cannon.
    if (!world_.Tagged(vocab::kTankTargetTag).empty())
        for (const engine::GameObject* tank : world_.Tagged(vocab::kParkedTank))
            if (World::LiveCollider(*tank)) {
                plan.strategy = "board";
                plan.subject = tank;
                plan.goal = tank->transform().position();
                plan.arriveWithin = 0;
                return true;
            }
    // Cars to destroy: far off, the buggy takes the player there; close, shoot them.
    const engine::GameObject* car = Nearest(TargetCars(), at);
    if (!car) return false;
    const Vector3 c = car->transform().position();
    if (!buggyDone_ && Flat(c, at) > 30) {
        if (world_.CanTap(vocab::kBuggyIn)) {
            plan.strategy = "board";
            plan.subject = car;
            plan.tap = vocab::kBuggyIn;
            return true;
        }
        for (const auto& [kind, vehicles] : world_.Components({vocab::kVehicle})) {
            const engine::GameObject* buggy = vehicles.empty() ? nullptr : &vehicles.front()->gameObject();
            if (!buggy) continue;
            plan.strategy = "board";
            plan.subject = buggy;
            plan.goal = buggy->transform().position();
            plan.arriveWithin = 1.5f;
            return true;
        }
    }
    plan.strategy = "destroy";
    plan.subject = car;
    plan.goal = c;
    plan.arriveWithin = 12;
    plan.run = Flat(c, at) > kRunBeyond * 2;
    plan.sight = car;
    plan.sightIsEnemy = true;
    return true;
}

bool LevelPlayer::RidePlan(const Mount& m, Plan& plan) {
    const Vector3 at = m.body->transform().position();
    if (m.ride == Ride::Dive) {
        for (const auto& [kind, zones] : world_.Components({vocab::kLandingZone}))
            for (const engine::Component* zone : zones)
                if (const engine::Collider* z = World::LiveCollider(zone->gameObject())) {
                    const Vector3 centre = z->bounds().center();
                    plan.strategy = "dive";
                    plan.subject = &zone->gameObject();
                    plan.goal = Vector3(centre.x, at.y, centre.z);
                    plan.arriveWithin = 2;
                    // Over the zone and low enough: the chute, before it opens by itself.
                    if (!chuteTapped_ && at.y - z->bounds().min.y < 150 && Flat(centre, at) < 15 &&
                        world_.CanTap(vocab::kChute)) {
                        plan.tap = vocab::kChute;
                        chuteTapped_ = true;
                    }
                    return true;
                }
        return false;
    }
    if (m.ride == Ride::Tank) {
        const engine::GameObject* target = Nearest(world_.Tagged(vocab::kTankTargetTag), at);
        if (!target) return false;
        plan.strategy = "tank";
        plan.subject = target;
        plan.goal = target->transform().position();
        plan.arriveWithin = 45;
        plan.sight = target;
        // Fire once the cannon points at it and the last shot's wait is over (an early press only
        // starts the wait again).
        const Vector3 to = target->transform().position() - at;
        const Vector3 f = m.body->transform().forward();
        const float off = engine::DeltaAngle(Degrees(std::atan2(f.x, f.z)), Degrees(std::atan2(to.x, to.z)));
        const double now = world_.Now();
        if (std::abs(off) < 3 && Flat(*plan.goal, at) < 70 && now - cannonAt_ > 2.3) {
            plan.tap = vocab::kTankFire;
            cannonAt_ = now;
        }
        return true;
    }
    // A bike or the buggy: the course first, the nearest point still ahead.
    std::vector<std::string> kinds(std::begin(vocab::kCourseKinds), std::end(vocab::kCourseKinds));
    kinds.push_back(vocab::kRelay);
    const Vector3 f = m.body->transform().forward();
    const engine::GameObject* best = nullptr;
    Vector3 bestAt(0);
    bool bestAhead = false;
    for (const auto& [kind, items] : world_.Components(kinds))
        for (const engine::Component* item : items) {
            if (kind == vocab::kRelay) {
                const nlohmann::json tags = world_.Field(*item, "tags");
                if (!tags.is_array() || std::find(tags.begin(), tags.end(), vocab::kBikeTag) == tags.end())
                    continue;
            }
            if (kind == std::string("CheckDistance")) {
                const nlohmann::json out = world_.Field(*item, "isout");
                if (!out.is_boolean() || !out.get<bool>()) continue;
            }
            const engine::Collider* c = World::LiveCollider(item->gameObject());
            const Vector3 p = c ? c->bounds().center() : item->gameObject().transform().position();
            if (kind != std::string("CheckDistance") && (!c || !c->isTrigger())) continue;
            const bool ahead = glm::dot(Vector3(p.x - at.x, 0, p.z - at.z), Vector3(f.x, 0, f.z)) > 0;
            if (best && (bestAhead && !ahead)) continue;
            if (best && ahead == bestAhead && Flat(p, at) >= Flat(bestAt, at)) continue;
            best = &item->gameObject();
            bestAt = p;
            bestAhead = ahead;
        }
    if (best) {
        plan.strategy = "ride";
        plan.subject = best;
        plan.goal = bestAt;
        plan.arriveWithin = 0;
        return true;
    }
    // The buggy to the cars, and out of it close by.
    const engine::GameObject* car = Nearest(TargetCars(), at);
    if (!car) return false;
    plan.strategy = "drive";
    plan.subject = car;
    plan.goal = car->transform().position();
    plan.arriveWithin = 20;
    if (Flat(*plan.goal, at) < plan.arriveWithin && world_.CanTap(vocab::kBuggyOut)) {
        plan.tap = vocab::kBuggyOut;
        buggyDone_ = true;
    }
    return true;
}

void LevelPlayer::TrackProgress(double now) {
    const bool newAim = plan_.strategy != progressPlay_ || plan_.subject.get() != progressSubject_.get();
    const float distance = plan_.goal ? Flat(player_->transform().position(), *plan_.goal) : 0.0f;
    const size_t enemies = LiveEnemies().size();
    // A car being shot at comes closer to its end with every hit.
    int health = 0;
    if (const engine::GameObject* car = plan_.strategy == "destroy" ? plan_.subject.get() : nullptr)
        if (const engine::Component* c = world_.ComponentOn(*car, vocab::kTargetCar))
            if (const nlohmann::json h = world_.Field(*c, "Health"); h.is_number()) health = h.get<int>();
    if (newAim || distance < bestDistance_ - 0.5f || enemies < enemiesLeft_ || health < healthLeft_)
        lastProgress_ = now;
    healthLeft_ = health;
    if (newAim || distance < bestDistance_) bestDistance_ = distance;
    progressPlay_ = plan_.strategy;
    progressSubject_ = plan_.subject;
    enemiesLeft_ = enemies;

    if (plan_.strategy.empty()) {
        if (idleSince_ < 0) idleSince_ = now;
        if (now - idleSince_ >= kIdleLimit) GiveUp(Cat({"nothing to do ", Where()}), true);
        lastProgress_ = now;
        return;
    }
    idleSince_ = -1;
    // A pick-up it does not come closer to is left where it lies.
    if (plan_.strategy == "resupply" && now - lastProgress_ >= kSupplyPatience) {
        outOfReach_.push_back(plan_.subject);
        lastProgress_ = now;
        return;
    }
    // Holding its ground within range of the enemy is not being stuck.
    if (plan_.strategy == "fight" && distance <= plan_.arriveWithin && plan_.sightIsEnemy) return;
    if (now - lastProgress_ >= kStuckLimit) GiveUp(Cat({"stuck ", Where(), ", ", plan_.strategy}));
}

void LevelPlayer::Steer() {
    const engine::GameObject* body = player_.get();
    const engine::GameObject* cam = camera_.get();
    if (!body || !cam) {
        hands_.Release();
        return;
    }
    if (plan_.ride == Ride::Vehicle || plan_.ride == Ride::Tank || plan_.ride == Ride::Dive) {
        SteerRide(*body);
        return;
    }
    const Vector3 at = body->transform().position();
    const Vector3 eye = cam->transform().position();
    const Vector3 forward = cam->transform().forward();

    // Which way to walk: along the corners of the walk, stopping inside the aim's reach.
    Vector3 move(0);
    if (plan_.goal && corner_ < walk_.size()) {
        while (corner_ + 1 < walk_.size() && Flat(at, walk_[corner_]) < 0.6f) ++corner_;
        const bool last = corner_ + 1 == walk_.size();
        Vector3 d = walk_[corner_] - at;
        d.y = 0;
        const float len = glm::length(d);
        if (len > 1e-3f && (!last || Flat(at, *plan_.goal) > plan_.arriveWithin)) move = d / len;
    }

    // Where to look: at the sight, else where it walks.
    std::optional<Vector3> look;
    if (const engine::GameObject* s = plan_.sight.get())
        look = AimPoint(*s, plan_.sightIsEnemy);
    else if (glm::length(move) > 0)
        look = eye + move * 10.0f;
    float yawError = 0, pitchError = 0;
    if (look) {
        const Vector3 to = *look - eye;
        const float flat = glm::length(Vector3(to.x, 0, to.z));
        yawError =
            engine::DeltaAngle(Degrees(std::atan2(forward.x, forward.z)), Degrees(std::atan2(to.x, to.z)));
        pitchError = Degrees(std::atan2(to.y, flat)) - Degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
    }
    hands_.Axis(vocab::kLookX, std::clamp(yawError * kYawGain, -1.0f, 1.0f));
    hands_.Axis(vocab::kLookY, std::clamp(pitchError * kPitchGain, -1.0f, 1.0f));

    // The sticks move relative to the way the camera faces.
    Vector3 f(forward.x, 0, forward.z);
    f = glm::length(f) > 1e-4f ? glm::normalize(f) : Vector3(0, 0, 1);
    const Vector3 right(f.z, 0, -f.x);
    const float v = glm::dot(move, f);
    hands_.Axis(vocab::kMoveX, glm::dot(move, right));
    hands_.Axis(vocab::kMoveY, v);
    hands_.Hold(vocab::kRun, plan_.run && v > 0.8f);

    bool fire = false;
    if (const engine::GameObject* s = plan_.sight.get(); s && plan_.sightIsEnemy) {
        const float range = glm::length(AimPoint(*s, true) - eye);
        fire = OnEnemy(crosshair_.get()) ||
               (range < kFireRange && std::abs(yawError) < 4 && std::abs(pitchError) < 6);
    }
    hands_.Hold(vocab::kFire, fire);
    // A car takes many rounds and the reserve runs dry: one grenade each, thrown from close by.
    const double now = world_.Now();
    if (const engine::GameObject* car = plan_.strategy == "destroy" ? plan_.subject.get() : nullptr;
        car && plan_.sight.get() == car && Flat(at, car->transform().position()) < 14 &&
        std::abs(yawError) < 4 && grenadeAt_.get() != car) {
        hands_.Press(vocab::kGrenade);
        grenadeAt_ = car;
    }

    // Walking into something: hop.
    if (now - lastMoveCheck_ >= 1.5) {
        if (glm::length(move) > 0 && Flat(at, lastPosition_) < 0.3f) hands_.Press(vocab::kJump);
        lastPosition_ = at;
        lastMoveCheck_ = now;
    }
}

// A ride steers by its own heading: the stick turns it towards the goal and the throttle follows how
// far off it points; the diver steers by the camera's heading, as its joystick does.
void LevelPlayer::SteerRide(const engine::GameObject& body) {
    const Vector3 at = body.transform().position();
    const bool dive = plan_.ride == Ride::Dive;
    const Vector3 heading = dive && camera_ ? camera_->transform().forward() : body.transform().forward();
    float off = 0, distance = 0;
    if (plan_.goal) {
        const Vector3 to = *plan_.goal - at;
        distance = Flat(*plan_.goal, at);
        off = engine::DeltaAngle(Degrees(std::atan2(heading.x, heading.z)), Degrees(std::atan2(to.x, to.z)));
    }
    const bool there = !plan_.goal || distance <= plan_.arriveWithin;
    if (dive) {
        hands_.Axis(vocab::kDiveX, there ? 0.0f : std::clamp(off / 30, -1.0f, 1.0f));
        hands_.Axis(vocab::kDiveY, there || std::abs(off) > 90 ? 0.0f : 1.0f);
        return;
    }
    hands_.Axis(vocab::kLookX, 0);
    hands_.Axis(vocab::kLookY, 0);
    if (plan_.ride == Ride::Tank) {
        hands_.Axis(vocab::kMoveX, std::clamp(off / 10, -1.0f, 1.0f));
        hands_.Axis(vocab::kMoveY, !there && std::abs(off) < 15 ? 1.0f : 0.0f);
        return;
    }
    hands_.Axis(vocab::kMoveX, std::clamp(off / 25, -1.0f, 1.0f));
    float throttle = std::abs(off) > 70 ? 0.3f : 1.0f;
    if (there) throttle = 0;
    if (plan_.strategy == "drive" && distance < plan_.arriveWithin + 10) throttle = 0.3f;  // creep in
    hands_.Axis(vocab::kMoveY, throttle);
}

}  // namespace autopilot
