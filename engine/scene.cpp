/*
 * Turns load requests into one pending scene that is swapped in when the frame loop asks.
 * `LoadScene` sets `pending_` directly, while a background load waits in `loads_` until `Tick`
 * promotes it; `SwapIfPending` then calls `DoSwap`, which clears the old objects, runs the builder
 * and notifies subscribers. `LoadImmediately` goes straight to `DoSwap`.
 */
#include "engine/scene.h"

#include "engine/batch.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

void SceneManager::Register(int buildIndex, const std::string& name, Builder builder) {
    scenes_.push_back({buildIndex, name, std::move(builder)});
}

bool SceneManager::Has(int buildIndex) const {
    return Find(Scene{buildIndex, ""}) != nullptr;
}
bool SceneManager::Has(const std::string& name) const {
    return Find(Scene{-1, name}) != nullptr;
}

// A non-negative index decides alone; the name counts only when the index is negative. With
// duplicates the first registered wins.
const SceneManager::Entry* SceneManager::Find(const Scene& s) const {
    for (const auto& e : scenes_)
        if ((s.buildIndex >= 0 && e.buildIndex == s.buildIndex) || (s.buildIndex < 0 && e.name == s.name))
            return &e;
    return nullptr;
}

Scene SceneManager::Resolve(int buildIndex) const {
    const Entry* e = Find(Scene{buildIndex, ""});
    if (!e) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return {};
    }
    return {e->buildIndex, e->name};
}

Scene SceneManager::Resolve(const std::string& name) const {
    const Entry* e = Find(Scene{-1, name});
    if (!e) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        return {};
    }
    return {e->buildIndex, e->name};
}

void SceneManager::LoadScene(int buildIndex) {
    if (Scene s = Resolve(buildIndex); s.IsValid()) pending_ = s;
}
void SceneManager::LoadScene(const std::string& name) {
    if (Scene s = Resolve(name); s.IsValid()) pending_ = s;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return StartAsync(Resolve(buildIndex));
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    return StartAsync(Resolve(name));
}

std::shared_ptr<AsyncOperation> SceneManager::StartAsync(Scene s) {
    // Null tells the caller that the scene is unknown; `Resolve` has already logged it.
    if (!s.IsValid()) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    op->target_ = s;
    op->startedAt_ = engine_.time().realtimeAsDouble();
    loads_.push_back(op);
    return op;
}

int SceneManager::SubscribeSceneLoaded(LoadedHandler handler) {
    loadedHandlers_[nextHandler_] = std::move(handler);
    return nextHandler_++;
}
void SceneManager::UnsubscribeSceneLoaded(int id) {
    loadedHandlers_.erase(id);
}

void SceneManager::Tick() {
    const double now = engine_.time().realtimeAsDouble();
    for (auto& op : loads_) {
        if (op->done_) continue;
        const double elapsed = now - op->startedAt_;
        // With the default 0.5 s, an elapsed 0.25 s gives 0.25 / 0.5 * 0.9 = 0.45. A load time of
        // zero or less skips the division and is ready at once.
        const double p = loadSeconds_ <= 0 ? 0.9 : std::min(0.9, elapsed / loadSeconds_ * 0.9);
        op->progress_ = static_cast<float>(p);
        // Only one load can take the pending slot; another that is ready stays at 0.9 until a
        // later Tick finds it free.
        if (p >= 0.9 && op->allow_ && !pending_.IsValid()) {
            pending_ = op->target_;
            op->progress_ = 1.0f;
            op->done_ = true;
        }
    }
    std::erase_if(loads_, [](const std::shared_ptr<AsyncOperation>& op) { return op->done_; });
}

void SceneManager::SwapIfPending() {
    if (!pending_.IsValid()) return;
    Scene s = pending_;
    // Cleared before the swap, so a LoadScene call from the builder or a handler stays pending for
    // the next one.
    pending_ = {};
    DoSwap(s);
}

void SceneManager::LoadImmediately(int buildIndex) {
    if (Scene s = Resolve(buildIndex); s.IsValid()) DoSwap(s);
}
void SceneManager::LoadImmediately(const std::string& name) {
    if (Scene s = Resolve(name); s.IsValid()) DoSwap(s);
}

void SceneManager::DoSwap(const Scene& s) {
    const Entry* e = Find(s);
    if (!e) return;
    engine_.DestroyAllExceptPersistent();
    active_ = s;
    BatchScope batch(engine_);
    if (e->builder) e->builder(engine_);
    batch.Close();
    // A copy lets handlers subscribe or unsubscribe while it is walked; the lookup skips one
    // removed by an earlier handler, and new ones wait for the next load.
    auto handlers = loadedHandlers_;
    for (auto& [id, h] : handlers)
        if (loadedHandlers_.count(id)) h(active_);
}

}  // namespace engine
