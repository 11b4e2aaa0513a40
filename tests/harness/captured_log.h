#pragma once
// A test that plays a whole session captures the log from a clean process state, and leaves one behind.
#include <gtest/gtest.h>

#include <memory>

#include "engine/log.h"
#include "engine/process_statics.h"

namespace testing_harness {

template <class Base = ::testing::Test>
class CapturedLog : public Base {
  protected:
    void SetUp() override {
        engine::ProcessStatics::ResetAll();
        engine::Log::ClearSinks();
        log = std::make_shared<engine::CaptureSink>();
        engine::Log::AddSink(log);
    }
    void TearDown() override {
        engine::Log::ClearSinks();
        engine::ProcessStatics::ResetAll();
    }
    std::shared_ptr<engine::CaptureSink> log;
};

}  // namespace testing_harness
