#pragma once
// When and on which thread a simulated service answers. Answers are either delivered inside the call,
// from the engine's frame hook once enough frames and real time have passed, from a real background
// thread, or never. Everything is timed by the engine's clock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class Engine;
}

namespace services::sim {

struct Delivery {
    enum class Mode { Inline, Frame, Thread, Never };

    Mode mode = Mode::Frame;
    int frames = 1;      // at the earliest this many frames after the call
    double seconds = 0;  // and at the earliest this much real time after it

    // Inside the call that asked.
    static Delivery Inline() { return {Mode::Inline, 0, 0}; }
    static Delivery NextFrame() { return {Mode::Frame, 1, 0}; }
    static Delivery AfterFrames(int n) { return {Mode::Frame, n, 0}; }
    static Delivery AfterSeconds(double s) { return {Mode::Frame, 1, s}; }
    // From a background thread: started inside the call when nothing is to be waited for, otherwise
    // from the first frame hook that finds it due.
    static Delivery OnThread(double s = 0, int frames = 0) { return {Mode::Thread, frames, s}; }
    static Delivery Never() { return {Mode::Never, 0, 0}; }

    // The same delivery, `extraSeconds` later.
    Delivery Later(double extraSeconds) const;
    bool operator==(const Delivery&) const = default;
};

std::string ModeName(Delivery::Mode mode);  // "inline", "frame", "thread", "never"

class Scheduler {
  public:
    struct Now {
        int64_t frame = 0;
        int64_t realMicros = 0;
        double seconds() const { return static_cast<double>(realMicros) / 1e6; }
    };
    // Runs on the main thread when the delivery is due (inside the call for Inline) and gives back the
    // part to run on the delivery's thread; an empty result delivers nothing. Keeping the state changes
    // in the first part keeps the simulator's own state on the main thread.
    using Prepare = std::function<std::function<void()>()>;

    explicit Scheduler(engine::Engine& engine);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The engine's frame and real time; from another thread, the values of the last frame hook.
    Now now() const;
    bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }
    engine::Engine* engine() const;

    // `owner` groups the work for cancel().
    void schedule(const void* owner, const Delivery& delivery, Prepare prepare);
    // Shorthand: all of `fn` runs on the delivery's thread.
    void post(const void* owner, const Delivery& delivery, std::function<void()> fn);
    // Drops the owner's pending work; waits for delivery threads first, which may be running it.
    void cancel(const void* owner);
    // Waits until every delivery thread started so far has finished.
    void joinThreads();
    // Joined: each delivery thread is waited for as soon as it starts, so that runs repeat frame for
    // frame while the answers still come from another thread. Otherwise (the default) a thread runs
    // alongside the rest of the frame and is joined by the next frame hook.
    void setJoinThreadsAtOnce(bool joined) { joinAtOnce_ = joined; }
    size_t pending() const;
    size_t threadsStarted() const { return threadsStarted_.load(); }

  private:
    struct Item {
        uint64_t seq;
        const void* owner;
        Delivery::Mode mode;
        int64_t dueFrame;
        int64_t dueMicros;
        Prepare prepare;
    };
    struct Link;

    void OnFrame();
    void StartThread(std::vector<std::function<void()>> work);

    std::shared_ptr<Link> link_;
    int hookId_ = 0;
    std::thread::id mainThread_;
    std::atomic<int64_t> lastFrame_{0};
    std::atomic<int64_t> lastMicros_{0};
    std::atomic<size_t> threadsStarted_{0};
    std::atomic<bool> joinAtOnce_{false};

    mutable std::mutex mutex_;  // items_, seq_, the pass state
    std::vector<Item> items_;
    uint64_t seq_ = 0;
    bool inPass_ = false;
    std::vector<const void*> cancelledInPass_;

    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
};

}  // namespace services::sim
