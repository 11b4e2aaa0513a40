/*
 * World's SetUp puts the facade and a Survival session at level 1 in place, and a test then adds
 * the parts it needs with Ground, Level and Player. Level and Player each create their objects
 * inside one engine batch and return pointers that the test uses to drive and inspect them.
 * Results are read back from three records: analytics names in events, messages in a MessageLog,
 * and the play history of an audio source. These records grow during a test, so a check on a
 * single action should compare counts from before and after it.
 */
#pragma once
// A gameplay scene built in code for the player and weapon tests: ground, a level session with one
// level and its end panels, the facade (its analytics events are recorded) and, on request, the
// player rig with its controller, look, camera, sounds and guns.
#include <algorithm>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/ui.h"
#include "gameplay/level/LevelController.h"
#include "gameplay/level/LevelManager.h"
#include "gameplay/player/playercontroller.h"
#include "gameplay/player/playerrotate.h"
#include "gameplay/weapons_package/CameraRotator.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/Vardenix.h"
#include "tests/harness/harness.h"

namespace gameplay_world {

// Records the named messages its object receives.
class MessageLog : public engine::Component {
  public:
    // The name is stored with the argument because one log can listen for several messages and
    // keeps them all in one list, in order of arrival.
    struct Entry {
        std::string name;
        engine::MessageArg arg;
    };
    std::vector<Entry> got;

    // Each handler owns a std::string copy of its name, so the caller's character pointers need
    // not outlive the call. Returning this lets a test add the component, start listening and keep
    // the pointer in one expression.
    MessageLog* Listen(std::initializer_list<const char*> names) {
        for (const char* n : names)
            OnMessage(n, [this, name = std::string(n)](const engine::MessageArg& a) {
                got.push_back({name, a});
            });
        return this;
    }
    size_t Count(const std::string& name) const {
        return static_cast<size_t>(
            std::count_if(got.begin(), got.end(), [&](const Entry& e) { return e.name == name; }));
    }
    // The search runs from the newest entry back and gives null when the message never came. The
    // pointer refers into got, so a later message can make it dangle when the vector grows; read
    // it before the game runs on.
    const Entry* Last(const std::string& name) const {
        for (auto it = got.rbegin(); it != got.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
};

// The facade on an object that survives scene loads, with its analytics event names recorded into
// `events`.
inline void InstallFacade(engine::Engine& e, std::vector<std::string>& events) {
    // The sender holds a reference to the caller's vector, so that vector must live for as long as
    // events can be sent. It is set before the facade is initialised, and it drops the parameters
    // and keeps the names.
    FirebaseManager::Instance().SetEventSender(
        [&events](const std::string& n, const std::vector<AnalyticsParam>&) { events.push_back(n); });
    auto* v = e.CreateGameObject("Vardenix");
    v->AddComponent<MainThreadDispatcher>();
    v->AddComponent<Vardenix>()->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter);
    FirebaseManager::Instance()._FirebaseOkToUse = true;
}

class World : public testing_harness::EngineFixture {
  protected:
    // Player fills every field. The pointers don't own anything, so they end with the objects they
    // point to.
    struct Rig {
        engine::GameObject* go = nullptr;
        playercontroller* pc = nullptr;
        playerrotate* look = nullptr;
        engine::CharacterController* cc = nullptr;
        engine::GameObject* cam = nullptr;
        CameraRotator* camRotator = nullptr;
        engine::AudioSource* steps = nullptr;
        engine::AudioSource* voice = nullptr;
    };

    // The base set-up runs first because InstallFacade creates its object in the fixture's engine.
    // Level 1 matches the single level that Level() builds; a test that wants another mode or
    // number changes it before building.
    void SetUp() override {
        EngineFixture::SetUp();
        InstallFacade(E(), events);
        auto& gm = GameManager::Instance();
        gm.SessionStatus = 1;
        gm.gameMode = GameManager::GameModes::Survival;
        gm.CurrentLevel = 1;
    }

    engine::GameObject* Box(const std::string& name, const engine::Vector3& pos, const engine::Vector3& size,
                            const std::string& tag = "Untagged") {
        auto* go = Make(name);
        go->tag(tag);
        go->transform().position(pos);
        go->AddComponent<engine::BoxCollider>(size);
        return go;
    }
    // The centre at y -0.5 and height of 1 put the walking surface at y 0, which matches the
    // default player position.
    engine::GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }

    // A level session holding one level with `objectives` to do.
    LevelManager* Level(int objectives = 1) {
        // The batch covers everything up to EndBatch, because the manager and the level controller
        // are added before the fields they depend on, such as Levels and the panels, are filled.
        E().BeginBatch();
        auto* root = Make("GameController");
        auto* m = root->AddComponent<LevelManager>();
        auto* lv = Make("Level_01", root);
        lv->SetActive(false);
        auto* spawn = Make("SpawnPoint", lv);
        auto* c = lv->AddComponent<LevelController>();
        c->SpawnPoint = &spawn->transform();
        c->Objective = objectives;
        m->Levels.push_back(c);
        auto* hud = Make("HUD");
        // The loop runs over the addresses of the manager's fields, so it can create each panel,
        // store it and hide it in one go. All three objects are named "Panel"; tell them apart by
        // field and not by a search for the name.
        for (auto** panel : {&m->Game_Elements.LevelComplete, &m->Game_Elements.FinalComplete,
                             &m->Game_Elements.LevelFailed}) {
            *panel = Make("Panel", hud);
            (*panel)->SetActive(false);
        }
        m->Game_Elements.healthBar = Make("HealthBar", hud)->AddComponent<engine::Image>();
        m->SFX_Elements.FXAudioSource = Make("FX")->AddComponent<engine::AudioSource>();
        m->SFX_Elements.LevelFailedSFX = engine::AudioClip::Create("level_failed", 3);
        m->SFX_Elements.LevelCompleteSFX = engine::AudioClip::Create("level_complete", 3);
        E().EndBatch();
        return m;
    }

    // The player on its feet at `at`, looking along +z, with its camera 1.75 up.
    Rig Player(const engine::Vector3& at = {0, 0, 0}) {
        Rig r;
        // As in Level, the components come before their wiring: the controller is added well
        // before its camera, sources and clips exist, so all of it stays within one batch.
        E().BeginBatch();
        r.go = Make("Player");
        r.go->tag("Player");
        r.go->layer(engine::Layers::Player);
        r.go->transform().position(at);
        r.cc = r.go->AddComponent<engine::CharacterController>();
        r.cc->radius(0.4f);
        r.cc->center({0, 1, 0});
        r.look = r.go->AddComponent<playerrotate>();
        r.pc = r.go->AddComponent<playercontroller>();
        // The shift gives the bit of the Player layer and the complement sets all the others, so
        // checks made with this mask pass over the player's own body. It fits the layer given to
        // the object above; change both together.
        r.pc->mask = ~(1 << engine::Layers::Player);
        r.cam = Make("Camera", r.go);
        r.cam->tag("MainCamera");
        // This is an offset from the player, so the camera follows `at`: a player at (2, 0, 5) has
        // its camera at (2, 1.75, 5).
        r.cam->transform().localPosition({0, 1.75f, 0});
        r.cam->AddComponent<engine::Camera>();
        r.cam->AddComponent<engine::Animator>();
        r.camRotator = r.cam->AddComponent<CameraRotator>();
        r.steps = Make("Footsteps", r.go)->AddComponent<engine::AudioSource>();
        // Neither source starts on its own, so what Plays finds in their history was started by
        // code under test.
        r.steps->playOnAwake = false;
        r.steps->loop = true;
        r.voice = Make("Voice", r.go)->AddComponent<engine::AudioSource>();
        r.voice->playOnAwake = false;
        auto* pc = r.pc;
        pc->mycamera = &r.cam->transform();
        // The same camera object serves as view, recoil target and head, so movement applied
        // through any of these fields adds up on one transform.
        pc->recoilCamera = r.cam;
        pc->head = r.cam;
        pc->myAudioSource = r.steps;
        pc->myAudioSource2 = r.voice;
        pc->walkloop = engine::AudioClip::Create("walk_loop", 0.8f);
        pc->runloop = engine::AudioClip::Create("run_loop", 0.6f);
        pc->crouchloop = engine::AudioClip::Create("crouch_loop", 1);
        pc->climbloop = engine::AudioClip::Create("climb_loop", 1.2f);
        pc->jumpclip = engine::AudioClip::Create("jump", 0.4f);
        pc->landclip = engine::AudioClip::Create("land", 0.3f);
        pc->deathSound = engine::AudioClip::Create("death", 1.5f);
        r.steps->clip = pc->walkloop;
        // Each hurt clip has its own name, so the history shows which was played; a count of hurt
        // sounds has to add up all three.
        for (const char* n : {"hurt_1", "hurt_2", "hurt_3"})
            pc->hurtsounds.push_back(engine::AudioClip::Create(n, 0.4f));
        E().EndBatch();
        return r;
    }

    // This counts matching entries over the source's whole history, including sounds that have
    // already ended, and does not tell whether the clip is playing now.
    size_t Plays(const engine::AudioSource* s, const std::string& clip) const {
        return static_cast<size_t>(std::count_if(s->history().begin(), s->history().end(),
                                                 [&](const auto& p) { return p.clip == clip; }));
    }
    size_t EventCount(const std::string& e) const {
        return static_cast<size_t>(std::count(events.begin(), events.end(), e));
    }

    // InstallFacade's sender writes here by reference. GoogleTest makes a new fixture object for
    // each test, so the list starts empty.
    std::vector<std::string> events;
};

}  // namespace gameplay_world
