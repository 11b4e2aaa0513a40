/*
 * Shows the attack buttons one at a time, with a fading image between them, while some scene
 * objects are hidden. Awake decides from the store whether the tutorial runs, Start hides the
 * objects, and ShowNext presents the item at tutorialCount. A click raises the count and starts
 * ShowNext again, until no item is left and Finish records the result and restores the objects.
 */
#include "gameplay/tutorials/Tutorials.h"

#include "engine/engine.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "engine/ui.h"

namespace {
engine::SingleInstance<Tutorials> gInstance;
}  // namespace

Tutorials* Tutorials::instance() {
    return gInstance.recorded();
}

namespace {
constexpr float kFadeInAfter = 1, kFadeOutAfter = 0.5f, kFadeSeconds = 2;

}  // namespace

void Tutorials::Awake() {
    if (engine().store().GetInt(kDoneKey, 0) == 1) {
        isTutorialPlay = false;
        if (fadeimg) fadeimg->enabled(false);
        return;
    }
    isTutorialPlay = true;
    gInstance.Record(this);
}

void Tutorials::OnDestroy() {
    gInstance.Forget(this);
}

void Tutorials::Start() {
    if (!isTutorialPlay) return;
    for (engine::GameObject* go : itemsToDeactivate) engine::SetActive(go, false);
    StartCoroutine(ShowNext(kFirstDelay));
}

engine::Routine Tutorials::ShowNext(float delay) {
    StartCoroutine(FadeIn());
    // With the 3 s delay between items, the fade in runs from 1 s to 3 s, the item appears at 3 s
    // and the fade out starts at 3.5 s.
    co_await engine::WaitForSeconds(delay);
    StartCoroutine(FadeOut());
    // Clicks count again from here; during the wait the flag left set by the last click blocks a
    // second one.
    istutrialClicked = false;
    if (tutorialCount >= static_cast<int32_t>(tutorialItem.size())) {
        Finish();
        co_return;
    }
    // Points into tutorialItem, so the vector must not be resized while an item is current.
    currentTutorial = &tutorialItem[static_cast<size_t>(tutorialCount)];
    engine::SetActive(currentTutorial->AttackBtn, true);
    // The timed attack does not raise tutorialCount itself; onTutorialClicked does that, and
    // cancels this timer.
    Invoke("AutoAttack", kAutoAttackDelay, [this] {
        if (currentTutorial) currentTutorial->Attack.Invoke();
    });
}

engine::Routine Tutorials::FadeIn() {
    co_await engine::WaitForSeconds(kFadeInAfter);
    if (fadeimg) fadeimg->CrossFadeAlpha(1, kFadeSeconds, false);
}

engine::Routine Tutorials::FadeOut() {
    co_await engine::WaitForSeconds(kFadeOutAfter);
    if (fadeimg) fadeimg->CrossFadeAlpha(0, kFadeSeconds, false);
}

void Tutorials::onTutorialClicked() {
    if (!isTutorialPlay || istutrialClicked || !currentTutorial) return;
    istutrialClicked = true;
    engine::SetActive(currentTutorial->AttackBtn, false);
    CancelInvoke("AutoAttack");
    ++tutorialCount;
    StartCoroutine(ShowNext(kNextDelay));
}

void Tutorials::Finish() {
    engine().store().SetInt(kDoneKey, 1);
    engine().store().Save();
    for (engine::GameObject* go : itemsToDeactivate) engine::SetActive(go, true);
    if (fadeimg) fadeimg->enabled(false);
    if (currentTutorial) engine::SetActive(currentTutorial->AttackBtn, false);
    // Over: a late click on a button left over counts for nothing.
    isTutorialPlay = false;
}

IRONVALE_RECORD(Tutorialitem) {
    type.Field("Attack", &Tutorialitem::Attack).Field("AttackBtn", &Tutorialitem::AttackBtn);
}

IRONVALE_COMPONENT(Tutorials) {
    type.Field("itemsToDeactivate", &Tutorials::itemsToDeactivate)
        .Field("tutorialItem", &Tutorials::tutorialItem)
        .Field("fadeimg", &Tutorials::fadeimg);
    type.Operation("onTutorialClicked", &Tutorials::onTutorialClicked);
    type.Instance([] { return Tutorials::instance(); });
}
