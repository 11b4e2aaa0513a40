#pragma once
// Test harness: a fresh engine per test with an in-memory store and a fake wall clock, a captured log,
// and frame stepping with a chosen delta.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace testing_harness {

class EngineFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    engine::Engine& E() { return *engine_; }
    engine::CaptureSink& log() { return *log_; }

    // Frames of `dt` seconds of real time each.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    // Frames of `dt` until `seconds` of real time have passed.
    void RunFor(double seconds, double dt = 1.0 / 60.0);
    // Frames until the condition holds; false when `maxSeconds` pass first.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds = 60, double dt = 1.0 / 60.0);

    // Ends this "process": destroys the engine, resets process-wide records, starts a new engine that
    // keeps only what the store saved (the store file is reopened from disk).
    void NewProcess();

    // A store on disk in a fresh temporary folder (for tests of persistence across processes).
    void UseStoreOnDisk();
    const std::string& storePath() const { return storePath_; }

    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return E().CreateGameObject(name, parent);
    }

    engine::EngineOptions options_;

  private:
    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<engine::CaptureSink> log_;
    std::string storePath_;
    std::string tempDir_;
    double simSeconds_ = 0;  // frame deltas are rounded from this so that time never drifts
};

}  // namespace testing_harness
