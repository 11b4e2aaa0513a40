#pragma once
// The one final answer of a reward request: completed or failed. Whatever decides first wins, later
// decisions are ignored, and the chosen action runs on the main thread in a frame after the decision,
// so never inside the request that asked nor inside the network event that decided it. Screens wait
// on this answer (a paused panel, an unlock), so every request gets it, whichever way it ends.
#include <functional>
#include <memory>
#include <thread>

class RewardAnswer : public std::enable_shared_from_this<RewardAnswer> {
  public:
    using Action = std::function<void()>;

    // On the main thread. Either action may be empty.
    static std::shared_ptr<RewardAnswer> Create(Action completed, Action failed);

    // Any thread; off the main thread the decision is brought to it first.
    void Complete();
    void Fail();
    // Actions that decide this answer, for the format managers' callbacks.
    Action Completer();
    Action Failer();

    bool decided() const { return decided_; }

  private:
    RewardAnswer(Action completed, Action failed);
    void Decide(bool completed);
    void Deliver(Action action);

    const std::thread::id mainThread_;
    Action completed_;
    Action failed_;
    bool decided_ = false;  // main thread only
};
