#pragma once
// The engine: owns every object, the clock, the scenes, input and the platform facilities, and runs
// the frame loop. One engine exists at a time; `Engine::Current()` reaches it from static accessors.
//
// Order of work inside one frame (Frame()):
//   1. clock: real and game time advance, delta times set
//   2. input: held state latched, pressed/released edges for this frame; frame hooks
//   3. pending starts (components woken since the last frame, in wake order)
//   4. physics steps, each: FixedUpdate on started components, then the physics world's step with
//      its trigger and collision contacts; as many steps as fixed steps fit in the game time elapsed
//   5. pending starts again (objects created during physics)
//   6. Update
//   7. routines (waits on time, next frame and conditions) and timed calls, in start order
//   8. LateUpdate
//   9. end-of-frame waits
//  10. background scene loads advance
//  11. deferred destroys (Destroy calls of this frame and delayed ones now due)
//  12. scene swap (a requested load replaces the scene), then the scene-loaded notification
// A component hook, routine or timed call that throws does not end the frame: the error is logged with
// the component's class, its object's path and the message, the component is disabled, and the frame
// goes on (RunHook).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/engine_service.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/native_bridge.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

// Until every includer names the facility it uses: what this header used to hold or include.
#include "engine/batch.h"
#include "engine/physics_step.h"
#include "engine/platform.h"
#include "engine/process_statics.h"
#include "engine/store.h"
#include "engine/template.h"

namespace engine {

class Application;
class Device;
class FakeWallClock;
class IPhysicsStep;
class IWallClock;
class KeyValueStore;
class Template;

struct EngineOptions {
    uint64_t seed = 1;
    std::shared_ptr<KeyValueStore> store;   // in-memory when null
    std::shared_ptr<IWallClock> wallClock;  // a FakeWallClock advanced with real time when null
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // --- objects ---
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // Destroys at the end of this frame (or after `delaySeconds` of game time); the object and its
    // components then read as null through every Ref.
    void Destroy(GameObject* go, float delaySeconds = 0);
    void Destroy(Component* c, float delaySeconds = 0);
    // Keeps the object's root across scene loads.
    void DontDestroyOnLoad(GameObject* go);
    bool IsPersistent(const GameObject* go) const;

    // Objects created between BeginBatch and EndBatch wake together at EndBatch, in hierarchy order,
    // so that fields set after AddComponent are in place before Awake. Batches nest.
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return batchDepth_ > 0; }

    GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);
    GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                            GameObject* parent = nullptr);

    // Lookups over the loaded scenes (kept objects included), in creation order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& go : objects_)
            if (go->IsAlive() && (includeInactive || go->activeInHierarchy()))
                if (T* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& go : objects_)
            if (go->IsAlive() && (includeInactive || go->activeInHierarchy()))
                for (T* t : go->GetComponents<T>()) out.push_back(t);
        return out;
    }
    GameObject* Find(std::string_view name) const;  // active objects only
    GameObject* FindGameObjectWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    size_t objectCount() const { return objects_.size(); }

    // --- frame loop ---
    void Frame(int64_t realDeltaMicros);
    void FrameSeconds(double realDeltaSeconds);
    void Quit();  // orderly stop: OnApplicationQuit, then quitRequested() reads true
    bool quitRequested() const { return quitRequested_; }
    // True while a scene swap or the engine's own teardown destroys objects wholesale (facilities
    // then skip the notifications they would send for a single destroy).
    bool unloading() const { return unloading_; }
    void SetApplicationPause(bool paused);
    void SetApplicationFocus(bool focused);

    // --- facilities ---
    Clock& time() { return clock_; }
    const Clock& time() const { return clock_; }
    Input& input() { return input_; }
    SceneManager& scenes() { return scenes_; }
    Random& random() { return random_; }
    KeyValueStore& store() { return *store_; }
    std::shared_ptr<KeyValueStore> storePtr() const { return store_; }
    IWallClock& wallClock() { return *wallClock_; }
    FakeWallClock* fakeWallClock() { return fakeClock_; }
    NativeBridge& nativeBridge() { return bridge_; }
    Application& application() { return *application_; }
    Device& device() { return *device_; }
    // Called once per frame right after input is latched, before any component runs (simulated
    // services deliver their scheduled events here).
    int AddFrameHook(std::function<void()> hook);
    void RemoveFrameHook(int id);
    void SetPhysics(IPhysicsStep* physics) { physics_ = physics; }
    IPhysicsStep* physics() const { return physics_; }

    // Extension slots for facilities defined outside the core (physics world, navigation).
    template <class T>
    T* Service() const {
        for (auto& s : services_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    using ServiceBase = EngineService;
    template <class T, class... Args>
    T* AddService(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = s.get();
        services_.push_back(std::move(s));
        return raw;
    }

    // Runs one hook of `c`. A throw does not leave the frame: it is logged as an error naming the hook,
    // the component's class, its object's path and the message, and the component is disabled.
    template <class F>
    void RunHook(Component* c, const char* hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            HookFailed(c, hook, e.what());
        } catch (...) {
            HookFailed(c, hook, "unknown exception");
        }
    }

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;

    struct TimedCall {
        Component* owner;
        std::weak_ptr<LifeToken> ownerToken;
        std::string name;
        int64_t dueMicros;
        int64_t repeatMicros;  // 0: once
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        GameObject* go;
        Component* component;
        int64_t dueMicros;
    };

    // Lifecycle plumbing.
    void OnComponentAttached(Component* c);
    void ActivationChanged(GameObject* go);
    void WakeSubtree(GameObject* go);
    void DeactivateSubtree(GameObject* go);
    void CallAwakeEnable(Component* c);
    void CallEnable(Component* c);
    void CallDisable(Component* c);
    void QueueStart(Component* c);
    static void Refresh(Component* c);
    void RunPendingStarts();
    void RunFixedSteps();
    void RunRoutines(bool endOfFrame);
    void RunTimedCalls();
    void RunDeferredDestroys();
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void DestroyAllExceptPersistent();
    void StopRoutinesOf(Component* c);
    void ResumeRoutine(const std::shared_ptr<detail::RoutineState>& r);
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(const std::shared_ptr<detail::RoutineState>& r);
    void CancelCallsOf(Component* c, const std::string* name);
    bool HasCallsOf(const Component* c, const std::string* name) const;
    void AddCall(Component* owner, std::string name, float delay, float rate, std::function<void()> fn);
    void CompactLists();
    void HookFailed(Component* c, const std::string& hook, const std::string& what);
    GameObject* Instantiate(const Template& t, const Vector3* position, const Quaternion* rotation,
                            GameObject* parent);
    void RemoveObject(GameObject* go);
    void SendToObject(GameObject& go, std::string_view name, const MessageArg& arg);

    Clock clock_;
    Input input_;
    SceneManager scenes_;
    Random random_;
    std::shared_ptr<KeyValueStore> store_;
    std::shared_ptr<IWallClock> wallClock_;
    FakeWallClock* fakeClock_ = nullptr;
    NativeBridge bridge_;
    std::unique_ptr<Application> application_;
    std::unique_ptr<Device> device_;
    IPhysicsStep* physics_ = nullptr;
    std::vector<std::unique_ptr<ServiceBase>> services_;
    std::vector<std::pair<int, std::function<void()>>> frameHooks_;
    int nextHookId_ = 1;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> behaviours_;  // every live component, in creation order
    // Components per per-frame hook, in creation order; a component leaves a list once its base hook
    // ran (it does not override it).
    std::vector<Component*> fixedList_, updateList_, lateList_;
    template <unsigned char Bit, class Call>
    void RunHookList(std::vector<Component*>& list, Call call);
    std::vector<Component*> pendingStarts_;
    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    std::vector<TimedCall> calls_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<GameObject*> batchRoots_;
    int batchDepth_ = 0;
    uint64_t nextSerial_ = 1;
    bool quitRequested_ = false;
    bool unloading_ = false;
    bool listsDirty_ = false;
};

}  // namespace engine
