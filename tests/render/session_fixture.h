#pragma once
// The shipped game in a test: a session on the content folder with an in-memory store, booted to the
// main menu or into a level the way `ironvale run` gets there.
#include <gtest/gtest.h>

#include <memory>

#include "core/GameManager.h"
#include "engine/engine.h"
#include "frontend/session/Session.h"
#include "services/sim/simulated_services.h"

namespace render_test {

class SessionFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ProcessStatics::ResetAll();
        SessionOptions o;
        o.contentDir = IRONVALE_CONTENT_DIR;
        o.memoryStore = true;
        o.consoleWarnings = false;
        o.onFrame = [this](Session&) { OnFrame(); };
        session = std::make_unique<Session>(o);
    }
    void TearDown() override {
        session.reset();
        engine::ProcessStatics::ResetAll();
    }
    // After every frame (a window draws here).
    virtual void OnFrame() {}

    engine::Engine& E() { return session->engine(); }
    services::sim::SimulatedServices& sims() { return session->sims(); }
    int ActiveScene() { return E().scenes().GetActiveScene().buildIndex; }

    void BootToMenu() {
        session->Boot();
        ASSERT_TRUE(session->RunUntil([&] { return ActiveScene() == 1; }, 60)) << "no main menu";
    }
    // The menu once the launch ad and the chained app-open ads after it are gone, as a player
    // would wait for them before tapping on, and the daily reward that a first launch offers over it
    // claimed and its double-reward offer declined.
    void MenuWithoutAds() {
        BootToMenu();
        for (int ads = 0; ads < 4; ++ads) {
            ASSERT_TRUE(session->RunUntil([&] { return !sims().adOnScreen(); }, 30));
            session->RunFor(1.0);
            if (!sims().adOnScreen()) {
                if (E().Find("DailyDialog")) {
                    ASSERT_TRUE(ClickWidget(E(), "Day1"));
                    session->RunFor(2.1);
                    ASSERT_TRUE(ClickWidget(E(), "DoubleClose"));
                    session->Step();
                }
                return;
            }
        }
        FAIL() << "full-screen ads keep covering the menu";
    }
    // A gameplay scene with the chosen mode and level, as level select leaves them.
    void PlayLevel(int scene, GameManager::GameModes mode, int level) {
        MenuWithoutAds();
        auto& gm = GameManager::Instance();
        gm.gameMode = mode;
        gm.CurrentLevel = level;
        gm.SessionStatus = 1;
        E().scenes().LoadImmediately(scene);
        session->RunFor(0.5);
    }

    std::unique_ptr<Session> session;
};

}  // namespace render_test
