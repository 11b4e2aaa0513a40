#pragma once
// The way in for a manager's network callbacks, which may arrive on any thread. On the main thread the
// work runs at once; from any other thread it is queued on MainThreadDispatcher and runs on the main
// thread in a later frame. Either way it never runs once the manager is destroyed. Handlers hold the
// gate, not the manager, so a callback that outlives the manager is harmless.
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "engine/object.h"
#include "monetization/MainThreadDispatcher.h"

template <class Manager>
class NetworkEvents : public std::enable_shared_from_this<NetworkEvents<Manager>> {
  public:
    using Work = std::function<void(Manager&)>;

    // Call on the main thread: it is the thread the work is brought to.
    static std::shared_ptr<NetworkEvents> Create(Manager* owner) {
        return std::shared_ptr<NetworkEvents>(new NetworkEvents(owner));
    }

    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

    void Run(Work work) const {
        if (OnMainThread()) {
            if (Manager* m = owner_.get()) work(*m);
            return;
        }
        // The owner reference is read on the main thread only.
        MainThreadDispatcher::Execute([self = this->shared_from_this(), work = std::move(work)] {
            if (Manager* m = self->owner_.get()) work(*m);
        });
    }

  private:
    explicit NetworkEvents(Manager* owner) : mainThread_(std::this_thread::get_id()), owner_(owner) {}

    const std::thread::id mainThread_;
    const engine::Ref<Manager> owner_;
};
