#pragma once
// The shipped game as the executable runs it: the content of content/, the simulated services of the
// default scenario, an in-memory store, and frames of 1/60 s. Tests boot through the splash scene to the
// main menu and drive the screens through their buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/program.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/process_statics.h"
#include "tests/harness/captured_log.h"

namespace frontend_test {

class ShippedGame : public testing_harness::CapturedLog<> {
  protected:
    void SetUp() override {
        CapturedLog::SetUp();
        options.contentDir = IRONVALE_CONTENT_DIR;
        options.memoryStore = true;
        options.consoleWarnings = false;
        Start();
    }
    void TearDown() override {
        program->Finish();
        program.reset();
        CapturedLog::TearDown();
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
    }

    // Keeps the store in a file of a fresh folder, so that NewProcess() starts the game again on it.
    // Call before booting.
    void UseStoreOnDisk() {
        char folder[] = "/tmp/ironvale-game-XXXXXX";
        dataDir_ = mkdtemp(folder);
        options.memoryStore = false;
        options.dataDir = dataDir_;
        program.reset();
        Start();
    }
    // Ends this run of the game and starts a new process that keeps only what the store saved.
    void NewProcess() {
        program->Finish();
        program.reset();
        engine::ProcessStatics::ResetAll();
        Start();
    }
    // Ends this run as a crash would, in the middle of the frame loop: the new process finds the store
    // file as it is on disk now, before any teardown could write to it. Needs UseStoreOnDisk().
    void CrashProcess() {
        namespace fs = std::filesystem;
        const fs::path snapshot = dataDir_ + ".crash";
        fs::create_directories(snapshot);
        for (const auto& file : fs::directory_iterator(dataDir_))
            // The shared-memory index is rebuilt from the log by the next opening.
            if (file.path().extension() != ".sqlite-shm")
                fs::copy_file(file.path(), snapshot / file.path().filename());
        program.reset();
        engine::ProcessStatics::ResetAll();
        fs::remove_all(dataDir_);
        fs::rename(snapshot, dataDir_);
        Start();
    }

    engine::Engine& E() { return session->engine(); }
    services::sim::SimulatedServices& sims() { return program->sims(); }
    int Active() { return E().scenes().GetActiveScene().buildIndex; }

    // Boots the splash scene and runs until the main menu has had its first frame.
    void BootToMenu() {
        session->Boot();
        ASSERT_TRUE(session->RunUntil([&] { return Active() == 1; }, 30)) << "the start-up opens the menu";
        session->Step();
    }
    // Boots to the main menu and runs until the app-open ads shown over it have gone: nothing full-screen
    // for half a second.
    void BootToMenuInView() {
        BootToMenu();
        double clear = 0;
        ASSERT_TRUE(session->RunUntil(
            [&] {
                clear = sims().adOnScreen() ? 0 : clear + options.dt;
                return clear >= 0.5;
            },
            20));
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

    ProgramOptions options;
    std::unique_ptr<Program> program;
    Session* session = nullptr;

  private:
    void Start() {
        program = std::make_unique<Program>(options);
        session = &program->session();
    }

    std::string dataDir_;
};

}  // namespace frontend_test
