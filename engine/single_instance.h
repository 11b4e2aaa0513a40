#pragma once
// The single instance of a component class, as the game's managers reach it through a static
// `Instance()`: the one recorded (by its own Awake, as a rule) or, when none is recorded, the first one
// of the class found in the loaded scenes, which is then recorded (Get). A class whose instance is only
// ever the one that recorded itself reads recorded(). The record is a weak reference: a destroyed
// instance reads as none.
#include "engine/engine.h"

namespace engine {

template <class T>
class SingleInstance {
  public:
    // Null when there is none, or no engine.
    T* Get(bool includeInactive = false) {
        if (T* t = recorded_.get()) return t;
        T* found = Find(includeInactive);
        recorded_ = found;
        return found;
    }
    // The first one in the loaded scenes, without recording it.
    static T* Find(bool includeInactive = false) {
        if (!Engine::HasCurrent()) return nullptr;
        return Engine::Current().template FindObjectOfType<T>(includeInactive);
    }
    T* recorded() const { return recorded_.get(); }
    void Record(T* t) { recorded_ = t; }
    // For its OnDestroy: forgets `t` when it is the one recorded.
    void Forget(const T* t) {
        if (recorded_.get() == t) recorded_.reset();
    }
    void Reset() { recorded_.reset(); }

  private:
    Ref<T> recorded_;
};

}  // namespace engine
