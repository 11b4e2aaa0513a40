#pragma once
// A fresh engine with the whole simulated suite on it.
#include <memory>

#include "services/sim/simulated_services.h"
#include "tests/harness/harness.h"

namespace services_test {

class SimFixture : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        sims = std::make_unique<services::sim::SimulatedServices>(E());
    }
    void TearDown() override {
        sims.reset();
        EngineFixture::TearDown();
    }
    double Now() { return E().time().realtimeAsDouble(); }

    std::unique_ptr<services::sim::SimulatedServices> sims;
};

}  // namespace services_test
