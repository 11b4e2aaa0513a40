/*
 * Runs the game world: it owns the objects, calls their component hooks in a fixed order each
 * frame, and drives routines, timed calls and destruction. Objects own their components, while the
 * hook lists hold raw pointers to them, so destroying only marks things dead and CompactLists
 * frees them later, when no list is being walked. Waking goes through Awake, OnEnable and a queued
 * Start; a batch holds it back until a whole tree is built. Hooks may add, disable or destroy
 * almost anything, which is why loops here use indexes, copies or moved-out queues and check flags
 * again after a call.
 */
#include "engine/engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "engine/application.h"
#include "engine/batch.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/physics_step.h"
#include "engine/store.h"
#include "engine/template.h"
#include "engine/wall_clock.h"

namespace engine {

namespace {
// The engine constructed last. The destructor clears it only if it still points to that engine, so
// an older one going away leaves a newer one current.
Engine* gCurrent = nullptr;

// "LevelManager", "engine::Button": the class of a live component, for messages.
std::string ClassName(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    // The demangled text is allocated with malloc, so it is copied into the string and then freed;
    // on failure the mangled name is used.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}
}  // namespace

// ---------------------------------------------------------------- Engine basics

Engine::Engine(EngineOptions options)
    : scenes_(*this),
      random_(options.seed),
      store_(options.store ? options.store : std::make_shared<KeyValueStore>()),
      application_(std::make_unique<Application>(*this)),
      device_(std::make_unique<Device>()) {
    if (options.wallClock) {
        wallClock_ = options.wallClock;
    } else {
        auto fake = std::make_shared<FakeWallClock>();
        // A plain pointer for Frame to advance; wallClock_ keeps the clock alive.
        fakeClock_ = fake.get();
        wallClock_ = fake;
    }
    // A fake clock passed in by the caller is driven by Frame as well. For another kind of clock
    // this stays null and Frame leaves it alone.
    if (!fakeClock_) fakeClock_ = dynamic_cast<FakeWallClock*>(wallClock_.get());
    gCurrent = this;
}

Engine::~Engine() {
    // Orderly teardown: every object gets its disable and destroy hooks.
    unloading_ = true;
    // Roots only, since DestroyNow takes the children along. The objects stay in memory until the
    // clear below, after routines and calls that may refer to them are gone.
    for (auto& go : objects_)
        if (go->IsAlive() && !go->parent_) DestroyNow(go.get());
    for (auto& r : routines_) StopRoutine(r);
    routines_.clear();
    calls_.clear();
    CompactLists();
    objects_.clear();
    services_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

Engine& Engine::Current() {
    if (!gCurrent) throw std::logic_error("no engine is running");
    return *gCurrent;
}
bool Engine::HasCurrent() {
    return gCurrent != nullptr;
}

GameObject* Engine::CreateGameObject(std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* go = owned.get();
    go->serial_ = nextSerial_++;
    objects_.push_back(std::move(owned));
    if (parent) {
        go->parent_ = parent;
        parent->children_.push_back(go);
    }
    // In a batch the object stays inactive, and only the top of each new tree is recorded, because
    // waking walks down to the children.
    if (InBatch()) {
        go->inBatch_ = true;
        if (!parent || !parent->inBatch_) batchRoots_.push_back(go);
    } else {
        // No wake is needed here: a component attached later to an active object is woken by
        // OnComponentAttached.
        go->activeInHierarchy_ = go->activeSelf_ && (!parent || parent->activeInHierarchy_);
    }
    return go;
}

void Engine::BeginBatch() {
    ++batchDepth_;
}

// Batches nest, and only the outermost end wakes objects. A call without an open batch does
// nothing.
void Engine::EndBatch() {
    if (batchDepth_ == 0) return;
    if (--batchDepth_ > 0) return;
    // Moved out first, because a wake may open a batch of its own and fill batchRoots_ again.
    auto roots = std::move(batchRoots_);
    batchRoots_.clear();
    std::function<void(GameObject*)> clear = [&](GameObject* g) {
        g->inBatch_ = false;
        for (GameObject* c : g->children_)
            if (c->inBatch_) clear(c);
    };
    // All flags are cleared before the first wake, since ActivationChanged and WakeSubtree skip
    // objects still marked as in a batch.
    for (GameObject* r : roots) clear(r);
    for (GameObject* r : roots) {
        // The wake of an earlier root may have destroyed this one.
        if (!r->IsAlive() || r->pendingDestroy_) continue;
        ActivationChanged(r);
    }
}

BatchScope::BatchScope(Engine& engine) : engine_(engine) {
    engine_.BeginBatch();
}

BatchScope::~BatchScope() {
    if (!open_) return;
    // Left by a throw: the objects made so far still wake, and a wake that throws too cannot escape
    // while the first exception unwinds.
    open_ = false;
    try {
        engine_.EndBatch();
    } catch (const std::exception& e) {
        Log::Error(std::string("A wake at the end of an abandoned batch threw: ") + e.what());
    } catch (...) {
        Log::Error("A wake at the end of an abandoned batch threw an unknown exception");
    }
}

void BatchScope::Close() {
    if (!open_) return;
    // Cleared before EndBatch, so that if a wake throws, the destructor does not end the batch a
    // second time.
    open_ = false;
    engine_.EndBatch();
}

GameObject* Engine::Instantiate(const Template& t, GameObject* parent) {
    return Instantiate(t, nullptr, nullptr, parent);
}

GameObject* Engine::Instantiate(const Template& t, const Vector3* position, const Quaternion* rotation,
                                GameObject* parent) {
    // Position and rotation are set while the batch is open, so Awake and OnEnable already see
    // them. A null pointer leaves what the template built.
    BatchScope batch(*this);
    GameObject* root = t.Build(*this, parent);
    if (root && position) root->transform().position(*position);
    if (root && rotation) root->transform().rotation(*rotation);
    batch.Close();
    return root;
}

GameObject* Engine::Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                                GameObject* parent) {
    return Instantiate(t, &position, &rotation, parent);
}

// Nothing is destroyed here: the object is queued for RunDeferredDestroys at the end of the frame.
// A delay counts in game time, and the Ref lets the entry lapse if the object goes earlier.
void Engine::Destroy(GameObject* go, float delaySeconds) {
    if (!go || !go->IsAlive()) return;
    if (delaySeconds > 0) {
        delayedDestroys_.push_back(
            {Ref<Object>(go), go, nullptr, clock_.gameMicros() + SecondsToMicros(delaySeconds)});
        return;
    }
    go->pendingDestroy_ = true;
    destroyQueue_.push_back(Ref<Object>(go));
}

void Engine::Destroy(Component* c, float delaySeconds) {
    if (!c || !c->IsAlive()) return;
    if (delaySeconds > 0) {
        delayedDestroys_.push_back(
            {Ref<Object>(c), nullptr, c, clock_.gameMicros() + SecondsToMicros(delaySeconds)});
        return;
    }
    destroyQueue_.push_back(Ref<Object>(c));
}

// The mark goes on the root, because scene unloading decides by whole trees. IsPersistent climbs
// to the root in the same way.
void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    GameObject* root = go;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

bool Engine::IsPersistent(const GameObject* go) const {
    while (go && go->parent_) go = go->parent_;
    return go && go->persistent_;
}

// Objects are kept in creation order, so among several active ones with the same name the oldest
// is returned.
GameObject* Engine::Find(std::string_view name) const {
    for (const auto& go : objects_)
        if (go->IsAlive() && go->activeInHierarchy() && go->name() == name) return go.get();
    return nullptr;
}

GameObject* Engine::FindGameObjectWithTag(std::string_view tag) const {
    for (const auto& go : objects_)
        if (go->IsAlive() && go->activeInHierarchy() && go->CompareTag(tag)) return go.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& go : objects_)
        if (go->IsAlive() && go->activeInHierarchy() && go->CompareTag(tag)) out.push_back(go.get());
    return out;
}

// ---------------------------------------------------------------- lifecycle

void Engine::OnComponentAttached(Component* c) {
    // The component enters every list at once; RunHookList later drops it from those whose hook it
    // does not use.
    behaviours_.push_back(c);
    fixedList_.push_back(c);
    updateList_.push_back(c);
    lateList_.push_back(c);
    GameObject* go = c->gameObject_;
    // Otherwise WakeSubtree wakes it, when the batch ends or the object becomes active.
    if (!go->inBatch_ && go->activeInHierarchy_) CallAwakeEnable(c);
}

void Engine::CallAwakeEnable(Component* c) {
    if (c->destroyed_) return;
    if (!c->awoken_) {
        // Set before the call, so an Awake that throws or leads back here does not run twice.
        c->awoken_ = true;
        c->Awake();
    }
    // Checked again because Awake may have destroyed or disabled the component or deactivated its
    // object. A disabled component still gets Awake, but not OnEnable.
    if (!c->destroyed_ && c->enabled_ && c->gameObject_->activeInHierarchy_) CallEnable(c);
}

// enableHookRan_ pairs the hooks: OnEnable does not repeat without an OnDisable between, and
// CallDisable does nothing if OnEnable has not run.
void Engine::CallEnable(Component* c) {
    if (c->enableHookRan_ || c->destroyed_) return;
    c->enableHookRan_ = true;
    c->OnEnable();
    QueueStart(c);
}

void Engine::CallDisable(Component* c) {
    if (!c->enableHookRan_) return;
    c->enableHookRan_ = false;
    c->OnDisable();
}

// runnable_ caches these four conditions for RunHookList, so it must be refreshed whenever one of
// them changes.
void Engine::Refresh(Component* c) {
    c->runnable_ = c->started_ && c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_;
}

void Engine::QueueStart(Component* c) {
    // Start runs once in a component's life, and disabling and enabling it again before then does
    // not queue it twice.
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    pendingStarts_.push_back(c);
}

// Acts only when the effective state changes: switching on a child under an inactive parent does
// nothing until the parent wakes.
void Engine::ActivationChanged(GameObject* go) {
    if (go->inBatch_) return;
    const bool parentActive = !go->parent_ || go->parent_->activeInHierarchy_;
    const bool now = go->activeSelf_ && parentActive;
    if (now == go->activeInHierarchy_) return;
    if (now)
        WakeSubtree(go);
    else
        DeactivateSubtree(go);
}

void Engine::WakeSubtree(GameObject* go) {
    // Mark the whole subtree active first, so that wakes see their children as active.
    std::vector<GameObject*> order;
    std::function<void(GameObject*)> mark = [&](GameObject* g) {
        // An object switched off by itself ends the walk, so its children stay inactive too.
        if (g->activeInHierarchy_ || !g->activeSelf_ || g->inBatch_ || !g->IsAlive()) return;
        g->activeInHierarchy_ = true;
        order.push_back(g);
        for (GameObject* c : g->children_) mark(c);
    };
    mark(go);
    for (GameObject* g : order) {
        // The size is read anew on each turn because Awake may attach components. Those wake on
        // attachment, and the flags make the second call here harmless.
        for (size_t i = 0; i < g->components_.size(); ++i) {
            // A hook may have deactivated this object; its remaining components then wait for the
            // next activation.
            if (!g->activeInHierarchy_) break;
            Refresh(g->components_[i].get());
            CallAwakeEnable(g->components_[i].get());
        }
    }
}

// The whole subtree is marked inactive before the first OnDisable. Routines stop for good, but
// timed calls are kept and still run on an inactive object.
void Engine::DeactivateSubtree(GameObject* go) {
    std::vector<GameObject*> order;
    std::function<void(GameObject*)> mark = [&](GameObject* g) {
        if (!g->activeInHierarchy_) return;
        g->activeInHierarchy_ = false;
        order.push_back(g);
        for (GameObject* c : g->children_) mark(c);
    };
    mark(go);
    for (GameObject* g : order) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            Refresh(c);
            CallDisable(c);
            StopRoutinesOf(c);
        }
    }
}

void Engine::RunPendingStarts() {
    // Repeats until the queue is empty, because a Start may create or enable components whose own
    // Start is then due in the same pass.
    while (!pendingStarts_.empty()) {
        auto batch = std::move(pendingStarts_);
        pendingStarts_.clear();
        for (Component* c : batch) {
            // Cleared even when the component is skipped, so that enabling it later can queue it
            // again.
            c->startQueued_ = false;
            if (c->destroyed_ || c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
            // Set before the hook, so a Start that throws is not tried again.
            c->started_ = true;
            Refresh(c);
            RunHook(c, "Start", [c] { c->Start(); });
        }
    }
}

void Engine::RunFixedSteps() {
    const int64_t step = clock_.fixedMicros_;
    int steps = 0;
    // About a third of a second of steps per frame: with a step of 20000 microseconds that is
    // 333333 / 20000 = 16. A step longer than that still gets one.
    const int maxSteps = std::max<int>(1, static_cast<int>(333333 / step));
    while (clock_.fixedAccumulator_ >= step) {
        // What is left below one step stays for the next frame: 50000 with a step of 20000 gives
        // two steps and leaves 10000.
        clock_.fixedAccumulator_ -= step;
        if (steps++ >= maxSteps) continue;  // drop the backlog after a long stall
        // Back to variable steps however the step ends, a throw from the physics world included.
        struct FixedStep {
            Clock& clock;
            explicit FixedStep(Clock& c, int64_t step) : clock(c) {
                clock.savedDelta_ = clock.deltaMicros_;
                clock.deltaMicros_ = step;
                clock.inFixed_ = true;
            }
            ~FixedStep() {
                clock.inFixed_ = false;
                clock.deltaMicros_ = clock.savedDelta_;
            }
        } fixed(clock_, step);
        // FixedUpdate comes before the physics step, so what it changes takes part in that same
        // step.
        RunHookList<Component::kFixedBit>(
            fixedList_, [this](Component* c) { RunHook(c, "FixedUpdate", [c] { c->FixedUpdate(); }); });
        if (physics_) physics_->Step(static_cast<float>(step * 1e-6));
    }
}

template <unsigned char Bit, class Call>
void Engine::RunHookList(std::vector<Component*>& list, Call call) {
    // Indexes, not iterators: hooks may add components (appended, not started, so skipped).
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        if (c->unusedHooks_ & Bit) {
            // The slot is emptied instead of erased, so the indexes of this loop stay right;
            // CompactLists removes it later.
            list[i] = nullptr;
            listsDirty_ = true;
            continue;
        }
        if (c->runnable_) call(c);
    }
}

void Engine::Frame(int64_t realDeltaMicros) {
    clock_.Advance(realDeltaMicros);
    Log::SetFrame(clock_.frameCount());
    if (fakeClock_) fakeClock_->Advance(realDeltaMicros * 1e-6);
    input_.Latch();
    // A copy: a hook may add or remove hooks.
    const auto hooks = frameHooks_;
    for (const auto& entry : hooks)
        if (std::any_of(frameHooks_.begin(), frameHooks_.end(),
                        [&](const auto& h) { return h.first == entry.first; }))
            entry.second();
    RunPendingStarts();
    RunFixedSteps();
    // A second pass, so components that appeared during the fixed steps get Start before their
    // first Update.
    RunPendingStarts();
    RunHookList<Component::kUpdateBit>(updateList_,
                                       [this](Component* c) { RunHook(c, "Update", [c] { c->Update(); }); });
    RunRoutines(false);
    RunTimedCalls();
    RunHookList<Component::kLateBit>(
        lateList_, [this](Component* c) { RunHook(c, "LateUpdate", [c] { c->LateUpdate(); }); });
    // This pass resumes only routines that wait for the end of the frame; the earlier one handles
    // the other waits.
    RunRoutines(true);
    scenes_.Tick();
    RunDeferredDestroys();
    // The swap comes last, when the destroys are done and no hook list is being walked.
    scenes_.SwapIfPending();
}

int Engine::AddFrameHook(std::function<void()> hook) {
    frameHooks_.emplace_back(nextHookId_, std::move(hook));
    // Returns the id just stored and then moves on to the next.
    return nextHookId_++;
}

void Engine::RemoveFrameHook(int id) {
    std::erase_if(frameHooks_, [id](const auto& h) { return h.first == id; });
}

void Engine::FrameSeconds(double realDeltaSeconds) {
    Frame(SecondsToMicros(realDeltaSeconds));
}

void Engine::Quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    // Inactive objects and disabled components are told as well, as long as they have woken; pause
    // and focus go only to active objects.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c && c->awoken_ && !c->destroyed_)
            RunHook(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    }
}

void Engine::SetApplicationPause(bool paused) {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c && c->awoken_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_)
            RunHook(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
}

void Engine::SetApplicationFocus(bool focused) {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c && c->awoken_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_)
            RunHook(c, "OnApplicationFocus", [c, focused] { c->OnApplicationFocus(focused); });
    }
}

void Engine::HookFailed(Component* c, const std::string& hook, const std::string& what) {
    std::string path = c->gameObject_->name();
    // Builds the path from the object upwards, so a Button in Panel in Root reads
    // "Root/Panel/Button".
    for (const GameObject* p = c->gameObject_->parent_; p; p = p->parent_) path = p->name() + "/" + path;
    Log::Error(hook + " of " + ClassName(*c) + " on '" + path + "' threw: " + what +
               "; the component is disabled");
    // A component already disabled or destroyed is only logged.
    if (c->destroyed_ || !c->enabled_) return;
    // Its OnDisable may throw as well; nothing more is done about that one.
    try {
        c->enabled(false);
    } catch (const std::exception& e) {
        Log::Error("OnDisable of " + ClassName(*c) + " on '" + path + "' threw: " + e.what());
    } catch (...) {
        Log::Error("OnDisable of " + ClassName(*c) + " on '" + path + "' threw an unknown exception");
    }
}

// These three send physics events through RunHook, like the frame hooks, instead of calling the
// component directly.
void ComponentHooks::TriggerEnter(Component& c, Collider& other) {
    c.engine().RunHook(&c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); });
}
void ComponentHooks::TriggerExit(Component& c, Collider& other) {
    c.engine().RunHook(&c, "OnTriggerExit", [&] { c.OnTriggerExit(other); });
}
void ComponentHooks::CollisionEnter(Component& c, const Collision& col) {
    c.engine().RunHook(&c, "OnCollisionEnter", [&] { c.OnCollisionEnter(col); });
}

// ---------------------------------------------------------------- destruction

void Engine::RunDeferredDestroys() {
    const int64_t now = clock_.gameMicros();
    for (auto& d : delayedDestroys_) {
        if (d.dueMicros > now || !d.target) continue;
        if (d.go) d.go->pendingDestroy_ = true;
        destroyQueue_.push_back(d.target);
        // An emptied target marks the entry for removal below, together with entries whose object
        // has died meanwhile.
        d.target.reset();
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
    bool any = false;
    // OnDisable and OnDestroy may destroy more objects; these go in the same frame, not the next.
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : queue) {
            Object* o = ref.get();
            // A target can be queued twice or die with its parent earlier in this loop.
            if (!o) continue;
            any = true;
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
    // Compacting waits for the whole queue, because it frees memory that the loops above may still
    // point to.
    if (any || listsDirty_) CompactLists();
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    RunHook(c, "OnDisable", [&] { CallDisable(c); });
    StopRoutinesOf(c);
    // A null name cancels all calls of the component.
    CancelCallsOf(c, nullptr);
    c->destroyed_ = true;
    Refresh(c);
    // A component that has not woken gets no OnDestroy.
    if (c->awoken_) RunHook(c, "OnDestroy", [c] { c->OnDestroy(); });
    c->MarkDestroyed();
    listsDirty_ = true;
}

void Engine::DestroyNow(GameObject* go) {
    if (!go->IsAlive()) return;
    // Parents come before their children. The list is taken once, before a hook can change the
    // tree.
    std::vector<GameObject*> order;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        order.push_back(g);
        for (GameObject* c : g->children_) collect(c);
    };
    collect(go);
    // Disable hooks first (as a deactivation would), then destroy hooks.
    for (GameObject* g : order) {
        g->pendingDestroy_ = true;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            RunHook(c, "OnDisable", [&] { CallDisable(c); });
        }
    }
    for (GameObject* g : order) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            StopRoutinesOf(c);
            CancelCallsOf(c, nullptr);
            // A component destroyed on its own earlier is still in the object until compaction and
            // must not get OnDestroy again.
            if (!c->destroyed_) {
                c->destroyed_ = true;
                Refresh(c);
                if (c->awoken_) RunHook(c, "OnDestroy", [c] { c->OnDestroy(); });
            }
        }
    }
    // Marked dead only after all the destroy hooks, so that these still find the rest of the tree
    // alive.
    for (GameObject* g : order) {
        if (physics_) physics_->OnObjectDestroyed(*g);
        for (auto& c : g->components_) c->MarkDestroyed();
        g->activeInHierarchy_ = false;
        g->MarkDestroyed();
    }
    // Only the top object is unlinked from its parent; those below it die with it.
    if (go->parent_) {
        auto& siblings = go->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), go), siblings.end());
        go->parent_ = nullptr;
    }
    listsDirty_ = true;
}

// The plain pointer lists must be cleaned before the components and objects are freed, because the
// tests read flags inside them.
void Engine::CompactLists() {
    auto gone = [](Component* c) { return !c || c->destroyed_; };
    std::erase_if(behaviours_, gone);
    std::erase_if(fixedList_, gone);
    std::erase_if(updateList_, gone);
    std::erase_if(lateList_, gone);
    std::erase_if(pendingStarts_, [](Component* c) { return c->destroyed_; });
    std::erase_if(batchRoots_, [](GameObject* g) { return !g->IsAlive(); });
    for (auto& go : objects_) {
        if (!go->IsAlive()) continue;
        std::erase_if(go->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g->IsAlive(); });
    listsDirty_ = false;
}

void Engine::DestroyAllExceptPersistent() {
    // Collected first, since destroy hooks may add to objects_. An object they create is not in
    // this list and survives the unload.
    std::vector<GameObject*> roots;
    for (auto& go : objects_)
        if (go->IsAlive() && !go->parent_ && !go->persistent_) roots.push_back(go.get());
    unloading_ = true;
    for (GameObject* r : roots) DestroyNow(r);
    unloading_ = false;
    CompactLists();
}

// ---------------------------------------------------------------- routines

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    RoutineState* s = h.promise().state;
    if (!s) return;
    // Remembers the innermost suspended coroutine, so ResumeRoutine continues there and not at the
    // root.
    s->current = h;
    s->wait = std::move(wait);
    // The frame in which the wait began; RunRoutines uses it to hold most waits until a later
    // frame.
    s->waitFrame = Engine::HasCurrent() ? Engine::Current().time().frameCount() : 0;
}

namespace {
detail::WaitAwaiter Make(detail::Wait w) {
    return detail::WaitAwaiter{std::move(w)};
}
}  // namespace

// The deadline is fixed when this is called, not when the result is awaited. Zero or negative
// seconds still wait until the next frame.
detail::WaitAwaiter WaitForSeconds(float seconds) {
    return Make(detail::WaitGameTime{Engine::Current().time().gameMicros() +
                                     SecondsToMicros(std::max(0.0f, seconds))});
}
detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return Make(detail::WaitRealTime{Engine::Current().time().realMicros() +
                                     SecondsToMicros(std::max(0.0f, seconds))});
}
detail::WaitAwaiter NextFrame() {
    return Make(detail::WaitNextFrame{});
}
detail::WaitAwaiter EndOfFrame() {
    return Make(detail::WaitEndOfFrame{});
}
detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return Make(detail::WaitCondition{std::move(condition)});
}
detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return Make(detail::WaitCondition{[c = std::move(condition)] { return !c(); }});
}

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (owner->destroyed_ || !owner->gameObject_->activeInHierarchy_) {
        Log::Warning("Coroutine couldn't be started because the the game object '" +
                     owner->gameObject_->name() + "' is inactive!");
        return {};
    }
    auto state = std::make_shared<detail::RoutineState>();
    auto h = routine.Release();
    // The promise keeps a plain pointer to the state, which routines_ holds for as long as the
    // routine is unfinished.
    h.promise().state = state.get();
    state->owner = owner;
    state->root = h;
    state->current = h;
    // Listed before the first run, so that stopping the owner's routines from inside it finds this
    // one. That run goes up to the first wait at once.
    routines_.push_back(state);
    ResumeRoutine(state);
    return RoutineHandle(state);
}

void Engine::ResumeRoutine(const std::shared_ptr<detail::RoutineState>& r) {
    if (r->finished || !r->root) return;
    r->running = true;
    // Cleared so that an old wait does not linger; the next co_await stores its own.
    r->wait = detail::WaitNone{};
    r->current.resume();
    r->running = false;
    if (r->error) {
        const std::exception_ptr error = std::exchange(r->error, nullptr);
        // Set before the error is reported: if that leads to StopRoutine, it returns early and the
        // frame is destroyed once, below.
        r->finished = true;
        RunHook(r->owner, "A routine", [&] { std::rethrow_exception(error); });
    }
    if (r->finished || r->stopRequested) {
        r->finished = true;
        if (r->root) r->root.destroy();
        r->root = nullptr;
        r->current = nullptr;
    }
}

void Engine::StopRoutine(const std::shared_ptr<detail::RoutineState>& r) {
    if (r->finished) return;
    // A running coroutine cannot be destroyed from within, so only the wish is noted, and
    // ResumeRoutine carries it out after the next suspension.
    if (r->running) {
        r->stopRequested = true;
        return;
    }
    r->finished = true;
    if (r->root) r->root.destroy();
    r->root = nullptr;
    r->current = nullptr;
}

void Engine::StopRoutinesOf(Component* c) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        // A copy keeps the state alive even if destroying the routine changes the list.
        auto r = routines_[i];
        if (r->owner == c) StopRoutine(r);
    }
}

void Engine::RunRoutines(bool endOfFrame) {
    const int64_t frame = clock_.frameCount();
    // Routines started during this pass lie beyond n and wait for the next one.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        auto r = routines_[i];
        if (r->finished || r->stopRequested) continue;
        bool ready = false;
        std::visit(
            [&](auto& w) {
                using W = std::decay_t<decltype(w)>;
                if constexpr (std::is_same_v<W, detail::WaitEndOfFrame>) {
                    // The frame number is not checked here, so a routine that begins this wait
                    // during Update goes on at the end of the same frame.
                    ready = endOfFrame;
                } else if (endOfFrame || frame <= r->waitFrame) {
                    // A wait begun in frame 10 is looked at again in frame 11 at the earliest,
                    // even if its time or condition is already met.
                    ready = false;
                } else if constexpr (std::is_same_v<W, detail::WaitNextFrame>) {
                    ready = true;
                } else if constexpr (std::is_same_v<W, detail::WaitGameTime>) {
                    ready = clock_.gameMicros() >= w.untilMicros;
                } else if constexpr (std::is_same_v<W, detail::WaitRealTime>) {
                    ready = clock_.realMicros() >= w.untilMicros;
                } else if constexpr (std::is_same_v<W, detail::WaitCondition>) {
                    // An empty condition counts as met.
                    ready = !w.done || w.done();
                } else {
                    ready = true;
                }
            },
            r->wait);
        if (ready) ResumeRoutine(r);
    }
    std::erase_if(routines_,
                  [](const std::shared_ptr<detail::RoutineState>& r) { return r->finished && !r->running; });
}

// ---------------------------------------------------------------- timed calls

void Engine::AddCall(Component* owner, std::string name, float delay, float rate, std::function<void()> fn) {
    TimedCall call{owner,
                   owner->Token(),
                   std::move(name),
                   clock_.gameMicros() + SecondsToMicros(std::max(0.0f, delay)),
                   rate > 0 ? SecondsToMicros(rate) : 0,
                   std::move(fn)};
    calls_.push_back(std::move(call));
}

void Engine::CancelCallsOf(Component* c, const std::string* name) {
    // Only marked, because this may run from inside a timed call; RunTimedCalls erases the marked
    // entries at its end.
    for (auto& call : calls_)
        if (call.owner == c && (!name || call.name == *name)) call.cancelled = true;
}

bool Engine::HasCallsOf(const Component* c, const std::string* name) const {
    for (auto& call : calls_)
        if (!call.cancelled && call.owner == c && (!name || call.name == *name)) return true;
    return false;
}

void Engine::RunTimedCalls() {
    const int64_t now = clock_.gameMicros();
    const size_t n = calls_.size();
    for (size_t i = 0; i < n && i < calls_.size(); ++i) {
        auto token = calls_[i].ownerToken.lock();
        // The token tells whether the owner still lives without touching the owner pointer, which
        // may no longer be valid.
        if (!token || !token->alive) {
            calls_[i].cancelled = true;
            continue;
        }
        // A repeating call catches up after a long frame: due at 100000 with a repeat of 100000
        // and now at 350000, it runs three times and is next due at 400000.
        while (!calls_[i].cancelled && calls_[i].dueMicros <= now) {
            std::function<void()> fn = calls_[i].fn;  // the call may add calls (and reallocate)
            // The entry is moved on or cancelled before the call, so a cancel made inside the call
            // is kept and ends the loop.
            if (calls_[i].repeatMicros > 0)
                calls_[i].dueMicros += calls_[i].repeatMicros;
            else
                calls_[i].cancelled = true;
            std::optional<std::string> error;
            try {
                fn();
            } catch (const std::exception& e) {
                error = e.what();
            } catch (...) {
                error = "unknown exception";
            }
            if (!token->alive) {
                // The call destroyed its own component (a scene load): nothing left to disable.
                if (error) Log::Error("The timed call '" + calls_[i].name + "' threw: " + *error);
                break;
            }
            if (error) {
                calls_[i].cancelled = true;  // a repeating call that threw does not repeat
                HookFailed(calls_[i].owner, "The timed call '" + calls_[i].name + "'", *error);
                // Disabling the component runs its OnDisable, which may have destroyed it.
                if (!token->alive) break;
            }
        }
    }
    std::erase_if(calls_, [](const TimedCall& c) { return c.cancelled; });
}

// ---------------------------------------------------------------- messages

void Engine::SendToObject(GameObject& go, std::string_view name, const MessageArg& arg) {
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        if (c->destroyed_) continue;
        for (size_t h = 0; h < c->handlers_.size(); ++h)
            if (c->handlers_[h].first == name) {
                // A copy, because the handler may register more handlers and so move the list it
                // is stored in.
                auto handler = c->handlers_[h].second;
                handler(arg);
            }
    }
}

}  // namespace engine
