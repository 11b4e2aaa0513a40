#pragma once
// Native classes called by name, as Android classes would be. The simulated services register
// implementations; an unknown class or method fails the way a missing class would.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class NativeCallError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using NativeValue = std::variant<std::monostate, bool, int64_t, double, std::string>;
// A callback object handed to a native method ("com.util.sdk.helpers.AgeSignalsCallback"): a method
// name and its single text argument.
using NativeCallback = std::function<void(const std::string& method, const std::string& arg)>;

struct NativeArgs {
    std::vector<NativeValue> values;
    NativeCallback callback;  // may be empty
};

class NativeBridge {
  public:
    using Method = std::function<NativeValue(const NativeArgs&)>;
    void Register(const std::string& className, const std::string& method, Method impl);
    void Unregister(const std::string& className);
    bool HasClass(const std::string& className) const;
    // Throws NativeCallError("java.lang.ClassNotFoundException: <class>") for an unknown class and
    // NativeCallError("java.lang.NoSuchMethodError: <method>") for an unknown method; an
    // implementation may throw NativeCallError itself.
    NativeValue CallStatic(const std::string& className, const std::string& method,
                           const NativeArgs& args = {});

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, Method>> classes_;
};

}  // namespace engine
