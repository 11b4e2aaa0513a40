/*
 * Runs a training scene as a chain of steps with one current at a time. Steps add themselves to
 * the manager's list in Awake, which has to happen before the manager's Start picks the lowest
 * order. From then on Update polls the current step, whose Complete() leads through
 * CompleteTutorial and StepFrom to the next one. When StepFrom finds none, Finish shows the
 * closing text and loads the character selection scene after a delay.
 */
#include "gameplay/tutorials/TutorialManager.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/registry.h"
#include "engine/ui.h"
#include "frontend/boot/SceneMap.h"

namespace {
engine::Ref<TutorialManager> gInstance;

constexpr const char* kAmmoPick = "AmmoPick";
constexpr const char* kCompletedText = "You Have Completed The \n\n Training";
}  // namespace

// ---------------------------------------------------------------- steps

void Tutorial::Awake() {
    // Instance() searches the scene when no manager is recorded yet, so a step may wake before its
    // manager.
    manager_ = TutorialManager::Instance();
    if (TutorialManager* m = manager_.get()) m->tutorials.push_back(this);
}

void Tutorial::OnDestroy() {
    // The manager holds plain pointers to its steps, so the list and currentTutorial must both let
    // go of a dying step before Update or StepFrom follows them.
    if (TutorialManager* m = manager_.get()) {
        std::erase(m->tutorials, this);
        if (m->currentTutorial == this) m->currentTutorial = nullptr;
    }
}

void Tutorial::Complete() {
    if (TutorialManager* m = manager_.get(); m && m->currentTutorial == this) m->CompleteTutorial();
}

void KeyTutorial::CheckIfHappening() {
    const engine::Input& input = engine().input();
    const auto pressed =
        std::find_if(keys.begin(), keys.end(), [&](const std::string& k) { return input.GetButtonDown(k); });
    // One button at most is struck off per check, and a name listed twice needs two presses. An
    // empty list completes the step at once.
    if (pressed != keys.end()) keys.erase(pressed);
    if (keys.empty()) Complete();
}

void MovementTutorial::CheckIfHappening() {
    const engine::Input& input = engine().input();
    if (input.GetAxis("Joystick Move X") > 0 || input.GetAxis("Joystick Move Y") > 0)
        timer += engine().time().deltaTime();
    // Nothing here resets timer, so separate pushes add up: 1.5 s and later 0.5 s satisfy a
    // movementTime of 2.
    if (timer >= movementTime) Complete();
}

void PickUpTutorial::OnEnable() {
    // Listening starts in OnEnable, not at the step's turn, so a pick made during an earlier step
    // is kept in picked and completes this one on its first check.
    listener_ = EventManager::StartListening(kAmmoPick, Guard(this, [](PickUpTutorial& t) {
                                                 engine::Log::Debug("Ammo Picked");
                                                 t.picked = true;
                                             }));
}

void PickUpTutorial::OnDisable() {
    // A scene being unloaded takes its event hub along with the listeners.
    if (listener_ && !engine().unloading()) EventManager::StopListening(kAmmoPick, listener_);
    listener_ = 0;
}

void PickUpTutorial::CheckIfHappening() {
    if (picked) Complete();
}

// ---------------------------------------------------------------- manager

TutorialManager* TutorialManager::Instance() {
    if (TutorialManager* m = gInstance.get()) return m;
    TutorialManager* found = engine::Engine::HasCurrent()
                                 ? engine::Engine::Current().FindObjectOfType<TutorialManager>()
                                 : nullptr;
    if (!found) {
        engine::Log::Error("No Tutorial Manager Instance In The Scene");
        return nullptr;
    }
    gInstance = found;
    return found;
}

void TutorialManager::Awake() {
    gInstance = this;
}

void TutorialManager::OnDestroy() {
    if (gInstance.get() == this) gInstance.reset();
}

void TutorialManager::Start() {
    MakeCurrent(StepFrom(0));
}

void TutorialManager::Update() {
    if (currentTutorial) currentTutorial->CheckIfHappening();
}

// A linear search, so the list needs no sorting. With orders 0, 2 and 5, StepFrom(3) gives the
// step at 5 and StepFrom(6) gives null. Orders must differ: CompleteTutorial asks from order + 1,
// which passes over a second step of the same order.
Tutorial* TutorialManager::StepFrom(int32_t order) const {
    Tutorial* best = nullptr;
    for (Tutorial* t : tutorials)
        if (t->order >= order && (!best || t->order < best->order)) best = t;
    return best;
}

void TutorialManager::MakeCurrent(Tutorial* step) {
    if (!step) {
        Finish();
        return;
    }
    currentTutorial = step;
    if (expText) expText->text = step->explanation;
}

void TutorialManager::CompleteTutorial() {
    if (finished_ || !currentTutorial) return;
    MakeCurrent(StepFrom(currentTutorial->order + 1));
}

void TutorialManager::Finish() {
    // The flag makes later calls return, so the scene load is queued a single time. A scene with
    // no steps gets here straight from Start.
    if (finished_) return;
    finished_ = true;
    currentTutorial = nullptr;
    if (expText) expText->text = kCompletedText;
    Invoke("LoadSelection", kLeaveDelay, [this] {
        if (loading) loading->SetActive(true);
        GameManager::Instance().CurrentLevel = 0;
        engine().scenes().LoadScene(scene_map::kCharacterSelectionName);
    });
}

IRONVALE_COMPONENT(Tutorial) {
    type.Field("order", &Tutorial::order).Field("explanation", &Tutorial::explanation);
}

IRONVALE_COMPONENT(KeyTutorial) {
    type.Base<Tutorial>().Field("keys", &KeyTutorial::keys);
}

IRONVALE_COMPONENT(MovementTutorial) {
    type.Base<Tutorial>().Field("movementTime", &MovementTutorial::movementTime);
}

IRONVALE_COMPONENT(PickUpTutorial) {
    type.Base<Tutorial>().Field("ammoId", &PickUpTutorial::ammoId);
}

IRONVALE_COMPONENT(TutorialManager) {
    type.Field("expText", &TutorialManager::expText).Field("loading", &TutorialManager::loading);
    type.Operation("CompleteTutorial", &TutorialManager::CompleteTutorial);
    type.Instance([] { return TutorialManager::Instance(); });
}
