#pragma once
// A multicast event in the style the ad clients publish theirs: handlers subscribe and unsubscribe by id,
// and raising calls every handler subscribed at that moment, in subscription order. Subscribing the same
// handler twice means it runs twice. Any thread may subscribe or raise.
#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace services {

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Returns an id for unsubscribe; an empty handler is not subscribed and gets 0.
    int subscribe(Handler handler) {
        if (!handler) return 0;
        std::lock_guard lock(mutex_);
        const int id = nextId_++;
        handlers_.emplace_back(id, std::move(handler));
        return id;
    }
    void unsubscribe(int id) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    void clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    size_t subscriberCount() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    // The handlers as they are now, to be called later (possibly on another thread).
    std::vector<Handler> snapshot() const {
        std::lock_guard lock(mutex_);
        std::vector<Handler> out;
        out.reserve(handlers_.size());
        for (const auto& h : handlers_) out.push_back(h.second);
        return out;
    }
    void raise(Args... args) const {
        for (const auto& h : snapshot()) h(args...);
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 1;
};

}  // namespace services
