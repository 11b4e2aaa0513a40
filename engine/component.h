#pragma once
// The component base. The engine calls, in this order over a component's life:
//   Awake      once, inside the activation (or batch end) that first makes its object active
//   OnEnable   after Awake, and on every later enable of the component or activation of the object
//   Start      once, before its first FixedUpdate/Update, in the frame's pending-start phase
//   FixedUpdate / Update / LateUpdate, while enabled and active
//   OnTriggerEnter / OnTriggerExit / OnCollisionEnter during physics steps
//   OnApplicationPause / OnApplicationFocus / OnApplicationQuit
//   OnDisable  on every disable or deactivation (and before OnDestroy)
//   OnDestroy  once, when destroyed (only if it was awoken)
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/routine.h"

namespace engine {

class Collider;
struct Collision;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    Engine& engine() const { return gameObject_->engine(); }
    const std::string& name() const { return gameObject_->name(); }
    bool CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

    bool enabled() const { return enabled_; }
    void enabled(bool on);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

    template <class T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        return gameObject_->GetComponentInParent<T>();
    }

    // Routines are stopped when the object is deactivated or destroyed. Starting one on an inactive
    // object logs a warning and returns an empty handle.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    // Timed and repeating calls on game time, identified by name. They keep their schedule while the
    // object is inactive and end with the component.
    void Invoke(const std::string& name, float delaySeconds, std::function<void()> fn);
    void InvokeRepeating(const std::string& name, float delaySeconds, float rateSeconds,
                         std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;
    bool IsInvoking() const;

    // Handler for a message sent by name to this component's object.
    using MessageHandler = std::function<void(const MessageArg&)>;
    void OnMessage(std::string name, MessageHandler handler);

    // An action that does nothing once this component is destroyed.
    template <class Self, class F>
    std::function<void()> Guard(Self* self, F f) {
        return [ref = Ref<Self>(self), f = std::move(f)]() mutable {
            if (Self* s = ref.get()) f(*s);
        };
    }

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions mark the hook unused, so the frame loop stops calling it; overrides must not
    // call them.
    virtual void FixedUpdate() { unusedHooks_ |= kFixedBit; }
    virtual void Update() { unusedHooks_ |= kUpdateBit; }
    virtual void LateUpdate() { unusedHooks_ |= kLateBit; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

  private:
    friend class Engine;
    friend class GameObject;
    friend class PhysicsWorld;
    friend struct ComponentHooks;

    GameObject* gameObject_ = nullptr;
    // started, enabled, alive and active in the hierarchy: the one flag the frame loop reads.
    bool runnable_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;      // OnDestroy ran / removal pending
    bool enableHookRan_ = false;  // OnEnable ran without a matching OnDisable
    static constexpr unsigned char kFixedBit = 1, kUpdateBit = 2, kLateBit = 4;
    unsigned char unusedHooks_ = 0;
    std::vector<std::pair<std::string, MessageHandler>> handlers_;
};

// Lets engine facilities (physics, the loader) call protected hooks, guarded as the frame loop's own.
struct ComponentHooks {
    static void TriggerEnter(Component& c, Collider& other);
    static void TriggerExit(Component& c, Collider& other);
    static void CollisionEnter(Component& c, const Collision& col);
};

}  // namespace engine
