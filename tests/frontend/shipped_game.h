#pragma once
// The shipped game as the executable runs it: the content of content/, the simulated services of the
// default scenario, an in-memory store, and frames of 1/60 s. Tests boot through the splash scene to the
// main menu and drive the screens through their buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "frontend/session/Session.h"
#include "services/sim/simulated_services.h"

namespace frontend_test {

class ShippedGame : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ProcessStatics::ResetAll();
        engine::Log::ClearSinks();
        log = std::make_shared<engine::CaptureSink>();
        engine::Log::AddSink(log);
        SessionOptions o;
        o.contentDir = IRONVALE_CONTENT_DIR;
        o.memoryStore = true;
        o.consoleWarnings = false;
        session = std::make_unique<Session>(o);
    }
    void TearDown() override {
        session->Finish();
        session.reset();
        engine::Log::ClearSinks();
        engine::ProcessStatics::ResetAll();
    }

    engine::Engine& E() { return session->engine(); }
    services::sim::SimulatedServices& sims() { return session->sims(); }
    int Active() { return E().scenes().GetActiveScene().buildIndex; }

    // Boots the splash scene and runs until the main menu has had its first frame.
    void BootToMenu() {
        session->Boot();
        ASSERT_TRUE(session->RunUntil([&] { return Active() == 1; }, 30)) << "the start-up opens the menu";
        session->Step();
    }
    // Loads a scene the way a screen's button does, and runs its first frame.
    void Enter(int buildIndex) {
        E().scenes().LoadScene(buildIndex);
        session->Step();
        session->Step();
        ASSERT_EQ(Active(), buildIndex);
    }
    bool RunUntilScene(int buildIndex, double maxSeconds = 10) {
        return session->RunUntil([&] { return Active() == buildIndex; }, maxSeconds);
    }
    void RunFor(double seconds) { session->RunFor(seconds); }
    void Step() { session->Step(); }
    bool Click(const std::string& nameOrPath) { return ClickWidget(E(), nameOrPath); }
    engine::GameObject* Find(const std::string& name) { return E().Find(name); }

    std::shared_ptr<engine::CaptureSink> log;
    std::unique_ptr<Session> session;
};

}  // namespace frontend_test
