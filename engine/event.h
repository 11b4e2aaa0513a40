#pragma once
// Scene-wired events (a button's click, a trigger's enter). Two kinds of receivers:
//   persistent calls  - bound by the scene content; they survive RemoveAllListeners
//   listeners         - added by code at run time
// Invoke runs the persistent calls in content order, then the listeners in the order they were added.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

class GameObject;

// Maps objects of a copied tree to their copies; anything outside the tree maps to itself.
class ObjectRemap {
  public:
    virtual ~ObjectRemap() = default;
    virtual Object* Map(Object* original) const = 0;
};

// One persistent call. `other` is the object that caused the event (the collider that entered a
// trigger), null when there is none.
class EventCall {
  public:
    virtual ~EventCall() = default;
    virtual void Invoke(GameObject* other) const = 0;
    // "Class.Method" as written in the content, for diagnostics and run-time re-binding.
    virtual std::string MethodName() const = 0;
    virtual std::unique_ptr<EventCall> Clone(const ObjectRemap& remap) const = 0;
};

template <class... A>
class BasicEvent {
  public:
    using Listener = std::function<void(A...)>;

    BasicEvent() = default;
    BasicEvent(const BasicEvent& o) { CopyFrom(o); }
    BasicEvent& operator=(const BasicEvent& o) {
        if (this != &o) CopyFrom(o);
        return *this;
    }
    BasicEvent(BasicEvent&&) noexcept = default;
    BasicEvent& operator=(BasicEvent&&) noexcept = default;

    // Returns an id for RemoveListener.
    int AddListener(Listener l) {
        listeners_.emplace_back(nextId_, std::move(l));
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
    }
    // Removes the run-time listeners only; persistent calls stay.
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(A... args) { InvokeFrom(nullptr, args...); }
    void InvokeFrom(GameObject* other, A... args) {
        // Receivers may add or remove receivers while the event runs; the set is fixed at the start.
        std::vector<std::shared_ptr<const EventCall>> calls = persistent_;
        auto listeners = listeners_;
        for (auto& c : calls) c->Invoke(other);
        for (auto& [id, l] : listeners)
            if (l) l(args...);
    }

    void AddPersistentCall(std::unique_ptr<EventCall> call) { persistent_.push_back(std::move(call)); }
    void ClearPersistentCalls() { persistent_.clear(); }
    int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }
    std::string GetPersistentMethodName(int index) const {
        if (index < 0 || index >= GetPersistentEventCount()) return {};
        return persistent_[static_cast<size_t>(index)]->MethodName();
    }
    const std::vector<std::shared_ptr<const EventCall>>& persistentCalls() const { return persistent_; }

    // Persistent calls are re-targeted into the copy; run-time listeners are not copied.
    void CopyPersistentFrom(const BasicEvent& o, const ObjectRemap& remap) {
        persistent_.clear();
        for (auto& c : o.persistent_) persistent_.push_back(c->Clone(remap));
    }

  private:
    void CopyFrom(const BasicEvent& o) {
        persistent_ = o.persistent_;
        listeners_ = o.listeners_;
        nextId_ = o.nextId_;
    }

    std::vector<std::shared_ptr<const EventCall>> persistent_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

using Event = BasicEvent<>;

}  // namespace engine
