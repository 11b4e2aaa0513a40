#include "autopilot/level_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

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

bool LevelPlayer::InControl() const {
    return world_.TimeScale() > 0 && world_.Shown(vocab::kControls) && world_.AlphaOf(vocab::kHud) > 0.5f &&
           world_.Player() && world_.MainCamera();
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
    if (!player_ || !camera_) {
        player_ = world_.Player();
        camera_ = &world_.MainCamera()->gameObject();
        crosshair_ = world_.Find(vocab::kCrosshair);
    }
    if (controlSince_ < 0) {
        controlSince_ = now;
        lastProgress_ = now;
        lastMoveCheck_ = now;
        lastPosition_ = player_->transform().position();
        state_ = State::Playing;
    }

    plan_ = Choose();
    if (plan_.goal) {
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
    static const std::vector<std::string> kKinds = {vocab::kLookStep,     vocab::kPlaceStep,
                                                    vocab::kItemKinds[0], vocab::kItemKinds[1],
                                                    vocab::kHostage,      vocab::kRescueZone};
    const World::Survey found = world_.Components(kKinds);
    auto all = [&](const char* kind) -> const std::vector<const engine::Component*>& {
        static const std::vector<const engine::Component*> kNone;
        auto it = found.find(kind);
        return it == found.end() ? kNone : it->second;
    };
    const Vector3 at = player_->transform().position();
    const Vector3 eye = camera_->transform().position();
    Plan plan;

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

    // Things to pick up: walk into the nearest.
    float nearest = std::numeric_limits<float>::max();
    for (const char* kind : vocab::kItemKinds)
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
        plan.arriveWithin = seen ? kEngageRange : 2;
        plan.run = range > kEngageRange * 2;
    }
    if (seen && (plan.strategy == "fight" || range < kSpotRange)) {
        plan.sight = enemy;
        plan.sightIsEnemy = true;
    }
    return plan;
}

void LevelPlayer::TrackProgress(double now) {
    const bool newAim = plan_.strategy != progressPlay_ || plan_.subject.get() != progressSubject_.get();
    const float distance = plan_.goal ? Flat(player_->transform().position(), *plan_.goal) : 0.0f;
    const size_t enemies = LiveEnemies().size();
    if (newAim || distance < bestDistance_ - 0.5f || enemies < enemiesLeft_) lastProgress_ = now;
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

    // Walking into something: hop.
    const double now = world_.Now();
    if (now - lastMoveCheck_ >= 1.5) {
        if (glm::length(move) > 0 && Flat(at, lastPosition_) < 0.3f) hands_.Press(vocab::kJump);
        lastPosition_ = at;
        lastMoveCheck_ = now;
    }
}

}  // namespace autopilot
