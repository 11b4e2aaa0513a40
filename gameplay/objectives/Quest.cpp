/*
 * Runs a level's quest as a list of steps, one active at a time. QuestManager enables the quest of
 * the current level, and Quest::Update then polls the current step's CheckProgress each frame.
 * Steps finish by distance, by holding the view on an object, by collected items or by kills; all
 * of them just set isComplete, which Update reads to call Advance. Advance swaps to the next step
 * or, after the last, marks the game over and completes the level's Quest objective.
 */
#include "gameplay/objectives/Quest.h"

#include <cmath>

#include "core/GameManager.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/scenedata/registry.h"
#include "engine/single_instance.h"
#include "engine/ui.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/minimap/MiniMap.h"
#include "gameplay/objectives/Collectables.h"

namespace {
engine::SingleInstance<QuestManager> gQuestManager;

void SetText(engine::Text* t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

// ---------------------------------------------------------------- QuestObjective

void QuestObjective::Start() {
    quest = GetComponentInParent<Quest>();
}

engine::Text* QuestObjective::ObjectivesText() {
    LevelManager* m = LevelManager::Instance();
    return m ? m->Game_Elements.objectivesText : nullptr;
}

void QuestObjective::ShowDistance(float distance) const {
    // The distance is rounded down to whole metres: 12.8 shows as 12 M.
    SetText(ObjectivesText(), "Objective :\n " + description + "\n\nDistance :" +
                                  std::to_string(static_cast<long long>(std::floor(distance))) + " M");
}

void QuestObjective::CheckProgress() {
    // The latch keeps the sound from repeating. Quest::Update goes on polling a finished last step
    // while the game is already over, because the quest is then not marked completed.
    if (!isComplete || completionShown_) return;
    completionShown_ = true;
    if (LevelManager* m = LevelManager::Instance())
        engine::AudioSource::PlayClipAtPoint(m->SFX_Elements.LevelCompleteSFX, transform().position());
    gameObject().SetActive(false);
}

// ---------------------------------------------------------------- LocationObjectives

void LocationObjectives::Awake() {
    if (LevelManager* m = LevelManager::Instance()) player = m->PlayerMain;
}

void LocationObjectives::CheckProgress() {
    // Without a target or a player the distance is unknown, so the step stays open.
    if (!targetLocation || !player) return;
    const float d = engine::Distance(targetLocation->position(), player->transform().position());
    ShowDistance(d);
    // Exactly 5 units still counts as arrived.
    isComplete = d <= 5.0f;
    // The step's own object is the marker, so it leaves the map before the base class hides that
    // object.
    if (isComplete)
        if (LevelManager* m = LevelManager::Instance(); m && m->minimap)
            m->minimap->RemoveMarker(&gameObject());
    QuestObjective::CheckProgress();
}

// ---------------------------------------------------------------- TimedObjective

void TimedObjective::Awake() {
    if (LevelManager* m = LevelManager::Instance()) player = m->PlayerMain;
    // The camera is fetched once; a later change of main camera is not followed by the ray.
    cam = engine::Camera::main();
    interactiveLayer = engine::LayerMask::GetMask("Interactive Objs");
    // The bar is shared by the scene's levels; its range is this step's hold time.
    if (LevelManager* m = LevelManager::Instance();
        m && m->Game_Elements.timeObjectiveBar && totalPragress > 0)
        m->Game_Elements.timeObjectiveBar->maxValue(totalPragress);
}

void TimedObjective::CheckProgress() {
    if (isComplete) return;
    if (player) ShowDistance(engine::Distance(transform().position(), player->transform().position()));
    LevelManager* m = LevelManager::Instance();
    engine::Slider* bar = m ? m->Game_Elements.timeObjectiveBar : nullptr;
    engine::RaycastHit hit;
    // The player has to look at an object of the interactive layer from at most 1.5 units away;
    // other layers are left out by the mask.
    if (cam && engine::Physics::Raycast(cam->transform().position(), cam->transform().forward(), hit, 1.5f,
                                        interactiveLayer)) {
        if (currentTime <= totalPragress) currentTime += engine::Time::deltaTime();
        objectiveObject = hit.gameObject();
        if (bar) bar->gameObject().SetActive(true);
    } else {
        // Looking away loses all progress: the hold has to be continuous, not added up over
        // several looks.
        currentTime = 0;
        if (bar) bar->gameObject().SetActive(false);
    }
    if (bar) bar->value(currentTime);
    // With a hold time of 3, the step completes on the first frame whose summed time reaches 3. A
    // hold time of 0 completes at the first check even without a hit, hence the null test on
    // objectiveObject below.
    if (currentTime >= totalPragress) {
        isComplete = true;
        if (bar) bar->gameObject().SetActive(false);
        if (objectiveObject) {
            auto* anim = objectiveObject->GetComponent<engine::Animator>();
            if (!anim) anim = objectiveObject->GetComponentInChildren<engine::Animator>();
            if (anim) {
                // The hostage stands up and leaves with the player.
                anim->SetBool("Rescued", true);
                // Detached before the base class deactivates this step's object; a hostage still
                // parented below it would vanish too.
                objectiveObject->transform().SetParent(nullptr);
            }
        }
    }
    QuestObjective::CheckProgress();
}

// ---------------------------------------------------------------- CollectionObjectives

void CollectionObjectives::UpdateProgress() {
    // Collectables call this from PickUp. It sets only the flag, and the quest acts on it at its
    // next Update. Items picked up before the step's turn count as well, so a step can be complete
    // as soon as it becomes current.
    currentAmount += 1;
    if (currentAmount >= collectionAmount) isComplete = true;
}

void CollectionObjectives::CheckProgress() {
    QuestObjective::CheckProgress();
}

std::string CollectionObjectives::ToString() const {
    return std::to_string(currentAmount) + "/" + std::to_string(collectionAmount);
}

// ---------------------------------------------------------------- KillEnemyObjective

void KillEnemyObjective::OnEnable() {
    // Kills count only while the step is enabled, so those made during earlier steps are not
    // credited to it.
    listener_ = EventManager::StartListening("EnemyKilled",
                                             Guard(this, [](KillEnemyObjective& k) { k.EnemyKilled(); }));
}

void KillEnemyObjective::OnDisable() {
    // 0 stands for no listener, so disabling twice does not unsubscribe twice.
    if (listener_) EventManager::StopListening("EnemyKilled", listener_);
    listener_ = 0;
}

void KillEnemyObjective::EnemyKilled() {
    currentKill += 1;
    if (currentKill >= killAmount) isComplete = true;
}

void KillEnemyObjective::CheckProgress() {
    // The kill event can complete the step between two polls. Returning here does not hold the
    // quest up, since Quest::Update reads isComplete itself after the call.
    if (isFailed || isComplete) return;
    SetText(ObjectivesText(), description);
    QuestObjective::CheckProgress();
}

// ---------------------------------------------------------------- Quest

void Quest::Start() {
    currentObjective = 0;
    if (!objectives.empty() && objectives.front()) objectives.front()->gameObject().SetActive(true);
    LevelManager* m = LevelManager::Instance();
    // Registers the quest with the level as one objective, however many steps it has; Advance
    // completes that one at the end.
    if (m && m->currentLevel)
        m->currentLevel->AddObjective(ObjectiveTypes::Quest);
    else
        engine::Log::Warning("Quest '" + name() + "' started outside a level; it completes nothing");
}

void Quest::Update() {
    // Runs even before startQuest is set and after the quest is completed. Advance zeroes it
    // whenever a new step begins.
    timer += engine().time().deltaTime();
    if (questInfo.questCompleted || !startQuest) return;
    // An empty quest stops here and so never completes. A null entry likewise holds the quest at
    // its position.
    if (currentObjective < 0 || currentObjective >= static_cast<int32_t>(objectives.size())) return;
    QuestObjective* step = objectives[static_cast<size_t>(currentObjective)];
    if (!step) return;
    step->CheckProgress();
    if (step->isComplete) Advance();
}

void Quest::Advance() {
    LevelManager* m = LevelManager::Instance();
    engine::Text* text = m ? m->Game_Elements.objectivesText : nullptr;
    // With 3 steps, finishing steps 0 and 1 moves on, while finishing step 2 falls through to the
    // quest's end.
    if (currentObjective + 1 < static_cast<int32_t>(objectives.size())) {
        currentObjective += 1;
        // All steps are switched off first, whatever state the scene left them in, so that just
        // the next one ends up active.
        for (QuestObjective* o : objectives)
            if (o) o->gameObject().SetActive(false);
        QuestObjective* next = objectives[static_cast<size_t>(currentObjective)];
        if (next) {
            SetText(text, "Objective :\n" + next->description);
            next->gameObject().SetActive(true);
        }
        timer = 0;
        return;
    }
    auto& gm = GameManager::Instance();
    // If the game ended some other way first, the last step wins nothing: the quest stays
    // uncompleted and the level is not told.
    if (gm.gameover) return;
    // Both flags are set before the level is told. questCompleted also stops Update, so the
    // objective is reported once.
    questInfo.questCompleted = true;
    gm.gameover = true;
    SetText(text, "Succssess");
    if (m && m->currentLevel) m->currentLevel->ObjectiveCompleted(ObjectiveTypes::Quest);
    engine::Log::Debug("QuestCompleted");
    if (gm.CurrentLevel == 1) engine::Log::Debug("Objectives");
}

// ---------------------------------------------------------------- QuestManager

QuestManager* QuestManager::Instance() {
    return gQuestManager.recorded();
}

void QuestManager::Start() {
    // Recorded in Start rather than Awake, so code that runs earlier cannot get this manager
    // through Instance.
    gQuestManager.Record(this);
    const int32_t level = GameManager::Instance().CurrentLevel;
    // Levels count from 1 and the list from 0: level 2 uses quest[1]. The range is tested before
    // the slot is read, and an empty slot is treated like a level out of range.
    if (level < 1 || level > static_cast<int32_t>(quest.size()) || !quest[static_cast<size_t>(level - 1)]) {
        engine::Log::Warning("QuestManager '" + name() + "' has no quest for level " + std::to_string(level));
        return;
    }
    quest[static_cast<size_t>(level - 1)]->gameObject().SetActive(true);
}

void QuestManager::OnDestroy() {
    gQuestManager.Forget(this);
}

// ---------------------------------------------------------------- scene data

IRONVALE_RECORD(QuestInformation) {
    type.Field("name", &QuestInformation::name)
        .Field("summary", &QuestInformation::summary)
        .Field("hint", &QuestInformation::hint)
        .Field("dialogue", &QuestInformation::dialogue)
        .Field("questCompleted", &QuestInformation::questCompleted);
}

// Registered on the base, so the step types below get these fields through type.Base.
IRONVALE_COMPONENT(QuestObjective) {
    type.Field("name", &QuestObjective::name)
        .Field("description", &QuestObjective::description)
        .Field("descriptionEnd", &QuestObjective::descriptionEnd)
        .Field("isComplete", &QuestObjective::isComplete)
        .Field("isFailed", &QuestObjective::isFailed)
        .Field("isBonus", &QuestObjective::isBonus);
    type.Operation("UpdateProgress", &QuestObjective::UpdateProgress);
}

IRONVALE_COMPONENT(LocationObjectives) {
    type.Base<QuestObjective>();
    type.Field("targetLocation", &LocationObjectives::targetLocation);
}

// Only the hold time comes from the scene; Awake looks up the player, the camera and the layer
// mask.
IRONVALE_COMPONENT(TimedObjective) {
    type.Base<QuestObjective>();
    type.Field("totalPragress", &TimedObjective::totalPragress);
}

IRONVALE_COMPONENT(CollectionObjectives) {
    type.Base<QuestObjective>();
    type.Field("collectionAmount", &CollectionObjectives::collectionAmount)
        .Field("verb", &CollectionObjectives::verb)
        .Field("itemToCollect", &CollectionObjectives::itemToCollect)
        .Field("checkPoints", &CollectionObjectives::checkPoints);
    type.Operation("ObjectiveFailed", &CollectionObjectives::ObjectiveFailed);
}

IRONVALE_COMPONENT(KillEnemyObjective) {
    type.Base<QuestObjective>();
    type.Field("killAmount", &KillEnemyObjective::killAmount);
    type.Operation("ObjectiveFailed", &KillEnemyObjective::ObjectiveFailed);
}

IRONVALE_COMPONENT(Quest) {
    type.Field("questInfo", &Quest::questInfo)
        .Field("objectives", &Quest::objectives)
        .Field("timeBetweenNextObjective", &Quest::timeBetweenNextObjective)
        .Field("startQuest", &Quest::startQuest);
}

IRONVALE_COMPONENT(QuestManager) {
    // The order of this list is the level order, as Start picks the quest by level number.
    type.Field("quest", &QuestManager::quest);
    type.Instance([] { return QuestManager::Instance(); });
}
