/*
 * Turns a Delivery into the moment and the thread on which a callback runs. schedule either runs
 * the work at once or parks an Item; OnFrame, hooked into the engine, later takes out the due
 * items, prepares them and runs the result there or on a thread. One mutex covers the items and
 * the pass state, another the thread handles, and OnFrame holds neither while it runs a callback,
 * so callbacks may schedule and cancel. Build the Scheduler on the main thread, because the
 * constructor takes the current thread for it.
 */
#include "services/sim/scheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/engine.h"
#include "engine/log.h"

namespace services::sim {

namespace {
void RunGuarded(const std::function<void()>& work) {
    // A callback that throws would take the frame loop (or the process, on a thread) down with it; the
    // platforms log it and go on.
    try {
        work();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Simulated service callback threw: ") + e.what());
    } catch (...) {
        engine::Log::Error("Simulated service callback threw an unknown exception");
    }
}
}  // namespace

Delivery Delivery::Later(double extraSeconds) const {
    Delivery d = *this;
    d.seconds += extraSeconds;
    // A zero-frame delivery becomes a next-frame one: AfterFrames(0).Later(0.5) waits one frame
    // and half a second. Inline and Never keep their mode, and schedule ignores the added seconds
    // for them.
    if (d.mode == Mode::Frame && d.frames < 1) d.frames = 1;
    return d;
}

std::string ModeName(Delivery::Mode mode) {
    switch (mode) {
        case Delivery::Mode::Inline:
            return "inline";
        case Delivery::Mode::Frame:
            return "frame";
        case Delivery::Mode::Thread:
            return "thread";
        case Delivery::Mode::Never:
            return "never";
    }
    return "frame";
}

// Tells the scheduler when the engine goes away first, so that it does not touch it afterwards.
struct Scheduler::Link {
    std::atomic<engine::Engine*> engine{nullptr};
};

namespace {
// The engine holds this as a service, and its destructor clears the slot when the engine goes. It
// owns the link because the Scheduler may die first, and owns it as shared_ptr<void> because Link
// is a private type that cannot be named here.
struct EngineWatch : engine::Engine::ServiceBase {
    explicit EngineWatch(std::shared_ptr<void> link, std::atomic<engine::Engine*>* slot)
        : link_(std::move(link)), slot_(slot) {}
    ~EngineWatch() override { slot_->store(nullptr); }
    std::shared_ptr<void> link_;  // keeps slot_ alive
    std::atomic<engine::Engine*>* slot_;
};
}  // namespace

Scheduler::Scheduler(engine::Engine& engine)
    : link_(std::make_shared<Link>()), mainThread_(std::this_thread::get_id()) {
    link_->engine = &engine;
    engine.AddService<EngineWatch>(link_, &link_->engine);
    // Fills the cached clock now, so that other threads get real values from now() before the
    // first frame hook.
    lastFrame_ = engine.time().frameCount();
    lastMicros_ = engine.time().realMicros();
    hookId_ = engine.AddFrameHook([this] { OnFrame(); });
}

Scheduler::~Scheduler() {
    // Delivery threads may still call into this object, so they finish before anything is torn
    // down.
    joinThreads();
    if (auto* e = link_->engine.load()) e->RemoveFrameHook(hookId_);
}

engine::Engine* Scheduler::engine() const {
    return link_->engine.load();
}

Scheduler::Now Scheduler::now() const {
    // The engine's clock is read only on the main thread. Other threads, and the main thread once
    // the engine is gone, get the values cached by the last OnFrame.
    if (onMainThread()) {
        if (auto* e = engine()) return {e->time().frameCount(), e->time().realMicros()};
    }
    return {lastFrame_.load(), lastMicros_.load()};
}

void Scheduler::post(const void* owner, const Delivery& delivery, std::function<void()> fn) {
    if (!fn) return;
    schedule(owner, delivery, [fn = std::move(fn)]() { return fn; });
}

void Scheduler::schedule(const void* owner, const Delivery& delivery, Prepare prepare) {
    if (!prepare || delivery.mode == Delivery::Mode::Never) return;
    // Thread mode with nothing to wait for starts inside the call. Frame mode is not immediate
    // even with zero frames and waits for the next pass.
    const bool immediate =
        delivery.mode == Delivery::Mode::Inline ||
        (delivery.mode == Delivery::Mode::Thread && delivery.frames <= 0 && delivery.seconds <= 0);
    if (immediate) {
        auto work = prepare();
        if (!work) return;
        if (delivery.mode == Delivery::Mode::Inline)
            work();  // the caller sees what the callback throws, as with a synchronous client
        else
            StartThread({std::move(work)});
        return;
    }
    const Now n = now();
    // Both limits must be reached. AfterSeconds(0.3) called at frame 100 and 2,000,000
    // microseconds is due from frame 101 and 2,300,000 microseconds on. Negative waits count as
    // zero.
    Item item{0,
              owner,
              delivery.mode,
              n.frame + std::max(delivery.frames, 0),
              n.realMicros + static_cast<int64_t>(std::llround(std::max(delivery.seconds, 0.0) * 1e6)),
              std::move(prepare)};
    std::lock_guard lock(mutex_);
    item.seq = seq_++;
    items_.push_back(std::move(item));
}

void Scheduler::cancel(const void* owner) {
    // Waiting first means that no delivery thread started earlier is still using the owner when
    // this returns. A call from another thread does not wait.
    if (onMainThread()) joinThreads();
    std::lock_guard lock(mutex_);
    std::erase_if(items_, [owner](const Item& i) { return i.owner == owner; });
    // During a pass the due items have already left items_, so the owner is noted for OnFrame to
    // skip those it has not reached.
    if (inPass_) cancelledInPass_.push_back(owner);
}

size_t Scheduler::pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

void Scheduler::joinThreads() {
    std::vector<std::thread> threads;
    {
        // The handles are taken out under the lock and joined without it. A running callback may
        // itself start a thread, which needs this mutex, and would otherwise block the join
        // forever.
        std::lock_guard lock(threadsMutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads)
        if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
}

void Scheduler::StartThread(std::vector<std::function<void()>> work) {
    auto run = [work = std::move(work)] {
        // Each piece is guarded by itself, so one that throws does not stop those after it.
        for (const auto& w : work) RunGuarded(w);
    };
    ++threadsStarted_;
    if (joinAtOnce_) {
        std::thread(std::move(run)).join();
        return;
    }
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back(std::move(run));
}

void Scheduler::OnFrame() {
    auto* e = engine();
    if (!e) return;
    const int64_t frame = e->time().frameCount();
    const int64_t micros = e->time().realMicros();
    lastFrame_ = frame;
    lastMicros_ = micros;
    joinThreads();

    std::vector<Item> due;
    {
        std::lock_guard lock(mutex_);
        // The predicate is negated to gather the due items at the back, and the stable form keeps
        // both halves in order. Items A (due), B (waiting) and C (due) become B, then A and C, so
        // answers due together go out in the order they were scheduled.
        auto split = std::stable_partition(items_.begin(), items_.end(), [&](const Item& i) {
            return !(frame >= i.dueFrame && micros >= i.dueMicros);
        });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(items_.end()));
        items_.erase(split, items_.end());
        inPass_ = true;
        cancelledInPass_.clear();
    }
    std::vector<std::function<void()>> threadWork;
    for (auto& item : due) {
        {
            // Checked again for each item, because a callback earlier in this pass may have
            // cancelled its owner.
            std::lock_guard lock(mutex_);
            if (std::find(cancelledInPass_.begin(), cancelledInPass_.end(), item.owner) !=
                cancelledInPass_.end())
                continue;
        }
        std::function<void()> work;
        // If prepare throws, work stays empty; the item is dropped and the pass goes on.
        RunGuarded([&] { work = item.prepare(); });
        if (!work) continue;
        if (item.mode == Delivery::Mode::Thread)
            threadWork.push_back(std::move(work));
        else
            RunGuarded(work);
    }
    {
        std::lock_guard lock(mutex_);
        inPass_ = false;
        cancelledInPass_.clear();
    }
    // One thread per pass keeps the order of answers that fell due together.
    if (!threadWork.empty()) StartThread(std::move(threadWork));
}

}  // namespace services::sim
