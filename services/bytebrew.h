#pragma once
// The ByteBrew analytics client as the layer uses it: initialisation, remote values, custom events with
// text parameters and ad-revenue tracking.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace services::bytebrew {

enum class AdType { Interstitial, Reward, Banner };
std::string AdTypeName(AdType type);  // "Interstitial", "Reward", "Banner"

// Parameters in the order they were added.
using EventParameters = std::vector<std::pair<std::string, std::string>>;

class Client {
  public:
    virtual ~Client() = default;
    // The app keys are part of the client's own configuration.
    virtual void initializeByteBrew() = 0;
    // True once the initialisation has finished.
    virtual bool isByteBrewInitialized() = 0;
    // Fetches the remote values; the callback runs when they are in.
    virtual void remoteConfigsUpdated(std::function<void()> done) = 0;
    virtual std::string getRemoteConfigForKey(const std::string& key, const std::string& defaultValue) = 0;
    virtual void newCustomEvent(const std::string& name) = 0;
    virtual void newCustomEvent(const std::string& name, const EventParameters& parameters) = 0;
    // Revenue in US dollars.
    virtual void trackAdEvent(AdType type, const std::string& adProvider, const std::string& adUnitName,
                              const std::string& adLocation, double revenue) = 0;
};

}  // namespace services::bytebrew
