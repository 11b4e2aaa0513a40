#pragma once
// The user-messaging (UMP) consent client as the layer uses it: update the consent information, load
// and show the form when one is required, and read whether ads may be requested and the status.
#include <functional>
#include <optional>
#include <string>

namespace services::ump {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
std::string ConsentStatusName(ConsentStatus status);

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};

class Client {
  public:
    virtual ~Client() = default;
    // The callback gets the error, or none when the information was updated.
    virtual void update(const ConsentRequestParameters& parameters,
                        std::function<void(const std::optional<FormError>&)> onConsentInfoUpdated) = 0;
    // Shows the form when the status requires one; the callback runs when it is dismissed, or at once
    // when no form was needed.
    virtual void loadAndShowConsentFormIfRequired(
        std::function<void(const std::optional<FormError>&)> onDismissed) = 0;
    virtual bool canRequestAds() = 0;
    virtual ConsentStatus getConsentStatus() = 0;
};

}  // namespace services::ump
