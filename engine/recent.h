#pragma once
// The last few entries of a record that would otherwise grow for as long as the game runs (an
// animator's parameter changes, a sound source's plays): enough for tests and diagnostics to read
// what just happened, with memory that stays flat over hours of play.
#include <cstddef>
#include <deque>
#include <utility>

namespace engine {

template <class T>
class Recent {
  public:
    static constexpr size_t kLimit = 256;

    void push_back(T entry) {
        if (entries_.size() == kLimit) entries_.pop_front();
        entries_.push_back(std::move(entry));
    }
    void clear() { entries_.clear(); }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const T& operator[](size_t i) const { return entries_[i]; }
    const T& back() const { return entries_.back(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::deque<T> entries_;
};

}  // namespace engine
