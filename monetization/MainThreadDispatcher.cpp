/*
 * Worker threads append actions through Execute, and Update takes them off on the main thread. The
 * queue is static and guarded by one mutex, while an atomic pointer records the single live
 * dispatcher. An action sent before any dispatcher has woken is dropped, not kept for later.
 */
#include "monetization/MainThreadDispatcher.h"

#include <exception>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/process_statics.h"
#include "engine/scenedata/registry.h"

std::atomic<MainThreadDispatcher*> MainThreadDispatcher::instance_{nullptr};
std::mutex MainThreadDispatcher::mutex_;
std::deque<std::function<void()>> MainThreadDispatcher::queue_;

namespace {
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { MainThreadDispatcher::ResetForNewProcess(); });
    return true;
}();
}  // namespace

IRONVALE_COMPONENT(MainThreadDispatcher) {}

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    return instance_.load();
}

void MainThreadDispatcher::ResetForNewProcess() {
    instance_ = nullptr;
    std::lock_guard lock(mutex_);
    queue_.clear();
}

size_t MainThreadDispatcher::Pending() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void MainThreadDispatcher::Awake() {
    MainThreadDispatcher* expected = nullptr;
    // The first dispatcher to wake wins; a second one destroys its own object. On failure the
    // exchange writes the current holder into expected, which the second test compares.
    if (!instance_.compare_exchange_strong(expected, this) && expected != this) {
        engine().Destroy(&gameObject());
        return;
    }
    engine().DontDestroyOnLoad(&gameObject());
}

void MainThreadDispatcher::OnDestroy() {
    MainThreadDispatcher* self = this;
    // Clears the slot only if it holds this object, so a destroyed duplicate does not unregister
    // the live dispatcher.
    instance_.compare_exchange_strong(self, nullptr);
}

void MainThreadDispatcher::Execute(std::function<void()> action) {
    if (!action) return;
    if (!instance_.load()) {
        engine::Log::Error("[MainThreadDispatcher] Dispatcher not initialized! Cannot execute action.");
        return;
    }
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
}

void MainThreadDispatcher::Update() {
    int ran = 0;
    while (ran < kActionsPerFrame) {
        std::function<void()> action;
        {
            // The lock covers only the removal. An action may call Execute itself, which would
            // deadlock if the mutex were still held.
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            action = std::move(queue_.front());
            queue_.pop_front();
        }
        // The action has already left the queue, so one that throws is logged and not retried, and
        // those behind it still run.
        try {
            action();
            ++ran;
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[MainThreadDispatcher] Error executing action: ") + e.what());
        } catch (...) {
            engine::Log::Error("[MainThreadDispatcher] Error executing action: unknown exception");
        }
    }
}
