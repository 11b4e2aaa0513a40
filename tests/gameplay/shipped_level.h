#pragma once
// A shipped gameplay scene loaded from content/ with the level under test, the real player rig and the
// scene's kits; objects are found by name, hidden ones too, and the HUD is clicked the way the input
// layer clicks it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/GameManager.h"
#include "engine/scenedata/loader.h"
#include "frontend/session/Session.h"
#include "gameplay/level/LevelManager.h"
#include "tests/harness/harness.h"

namespace shipped_level {

class ShippedLevel : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
    }

    // Plays level `level` of `mode` in the scene with that build index, up to its first frame.
    void Enter(GameManager::GameModes mode, int level, int buildIndex = 4) {
        auto& gm = GameManager::Instance();
        gm.gameMode = mode;
        gm.CurrentLevel = level;
        gm.SessionStatus = 1;
        E().scenes().LoadImmediately(buildIndex);
        Step();
    }

    // Any object of the loaded scenes by name, hidden or not; fails the test when there is none.
    engine::GameObject* Obj(const std::string& name) {
        std::set<engine::GameObject*> roots;
        for (engine::Component* c : E().FindObjectsOfType<engine::Component>(true))
            roots.insert(&c->transform().root()->gameObject());
        for (engine::GameObject* root : roots)
            if (engine::GameObject* found = Below(*root, name)) return found;
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }

    bool Click(const std::string& button) { return ClickWidget(E(), button); }

    LevelManager& M() { return *LevelManager::Instance(); }
    engine::GameObject& Player() { return *M().PlayerMain; }

  private:
    static engine::GameObject* Below(engine::GameObject& go, const std::string& name) {
        if (go.name() == name) return &go;
        for (int i = 0; i < go.transform().childCount(); ++i)
            if (engine::GameObject* found = Below(go.transform().GetChild(i)->gameObject(), name))
                return found;
        return nullptr;
    }
};

}  // namespace shipped_level
