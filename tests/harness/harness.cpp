/*
 * Gives a test its own engine and moves that engine through simulated time. SetUp clears
 * process-wide state and attaches the capture sink before building the engine, so messages logged
 * during construction are captured; TearDown destroys the engine before clearing either. RunFor
 * and RunUntil both advance through Step. UseStoreOnDisk and NewProcess replace the engine, so
 * references taken from the old one become invalid.
 */
#include "tests/harness/harness.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/process_statics.h"
#include "engine/store.h"

namespace testing_harness {

void EngineFixture::SetUp() {
    engine::ProcessStatics::ResetAll();
    log_ = std::make_shared<engine::CaptureSink>();
    engine::Log::ClearSinks();
    engine::Log::AddSink(log_);
    engine_ = std::make_unique<engine::Engine>(options_);
}

void EngineFixture::TearDown() {
    engine_.reset();
    engine::Log::ClearSinks();
    engine::ProcessStatics::ResetAll();
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

void EngineFixture::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        // Differences of the rounded running total keep rounding errors from adding up: at 60
        // frames a second the first deltas are 16667, 16666 and 16667, exactly 50000 microseconds.
        const int64_t before = std::llround(simSeconds_ * 1e6);
        simSeconds_ += dt;
        engine_->Frame(std::llround(simSeconds_ * 1e6) - before);
    }
}

void EngineFixture::RunFor(double seconds, double dt) {
    const int frames = static_cast<int>(std::llround(seconds / dt));
    Step(frames, dt);
}

bool EngineFixture::RunUntil(const std::function<bool()>& condition, double maxSeconds, double dt) {
    const int frames = static_cast<int>(std::ceil(maxSeconds / dt));
    for (int i = 0; i < frames; ++i) {
        if (condition()) return true;
        Step(1, dt);
    }
    // The last frame may have made the condition true.
    return condition();
}

void EngineFixture::UseStoreOnDisk() {
    if (tempDir_.empty()) {
        char tmpl[] = "/tmp/ironvale-test-XXXXXX";
        tempDir_ = mkdtemp(tmpl);
    }
    storePath_ = engine::KeyValueStore::PathInDir(tempDir_);
    options_.store = std::make_shared<engine::KeyValueStore>(storePath_);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(options_);
}

void EngineFixture::NewProcess() {
    engine_.reset();
    engine::ProcessStatics::ResetAll();
    if (!storePath_.empty())
        options_.store = std::make_shared<engine::KeyValueStore>(storePath_);
    else
        options_.store.reset();
    engine_ = std::make_unique<engine::Engine>(options_);
    simSeconds_ = 0;
}

}  // namespace testing_harness
