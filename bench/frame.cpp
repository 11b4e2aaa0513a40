// One frame over 10,000 idle components against a plain loop of 10,000 virtual calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/engine.h"

namespace {

class Idle : public engine::Component {
  protected:
    void Update() override { benchmark::ClobberMemory(); }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
// Two kinds, so that the compiler cannot turn the loop's calls into direct ones.
struct PlainIdle : PlainBase {
    void Update() override { benchmark::ClobberMemory(); }
};
struct PlainIdle2 : PlainBase {
    void Update() override { benchmark::ClobberMemory(); }
};

constexpr int kCount = 10000;

void BM_EngineFrame10kIdleComponents(benchmark::State& state) {
    engine::Engine e;
    for (int i = 0; i < kCount; ++i) e.CreateGameObject("o")->AddComponent<Idle>();
    e.Frame(16667);  // starts
    e.Frame(16667);  // unused hooks pruned
    for (auto _ : state) e.Frame(16667);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EngineFrame10kIdleComponents);

void BM_EngineEmptyFrame(benchmark::State& state) {
    engine::Engine e;
    for (auto _ : state) e.Frame(16667);
}
BENCHMARK(BM_EngineEmptyFrame);

void BM_PlainLoop10kVirtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> items;
    for (int i = 0; i < kCount; ++i) {
        if (i % 2)
            items.push_back(std::make_unique<PlainIdle>());
        else
            items.push_back(std::make_unique<PlainIdle2>());
    }
    for (auto _ : state)
        for (auto& p : items) p->Update();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainLoop10kVirtualCalls);

}  // namespace
