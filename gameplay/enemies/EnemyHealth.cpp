/*
 * Shows enemy health on a bar and handles what an enemy drops and how its cloak looks.
 * EnemyHealthFiller copies a SoldierHealth value into an image as a fraction, but only when
 * DamageHealthBar is called, so that call belongs after the health has changed. FillBAR turns the
 * fill of its own image into text each frame. PickupSpawner and InvincibilityCloak work apart from
 * the bars.
 */
#include "gameplay/enemies/EnemyHealth.h"

#include <charconv>

#include "engine/engine.h"
#include "engine/renderer.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "gameplay/enemies/EnemyAi.h"
#include "gameplay/tactical_ai/SoldierHealth.h"

// ---------------------------------------------------------------- FillBAR

std::string FillBAR::Label(float fill) {
    char buf[32];
    // Writes the shortest digits that give the same float, so 0.5 reads "50 / 100" and 0.125 reads
    // "12.5 / 100". No terminating zero is written, so r.ptr marks the end.
    const auto r = std::to_chars(buf, buf + sizeof buf, fill * 100.0f);
    return std::string(buf, r.ptr) + " / 100";
}

void FillBAR::Update() {
    auto* image = GetComponent<engine::Image>();
    // Read back from the image every frame, so code that changes the fill need not touch the text.
    if (text && image) text->text = Label(image->fillAmount());
}

// ---------------------------------------------------------------- EnemyHealthFiller

void EnemyHealthFiller::Awake() {
    enabled(true);
}

void EnemyHealthFiller::Start() {
    // The health at this moment becomes the full bar; damage taken earlier is not shown.
    if (auto* health = GetComponent<SoldierHealth>()) starting_HP = health->health;
}

void EnemyHealthFiller::DamageHealthBar() {
    auto* health = GetComponent<SoldierHealth>();
    if (!health) return;
    current_Hp = health->health;
    // 75 left of 150 gives 0.5. A starting value of zero gives an empty bar instead of a division
    // by zero, and that hides the canvas as well.
    const float fill = starting_HP > 0 ? health->health / starting_HP : 0;
    if (healthFillHUD) healthFillHUD->fillAmount(fill);
    if (fill <= 0 && HealthCanves) HealthCanves->SetActive(false);
}

void EnemyHealthFiller::Update() {
    if (healthFillHUD) FaceMainCamera(HealthCanves);
}

// ---------------------------------------------------------------- PickupSpawner

engine::GameObject* PickupSpawner::Spawn(const engine::Transform& body) {
    if (pickups.empty()) return nullptr;
    auto& random = engine().random();
    const int count = static_cast<int>(pickups.size());
    // The upper bound must be exclusive, since the result is used as an index.
    if (isRandom || pickupIndex < 0 || pickupIndex >= count) pickupIndex = random.Range(0, count);
    // The chosen index is kept, yet the template dropped is drawn again from the whole list.
    const auto& tpl = pickups[static_cast<size_t>(random.Range(0, count))];
    // An empty slot in the list can be drawn too, and then nothing drops.
    if (!tpl) return nullptr;
    return engine().Instantiate(*tpl, body.position(), body.rotation());
}

// ---------------------------------------------------------------- InvincibilityCloak

void InvincibilityCloak::OnEnable() {
    if (!targetRenderer) return;
    auto* health = GetComponentInParent<SoldierHealth>();
    // Read only when the component is enabled; a later change of the flag shows at the next
    // enabling.
    const bool invincible = health && health->invincible;
    targetRenderer->SetMaterial(static_cast<size_t>(materialIndex < 0 ? 0 : materialIndex),
                                invincible ? invincibilityMaterial : normalMaterial);
}

void InvincibilityCloak::StartBlinkingDeath(float removalDelay) {
    StartCoroutine(BlinkingDeath(removalDelay));
}

engine::Routine InvincibilityCloak::BlinkingDeath(float removalDelay) {
    // Twenty steps of 0.05 seconds take 1 second, so the blinking ends about 0.15 seconds before
    // the delay is up. A delay of 5 starts it at 3.85; one below 1.15 starts it at once. Real time
    // keeps slow motion from stretching it.
    const float wait = removalDelay - 1.15f;
    if (wait > 0) co_await engine::WaitForSecondsRealtime(wait);
    if (!targetRenderer) co_return;
    // An even number of toggles leaves the body as active as it was before.
    for (int i = 0; i < 20; ++i) {
        engine::GameObject& body = targetRenderer->gameObject();
        body.SetActive(!body.activeSelf());
        co_await engine::WaitForSecondsRealtime(0.05f);
    }
}

// ---------------------------------------------------------------- scene data

IRONVALE_COMPONENT(FillBAR) {
    type.Field("text", &FillBAR::text);
}
IRONVALE_COMPONENT(EnemyHealthCanves) {}

IRONVALE_COMPONENT(EnemyHealthFiller) {
    type.Field("healthFillHUD", &EnemyHealthFiller::healthFillHUD)
        .Field("HealthCanves", &EnemyHealthFiller::HealthCanves);
}

IRONVALE_COMPONENT(PickupSpawner) {
    type.Field("isRandom", &PickupSpawner::isRandom)
        .Field("pickupIndex", &PickupSpawner::pickupIndex)
        .Field("pickups", &PickupSpawner::pickups);
}

IRONVALE_COMPONENT(InvincibilityCloak) {
    type.Field("targetRenderer", &InvincibilityCloak::targetRenderer)
        .Field("materialIndex", &InvincibilityCloak::materialIndex)
        .Field("normalMaterial", &InvincibilityCloak::normalMaterial)
        .Field("invincibilityMaterial", &InvincibilityCloak::invincibilityMaterial);
}
