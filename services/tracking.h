#pragma once
// App Tracking Transparency: the tracking-permission request and its answer.
#include <functional>

namespace services::att {

// The platform's statuses; the answer callback carries the raw number.
enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class Client {
  public:
    virtual ~Client() = default;
    virtual AuthorizationStatus getTrackingAuthorizationStatus() = 0;
    // Asks the user; the callback gets the status and may run on any thread.
    virtual void requestTrackingAuthorization(std::function<void(int status)> onStatus) = 0;
};

}  // namespace services::att
