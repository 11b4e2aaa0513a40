/*
 * Keeps callables in a map from class name to method name and dispatches calls through it. The
 * mutex covers the map alone, so implementations run on the calling thread without it and may run
 * concurrently.
 */
#include "engine/native_bridge.h"

#include <utility>

namespace engine {

void NativeBridge::Register(const std::string& className, const std::string& method, Method impl) {
    std::lock_guard lock(mutex_);
    // Creates the class entry when needed; registering the same method again replaces its
    // implementation.
    classes_[className][method] = std::move(impl);
}

void NativeBridge::Unregister(const std::string& className) {
    std::lock_guard lock(mutex_);
    classes_.erase(className);
}

bool NativeBridge::HasClass(const std::string& className) const {
    std::lock_guard lock(mutex_);
    return classes_.count(className) != 0;
}

NativeValue NativeBridge::CallStatic(const std::string& className, const std::string& method,
                                     const NativeArgs& args) {
    Method impl;
    {
        std::lock_guard lock(mutex_);
        auto cls = classes_.find(className);
        if (cls == classes_.end()) throw NativeCallError("java.lang.ClassNotFoundException: " + className);
        auto found = cls->second.find(method);
        if (found == cls->second.end()) throw NativeCallError("java.lang.NoSuchMethodError: " + method);
        // The copy keeps the callable alive if its class is unregistered after the lock is
        // released.
        impl = found->second;
    }
    // Called unlocked: an implementation may call back into the bridge, or register and unregister.
    if (!impl) throw NativeCallError("java.lang.NoSuchMethodError: " + method);
    return impl(args);
}

}  // namespace engine
