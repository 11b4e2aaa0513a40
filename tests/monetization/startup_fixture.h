#pragma once
// A splash scene with the layer's objects over the simulated services, and a main-menu scene to hand
// over to. Tests script the simulators, then Boot() and run frames.
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/application.h"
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
        E().scenes().Register(0, kSplash, [this](engine::Engine& e) { BuildSplash(e); });
        E().scenes().Register(1, kMainMenu, [](engine::Engine&) {});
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

    void Boot() { E().scenes().LoadImmediately(0); }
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

    Vardenix* V() { return Vardenix::Instance(); }
    OpenAdsManager* Ads() { return OpenAdsManager::Instance(); }
    size_t Calls(std::string_view service, std::string_view method) {
        return sims->calls().count(service, method);
    }

    // Extra components placed on the layer's object before it wakes.
    std::function<void(engine::Engine&, engine::GameObject& root)> addToSplash;

  public:
    // Reached by scripts of parameterised cases.
    nlohmann::json config;
    std::unique_ptr<services::sim::SimulatedServices> sims;
    services::Services registry;

  private:
    void BuildSplash(engine::Engine& e) {
        engine::GameObject* root = e.CreateGameObject("Vardenix");
        auto* v = root->AddComponent<Vardenix>();
        v->SplashSceneName = kSplash;
        v->MainMenuSceneName = kMainMenu;
        v->SolarEngineID = "sim-solar-app-key";
        v->AdmobOpenAdID = "admob-open";
        v->MaxOpenAdID = "max-open";
        auto child = [&](const char* name) {
            engine::GameObject* go = e.CreateGameObject(name, root);
            go->SetActive(false);
            return go;
        };
        v->SolarEngineObj = child("SolarEngineObj");
        v->SolarEngineObj->AddComponent<Vardenix_SolarEngine>();
        v->ByteBrewHelperObj = child("ByteBrewHelperObj");
        v->OpenAdBG = child("OpenAdBG");
        v->NoInternetDialog = child("NoInternetDialog");
        e.CreateGameObject("OpenAdsManager", root)->AddComponent<OpenAdsManager>();
        if (addToSplash) addToSplash(e, *root);
        e.CreateGameObject("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    }
};

}  // namespace startup_test
