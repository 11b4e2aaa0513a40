#pragma once
// Application-level facilities: quitting, opening URLs, toasts, platform and reachability.
#include <functional>
#include <string>
#include <vector>

#include "engine/culture.h"
#include "engine/platform.h"

namespace engine {

class Engine;

class Application {
  public:
    explicit Application(Engine& engine) : engine_(engine) {}

    void Quit();  // orderly stop of the frame loop
    // Hands the address to the platform (browser, store app); nothing comes back.
    void OpenURL(const std::string& url);
    // How the platform opens an address; without one, OpenURL only warns.
    void urlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }
    // A short non-blocking notice.
    void ShowToast(const std::string& text) { toasts_.push_back(text); }
    const std::vector<std::string>& toasts() const { return toasts_; }

    RuntimePlatform platform() const { return platform_; }
    void platform(RuntimePlatform p) { platform_ = p; }
    bool isEditor() const { return platform_ == RuntimePlatform::Editor; }
    NetworkReachability internetReachability() const { return reachability_; }
    void internetReachability(NetworkReachability r) { reachability_ = r; }
    const std::string& productName() const { return productName_; }
    void productName(std::string n) { productName_ = std::move(n); }
    const std::string& identifier() const { return identifier_; }
    void identifier(std::string n) { identifier_ = std::move(n); }
    const std::string& version() const { return version_; }
    // The device's current culture, which writes dates and times in its own default form.
    const Culture& culture() const { return culture_; }
    void culture(Culture c) { culture_ = std::move(c); }
    int targetFrameRate() const { return targetFrameRate_; }
    void targetFrameRate(int fps) { targetFrameRate_ = fps; }

  private:
    Engine& engine_;
    std::function<void(const std::string&)> urlOpener_;
    std::vector<std::string> toasts_;
    RuntimePlatform platform_ = RuntimePlatform::Android;
    NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string productName_ = "Ironvale";
    std::string identifier_ = "com.ironvale.game";
    std::string version_ = "1.0";
    int targetFrameRate_ = 60;
    Culture culture_ = *Culture::Named("en-US");
};

}  // namespace engine
