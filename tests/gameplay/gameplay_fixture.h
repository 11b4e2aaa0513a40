/*
 * Play stores the test's level list and the level count, sets the session values in GameManager,
 * then loads scene 4, whose registered builder is BuildScene. The builder creates the world and
 * fills the fixture's protected pointers, and a test then drives and reads the scene through them.
 * Before Play those pointers are null and the helpers that go through LevelManager have nothing to
 * work on. Levels are built inactive, so their content is complete before the level session
 * switches one on. Damage reaches a test through PlayerStandIn, which keeps amounts and times side
 * by side.
 */
#pragma once
// A gameplay scene built in code for the objective and enemy tests: ground, the level session with
// its HUD, an event hub, a player stand-in that records the damage it takes, and levels whose content
// each test adds.
#include <functional>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Preferences.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/physics/colliders.h"
#include "engine/physics/navigation.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui.h"
#include "gameplay/enemies/EnemyHealth.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/minimap/MiniMap.h"
#include "tests/harness/harness.h"

namespace gameplay_test {

using GameModes = GameManager::GameModes;
using engine::GameObject;
using engine::Vector3;

// Stands in for the player: a capsule that takes "Damage" sent up from what it is hit on.
class PlayerStandIn : public engine::Component {
  public:
    // Entry i here and entry i of hitTimes belong to the same hit, because the message handler
    // appends to both. Clear them together or the pairs no longer match.
    std::vector<float> hits;      // damage per hit
    std::vector<float> hitTimes;  // game time of each hit
    float total() const {
        float t = 0;
        for (float h : hits) t += h;
        return t;
    }

  protected:
    // The handler is registered on waking, so a hit sent before that is not recorded. It captures
    // this and therefore relies on the component staying alive while messages can arrive.
    void Awake() override {
        OnMessage("Damage", [this](const engine::MessageArg& a) {
            hits.push_back(engine::MessageFloat(a));
            hitTimes.push_back(engine().time().time());
        });
    }
};

class GameplayFixture : public testing_harness::EngineFixture {
  protected:
    // The defaults give an empty level: objective 0, spawn at the origin and no build function,
    // which BuildScene checks for before calling.
    struct Level {
        int objective = 0;
        Vector3 spawn{0, 0, 0};
        std::function<void(GameObject* level)> build;  // adds the level's content (before it wakes)
    };

    // Plays level `number` of `mode`; `levels` fills levels 1, 2, ... (missing ones are empty).
    void Play(GameModes mode, int number, std::vector<Level> levels, int levelCount = 0) {
        // The session values go in before the scene loads, so they are already in place when the
        // scene's components first run.
        auto& gm = GameManager::Instance();
        gm.gameMode = mode;
        gm.CurrentLevel = number;
        gm.SessionStatus = 1;
        levels_ = std::move(levels);
        // The count is the largest of the three sizes, so the level to play always has an object.
        // With number 3, one entry in the list and levelCount 0 it is max(0, max(3, 1)) = 3, and
        // levels 2 and 3 use the default setup. A larger levelCount keeps the played level from
        // being the last one.
        count_ = std::max<int>(levelCount, std::max<int>(number, static_cast<int>(levels_.size())));
        // The builder reads levels_ and count_ each time it runs, so a reload of scene 4 builds
        // the same levels again. It captures this, which ties the registration to the fixture's
        // lifetime.
        E().scenes().Register(4, "GamePlay", [this](engine::Engine& e) { BuildScene(e); });
        E().scenes().LoadImmediately(4);
        Step();  // level start
    }

    // The position is set after parenting and through position(), not localPosition(), so pos is a
    // place in the world and not an offset from the parent.
    GameObject* Make(const std::string& name, GameObject* parent = nullptr, Vector3 pos = {0, 0, 0}) {
        GameObject* go = E().CreateGameObject(name, parent);
        go->transform().position(pos);
        return go;
    }

    GameObject* Box(const std::string& name, GameObject* parent, Vector3 pos, Vector3 size,
                    bool trigger = false) {
        GameObject* go = Make(name, parent, pos);
        go->AddComponent<engine::BoxCollider>(size)->isTrigger(trigger);
        return go;
    }

    // A moving body: colliders that follow the object and are not level geometry.
    static void Body(GameObject* go) { go->AddComponent<engine::Rigidbody>()->isKinematic(true); }

    // Syncing hands the new position to physics at once. Without it, a query made before the next
    // step could still find the object's colliders at the old place.
    void PlaceTo(GameObject* go, Vector3 pos) {
        go->transform().position(pos);
        engine::Physics::SyncTransforms();
    }

    // Controller, Won and Lost go through this pointer without a null check, so call them after
    // Play.
    LevelManager* M() { return LevelManager::Instance(); }
    LevelController* Controller() { return M()->currentLevel; }
    int Coins() { return Preferences::Instance().Coins(); }
    // Won and Lost both need a decided outcome, so both are false while the level is running and
    // they can't be true together.
    bool Won() { return M()->outcomeDecided() && !GameManager::Instance().IsLost(); }
    bool Lost() { return M()->outcomeDecided() && GameManager::Instance().IsLost(); }

    GameObject* player = nullptr;
    PlayerStandIn* hurt = nullptr;
    engine::Camera* camera = nullptr;
    engine::Text* objectivesText = nullptr;
    engine::Text* killText = nullptr;
    engine::Slider* timeBar = nullptr;
    engine::AudioSource* fx = nullptr;
    engine::AudioSource* voice = nullptr;
    GameObject* complete = nullptr;
    GameObject* failed = nullptr;
    GameObject* reward = nullptr;
    MiniMap* minimap = nullptr;
    // Index 0 is level 1, in the same order as LevelManager's Levels.
    std::vector<GameObject*> levelObjects;
    // The scene's enemy templates (LevelManager.EnemiesPrefab), set before Play.
    std::vector<std::shared_ptr<const engine::Template>> prefabs;

  private:
    // The objects the manager refers to are created first and its fields are filled after it is
    // added. This relies on the level start coming later, in the Step that follows the load in
    // Play.
    void BuildScene(engine::Engine& e) {
        // The centre at y -0.5 with a height of 1 puts the top face at -0.5 + 0.5 = 0, the height
        // on which the player and the default spawn points stand.
        Box("Ground", nullptr, {0, -0.5f, 0}, {300, 1, 300});
        Make("Events")->AddComponent<EventManager>();
        auto* hud = Make("HUD");
        objectivesText = Make("Objectives", hud)->AddComponent<engine::Text>();
        killText = Make("KillCount", hud)->AddComponent<engine::Text>();
        auto* barObject = Make("TimeObjectiveBar", hud);
        timeBar = barObject->AddComponent<engine::Slider>();
        barObject->SetActive(false);
        complete = Make("LevelComplete", hud);
        auto* final = Make("FinalComplete", hud);
        failed = Make("LevelFailed", hud);
        reward = Make("RewardedPanel", hud);
        // The panels start hidden, so a test can take an active panel as a sign that the session
        // has shown it.
        for (auto* p : {complete, final, failed, reward}) p->SetActive(false);
        minimap = Make("Minimap", hud)->AddComponent<MiniMap>();
        fx = Make("FX")->AddComponent<engine::AudioSource>();
        voice = Make("Voice")->AddComponent<engine::AudioSource>();
        voice->clip = engine::AudioClip::Create("enemy_death_voice", 1.8f);

        // The health bar copied onto every gunman.
        auto* canvas = Make("EnemyHealthCanves");
        canvas->AddComponent<EnemyHealthCanves>();
        auto* fill = Make("Fill", canvas);
        fill->AddComponent<engine::Image>();
        fill->AddComponent<FillBAR>();
        // The original is switched off after its children are attached, and is handed to
        // LevelManager below as the object to copy.
        canvas->SetActive(false);

        player = Make("Player");
        player->tag("Player");
        // A height of 2 centred at y 1 spans y 0 to 2, which puts the player's origin at its feet.
        player->AddComponent<engine::CapsuleCollider>(0.5f, 2.0f, Vector3(0, 1, 0));
        Body(player);
        hurt = player->AddComponent<PlayerStandIn>();
        auto* eye = Make("Camera", player, {0, 1.6f, 0});
        eye->tag("MainCamera");
        camera = eye->AddComponent<engine::Camera>();

        auto* m = Make("LevelManager")->AddComponent<LevelManager>();
        auto* levelsParent = Make("Levels");
        // The builder runs again when the scene reloads, and without this the list would keep
        // pointers to the previous scene's levels ahead of the new ones.
        levelObjects.clear();
        for (int i = 0; i < count_; ++i) {
            const Level setup =
                i < static_cast<int>(levels_.size()) ? levels_[static_cast<size_t>(i)] : Level{};
            auto* lv = Make("Level" + std::to_string(i + 1), levelsParent);
            // Switching the level off before adding anything keeps its components from waking half
            // set up, before their fields are assigned.
            lv->SetActive(false);
            auto* spawn = Make("Spawn", lv, setup.spawn);
            auto* c = lv->AddComponent<LevelController>();
            c->SpawnPoint = &spawn->transform();
            c->Objective = setup.objective;
            // By now the player, HUD and audio pointers are set and the level has its controller,
            // so build may use them. The level is not yet in the manager's Levels, and the
            // manager's own fields are still unfilled.
            if (setup.build) setup.build(lv);
            m->Levels.push_back(c);
            levelObjects.push_back(lv);
        }
        m->PlayerMain = player;
        m->FPS_player = player;
        m->minimap = minimap;
        m->killcountText = killText;
        m->rewardedpanel = reward;
        m->EnemyHealthCanves = canvas;
        m->EnemiesPrefab = prefabs;
        m->_enemyDeathVoiceOver = voice;
        m->Game_Elements.objectivesText = objectivesText;
        m->Game_Elements.timeObjectiveBar = timeBar;
        m->Game_Elements.LevelComplete = complete;
        m->Game_Elements.FinalComplete = final;
        m->Game_Elements.LevelFailed = failed;
        m->SFX_Elements.FXAudioSource = fx;
        m->SFX_Elements.LevelCompleteSFX = engine::AudioClip::Create("level_complete", 3.5f);
        m->SFX_Elements.LevelFailedSFX = engine::AudioClip::Create("level_failed", 3.0f);
        (void)e;
    }

    std::vector<Level> levels_;
    int count_ = 1;
};

}  // namespace gameplay_test
