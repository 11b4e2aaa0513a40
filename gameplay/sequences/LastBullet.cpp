/*
 * Flies a bullet object to a target with a tween, and lets the arrival callback decide what
 * follows. ShootBullet places the bullet and starts the tween, Arrived runs when it ends, and Stop
 * cuts it short. The ignoreLastCall flag travels with the shot: false leads to the voice line and
 * the end of the level, true to the marked enemy's death animation alone. BulletEffectCall starts
 * the second kind as soon as its scene object starts.
 */
#include "gameplay/sequences/LastBullet.h"

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/scenedata/registry.h"
#include "engine/tween/tween.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/vehicles/LevelVehicles.h"
#include "monetization/Vardenix.h"

void LastBulletEffect::ShootBullet(engine::Transform* startPostion, engine::Transform* endPostion,
                                   bool ignoreLastCall) {
    if (!startPostion || !endPostion || !Bullet) return;
    engine::Transform* muzzle = player ? player->BulletPosition : nullptr;
    if (player) {
        // The player is placed before the muzzle is read, so a muzzle attached to the player is
        // already at the start point when the bullet copies it.
        player->transform().position(startPostion->position());
        player->transform().rotation(startPostion->rotation());
    }
    // The last shot's arrival hid the visible bullet; a new shot flies with it again.
    if (engine::Transform* visible = Bullet->transform().GetChild(0)) visible->gameObject().SetActive(true);
    if (muzzle) {
        // The muzzle turns first because the bullet takes over its rotation below. Without a
        // muzzle the bullet leaves from wherever it stands.
        muzzle->LookAt(*endPostion);
        Bullet->transform().position(muzzle->position());
        Bullet->transform().rotation(muzzle->rotation());
    }
    // Chest height of the target; the target itself stays where it fell.
    const engine::Vector3 hit = endPostion->position() + engine::Vector3(0, 2, 0);
    if (gameObject().activeInHierarchy() && !ignoreLastCall) StartCoroutine(VoiceOverLater());
    flying_ = true;
    // A target at (10, 0, 5) gives a flight to (10, 2, 5) in 7 seconds. The flag is captured by
    // value because the callback runs long after this call has returned.
    engine::tween::Move(Bullet->transform(), hit, kFlightSeconds,
                        Guard(this, [ignoreLastCall](LastBulletEffect& e) { e.Arrived(ignoreLastCall); }));
}

void LastBulletEffect::Stop() {
    // The tween is found by its target object, and flying_ limits the kill to a flight that has
    // not arrived yet.
    if (flying_ && Bullet) engine::tween::Kill(*Bullet);
    flying_ = false;
    gameObject().SetActive(false);
}

engine::Routine LastBulletEffect::VoiceOverLater() {
    // Waits as long as the flight lasts, but on the real clock, so the time scale does not stretch
    // it.
    co_await engine::WaitForSecondsRealtime(kFlightSeconds);
    if (LevelManager* level = LevelManager::Instance()) level->EnemyDeathVoiceOver();
}

void LastBulletEffect::Arrived(bool ignoreLastCall) {
    flying_ = false;
    engine::Log::Debug("Last bullet: hit");
    if (engine::Transform* visible = Bullet ? Bullet->transform().GetChild(0) : nullptr)
        visible->gameObject().SetActive(false);
    if (BloodSplashParticleSystem) BloodSplashParticleSystem->Play(true);
    // A scripted shot stops here, before the level is touched.
    if (ignoreLastCall) {
        if (EnemytoDie)
            if (auto* anim = EnemytoDie->GetComponent<engine::Animator>()) anim->Play("Die");
        gameObject().SetActive(true);
        return;
    }
    if (LevelManager* level = LevelManager::Instance()) level->LevelClear();
    gameObject().SetActive(true);
    if (Vardenix* v = Vardenix::Instance()) v->hideBigBanner(0);
}

void LastBulletPlayer::Start() {
    // The shooter stays hidden in a level that has a helicopter.
    if (Helicopter::Instance()) gameObject().SetActive(false);
}

void BulletEffectCall::Start() {
    // The member hides the class of the same name, so the type needs the leading colons.
    auto* sequence = LastBulletEffect ? LastBulletEffect->GetComponent<::LastBulletEffect>() : nullptr;
    if (!sequence || !StartPoint || !EndPoint) return;
    // The bullet flies only while its sequence is shown, and a cutscene's shot is there to be seen.
    LastBulletEffect->SetActive(true);
    sequence->ShootBullet(&StartPoint->transform(), &EndPoint->transform(), true);
}

IRONVALE_COMPONENT(LastBulletEffect) {
    type.Field("Bullet", &LastBulletEffect::Bullet)
        .Field("EnemytoDie", &LastBulletEffect::EnemytoDie)
        .Field("player", &LastBulletEffect::player)
        .Field("BloodSplashParticleSystem", &LastBulletEffect::BloodSplashParticleSystem)
        .Field("MinimiumDistance", &LastBulletEffect::MinimiumDistance);
}

IRONVALE_COMPONENT(LastBulletPlayer) {
    type.Field("BulletPosition", &LastBulletPlayer::BulletPosition);
}

IRONVALE_COMPONENT(BulletEffectCall) {
    type.Field("LastBulletEffect", &BulletEffectCall::LastBulletEffect)
        .Field("StartPoint", &BulletEffectCall::StartPoint)
        .Field("EndPoint", &BulletEffectCall::EndPoint);
}
