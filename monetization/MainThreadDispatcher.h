#pragma once
// Runs actions queued from any thread on the main thread, first in first out, at most ten per frame.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/component.h"

class MainThreadDispatcher : public engine::Component {
  public:
    static constexpr int kActionsPerFrame = 10;

    static MainThreadDispatcher* Instance();
    // Any thread. Drops empty actions; without a dispatcher logs an error and drops the action.
    static void Execute(std::function<void()> action);
    static size_t Pending();
    static void ResetForNewProcess();

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    static std::atomic<MainThreadDispatcher*> instance_;
    static std::mutex mutex_;
    static std::deque<std::function<void()>> queue_;
};
