#pragma once
// The shipped splash scene (and the rest of the shipped scenes) over the simulated services. Tests
// script the simulators and the ads configuration, then Boot() and run frames.
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/application.h"
#include "engine/scenedata/loader.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/Vardenix_SolarEngine.h"
#include "monetization/formats/OpenAdsManager.h"
#include "services/native_helpers.h"
#include "services/sim/simulated_services.h"
#include "tests/harness/harness.h"

namespace startup_test {

inline constexpr const char* kSplash = "Splash";
inline constexpr const char* kMainMenu = "baked scene mainmenu";
inline constexpr const char* kMenuLine = "Vardenix: Vardenix : Call sent to Show MainMenu from ";

class StartupFixture : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        PlaceholderReader::Reset();
        std::ifstream in(std::string(IRONVALE_CONTENT_DIR) + "/AdsConfig.json");
        std::stringstream text;
        text << in.rdbuf();
        config = nlohmann::json::parse(text.str());
        Attach();
    }
    void TearDown() override {
        Detach();
        PlaceholderReader::Reset();
        EngineFixture::TearDown();
    }

    // The simulators and the scenes on the current engine.
    void Attach() {
        sims = std::make_unique<services::sim::SimulatedServices>(E());
        sims->context().scheduler().setJoinThreadsAtOnce(true);
        registry = sims->services();
        Vardenix::SetServices(&registry);
        PlaceholderReader::Instance().SetResourceLoader([this](const std::string&) { return config.dump(); });
        engine::RegisterScenes(E(), IRONVALE_CONTENT_DIR);
    }
    void Detach() {
        Vardenix::SetServices(nullptr);
        if (sims) sims->context().scheduler().joinThreads();
        sims.reset();
    }
    // The next launch of the app: only the store survives.
    void Relaunch() {
        Detach();
        NewProcess();
        PlaceholderReader::Reset();
        Attach();
    }

    // As the game boots: the splash scene, then its first frame at time 0. `afterLoad` may change the
    // scene's settings before any of its components starts.
    void Boot() {
        E().scenes().LoadImmediately(0);
        if (afterLoad) afterLoad();
        E().FrameSeconds(0);
    }
    bool InMainMenu() { return E().scenes().GetActiveScene().name == kMainMenu; }
    bool RunToMainMenu(double maxSeconds = 30) {
        return RunUntil([this] { return InMainMenu(); }, maxSeconds);
    }
    double Now() { return E().time().realtimeAsDouble(); }

    // The calling place of the only main-menu switch, or "" when there was none or more than one.
    std::string MenuReason() {
        std::string reason;
        int count = 0;
        for (const auto& line : log().Lines())
            if (line.text.rfind(kMenuLine, 0) == 0) {
                reason = line.text.substr(std::string(kMenuLine).size());
                ++count;
            }
        return count == 1 ? reason : "";
    }

    void AgeAnswer(bool child, double latency = 0.2) {
        services::sim::AgeAnswer a;
        a.text = services::sim::AgeAnswer::Text("SHARED", child);
        a.delivery = services::sim::Delivery::OnThread(latency);
        sims->platform().setAgeAnswer(a);
    }
    // No launch app-open ad before the second session.
    void NoLaunchAdInFirstSession() { config["OpenAds"]["OpenAd"]["LaunchOpenAdSessionNumber"] = 2; }
    // The launch app-open ad is due in the first session.
    void LaunchAdInFirstSession(int network = kNetworkAdmob) {
        config["OpenAds"]["OpenAd"]["LaunchOpenAdSessionNumber"] = 1;
        config["OpenAds"]["OpenAd"]["ShowOnLaunch"] = true;
        config["OpenAds"]["OpenAd"]["PreLoadOpenAd"] = false;
        config["OpenAds"]["OpenAd"]["multipleOpenAdCounter"] = 0;
        config["OpenAds"]["OpenAd"]["Network"] = network;
    }

    // Runs between the splash scene's load and its first frame.
    std::function<void()> afterLoad;

  public:
    // Reached by scripts of parameterised cases.
    using testing_harness::EngineFixture::log;
    Vardenix* V() { return Vardenix::Instance(); }
    OpenAdsManager* Ads() { return OpenAdsManager::Instance(); }
    size_t Calls(std::string_view service, std::string_view method) {
        return sims->calls().count(service, method);
    }
    nlohmann::json config;
    std::unique_ptr<services::sim::SimulatedServices> sims;
    services::Services registry;
};

}  // namespace startup_test
