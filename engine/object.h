#pragma once
// Identity and weak references for engine objects. A destroyed object or component reads as null
// through every Ref held to it, so callbacks and cached singletons can test for it.
#include <cstddef>
#include <memory>

namespace engine {

struct LifeToken {
    bool alive = true;
};

class Object {
  public:
    Object() : token_(std::make_shared<LifeToken>()) {}
    virtual ~Object() { token_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // False once the engine has destroyed the object (at the end of the frame of the Destroy call).
    bool IsAlive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }

  protected:
    void MarkDestroyed() { token_->alive = false; }

  private:
    std::shared_ptr<LifeToken> token_;
};

// A weak reference to an engine object or component: null once it is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), token_(p ? p->Token() : nullptr) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { *this = Ref(); }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace engine
