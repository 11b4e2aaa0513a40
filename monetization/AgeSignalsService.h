#pragma once
// The age check through the native age-signals helper.
#include <cstdint>
#include <functional>

class AgeSignalsService {
public:
    enum class AgeStatus : int32_t { Adult = 0, Child = 1, Unknown = 2 };

    // Delivers one status, possibly on another thread: the helper's answer, or Adult once `timeoutSeconds` of
    // real time have passed without one.
    static void GetAgeStatusAsync(float timeoutSeconds, std::function<void(AgeStatus)> onStatus);
};
