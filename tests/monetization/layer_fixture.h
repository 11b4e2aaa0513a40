/*
 * Lets a test read what the Vardenix layer decided by ending its ad calls in fakes instead of real
 * formats. SetUp wires the objects, routes analytics names into events and puts a configuration
 * with AdMob placements in force, but leaves initialisation to the test, which calls Init when it
 * needs it. A test then sets a fake's answer, edits config(), the network or the device rating,
 * calls the layer through v and checks counters, call lists, events and toasts. The configuration
 * sits in a singleton that outlives a test, so it is reset on both sides.
 */
#pragma once
// A Vardenix object with the dispatcher, recording stand-ins for the format managers, captured
// analytics events and a configuration in force.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/QualityAdjuster.h"
#include "monetization/Vardenix.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/AdmobRVInter.h"
#include "monetization/formats/InterestitialsManager.h"
#include "monetization/formats/MaxBanners.h"
#include "monetization/formats/OpenAdsManager.h"
#include "monetization/formats/RVManager.h"
#include "services/native_helpers.h"
#include "tests/harness/harness.h"

namespace layer_test {

// A refused show counts as well as an accepted one, since shows goes up before answer is returned.
// The closed callback is kept, not run, so the ad stays open until a test calls closed().
struct FakeInter : InterestitialsManager {
    int shows = 0;
    bool answer = true;
    bool timeCheckAtShow = false;  // what the time check said when the show was asked for
    std::function<void()> closed;
    bool ShowInterestitial(std::function<void()> interAdClosed, std::function<void()>) override {
        ++shows;
        closed = std::move(interAdClosed);
        // Sampled inside the call because the layer may change its timer state once the show
        // returns; a check made later by the test could then give another result.
        if (Vardenix* v = Vardenix::Instance()) timeCheckAtShow = v->canShowInterBecauseOfTimeCheck();
        return answer;
    }
};

// Drops both callbacks, so even a show that answers true leads to neither of them; a test sees
// just the count and the answer.
struct FakeRV : RVManager {
    int shows = 0;
    bool answer = true;
    bool showRewardedVideoAds(std::function<void()>, std::function<void()>) override {
        ++shows;
        return answer;
    }
};

struct FakeRVInter : AdmobRVInter {
    int shows = 0;
    bool answer = true;
    // Default is also the value before a first call, so check shows along with it.
    VardenixPlaceholders placeholder = VardenixPlaceholders::Default;
    bool showAdmobRVInter(VardenixPlaceholders p, std::function<void()>, std::function<void()>) override {
        ++shows;
        placeholder = p;
        return answer;
    }
};

// Records method names without arguments. Shows and hides share one list, so a test can check
// their order.
struct SpyAdmobBanners : AdmobBanners {
    std::vector<std::string> calls;
    bool ShowBanner(AdSize, AdPosition, bool, bool) override {
        calls.push_back("ShowBanner");
        return true;
    }
    void showDoubleBanner(AdSize, AdPosition) override { calls.push_back("showDoubleBanner"); }
    void showBigBanner(AdPosition) override { calls.push_back("showBigBanner"); }
    void hideBanner(int) override { calls.push_back("hideBanner"); }
    void hideDoubleBanner(int) override { calls.push_back("hideDoubleBanner"); }
    void hideBigBanner(int) override { calls.push_back("hideBigBanner"); }
};

// The strings keep each method's own case: ShowDoubleBanner here, showDoubleBanner in
// SpyAdmobBanners. An expectation copied from one spy to the other would not match.
struct SpyMaxBanners : MaxBanners {
    std::vector<std::string> calls;
    bool ShowBanner(MaxAdViewPosition, bool) override {
        calls.push_back("ShowBanner");
        return true;
    }
    void showBigBanner(MaxAdViewPosition) override { calls.push_back("showBigBanner"); }
    void ShowDoubleBanner(MaxAdViewPosition) override { calls.push_back("ShowDoubleBanner"); }
    void hideBanner(int) override { calls.push_back("hideBanner"); }
    void hideBigBanner(int) override { calls.push_back("hideBigBanner"); }
    void hideDoubleBanner(int) override { calls.push_back("hideDoubleBanner"); }
};

struct FakeOpenAds : OpenAdsManager {
    int resumeChecks = 0;
    void checkForOpenAdsOnStateChanged(bool state) override {
        if (state) ++resumeChecks;
    }
};

class LayerFixture : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto* go = Make("Vardenix");
        go->AddComponent<MainThreadDispatcher>();
        v = go->AddComponent<Vardenix>();
        v->enabled(false);  // keeps the start-up sequence out: it would reset the fields set here
        inter = Make("Inter")->AddComponent<FakeInter>();
        rv = Make("RV")->AddComponent<FakeRV>();
        rvInter = Make("RVInter")->AddComponent<FakeRVInter>();
        admobBanners = Make("AdmobBanners")->AddComponent<SpyAdmobBanners>();
        maxBanners = Make("MaxBanners")->AddComponent<SpyMaxBanners>();
        openAds = Make("OpenAds")->AddComponent<FakeOpenAds>();
        FirebaseManager::Instance().SetEventSender(
            [this](const std::string& n, const std::vector<AnalyticsParam>&) { events.push_back(n); });
        FirebaseManager::Instance()._FirebaseOkToUse = true;
        PlaceholderReader::Reset();
        Root root;
        // The pointers lead into the local root, so these edits must come before it is copied into
        // the reader below; later changes go through config().
        for (AdType* banner :
             {&root.BannerAds.SimpleBanner, &root.BannerAds.MedRect, &root.BannerAds.DoubleBanners}) {
            banner->Enabled = true;
            banner->Network = kNetworkAdmob;
        }
        root.RVInters.RVInter.Enabled = true;
        root.RVInters.RVInter.Network = kNetworkAdmob;
        root.OpenAds.OpenAd.ShowOnResume = true;
        root.OpenAds.OpenAd.Network = kNetworkAdmob;
        PlaceholderReader::Instance().root = root;
    }
    void TearDown() override {
        PlaceholderReader::Reset();
        EngineFixture::TearDown();
    }

    // Returns the configuration in force by reference, so edits apply to it directly. A root must
    // be set, which holds from the end of SetUp until the reset in TearDown.
    Root& config() { return *PlaceholderReader::Instance().root; }
    void Init() { v->initVardenix(AdPosition::Top, MaxAdViewPosition::TopCenter); }
    void NoNetwork() { E().application().internetReachability(engine::NetworkReachability::NotReachable); }
    void Network() {
        E().application().internetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    // A switched-on quality adjuster that has rated the device with `freeMB` free, as the system's
    // memory probe reports it.
    QualityAdjuster* RateDevice(int64_t freeMB) {
        // The probe answers in bytes: 400 MB becomes 400 << 20 = 419430400. It must be registered
        // before AdjustQualitySettings runs, and it captures freeMB by value because it stays
        // registered after this function returns.
        E().nativeBridge().Register(
            services::native::kMemoryInfo, services::native::kAvailMem,
            [freeMB](const engine::NativeArgs&) { return engine::NativeValue{freeMB << 20}; });
        auto* q = Make("QualityAdjuster")->AddComponent<QualityAdjuster>();
        q->EnableQualityAdjuster = true;
        q->AdjustQualitySettings("test");
        return q;
    }
    // Poor, with the configuration letting that stop the layer.
    void PoorDevice() {
        RateDevice(400);
        FirebaseManager::Instance().DisableSDKOnLowMemory = true;
    }
    // Matches a whole toast text, not a part of one.
    bool Toasted(const std::string& text) {
        const auto& toasts = E().application().toasts();
        return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
    }

    Vardenix* v = nullptr;
    FakeInter* inter = nullptr;
    FakeRV* rv = nullptr;
    FakeRVInter* rvInter = nullptr;
    SpyAdmobBanners* admobBanners = nullptr;
    SpyMaxBanners* maxBanners = nullptr;
    FakeOpenAds* openAds = nullptr;
    std::vector<std::string> events;
};

// The layer's own line for `msg` written from `place`.
inline std::string Line(const std::string& place, const std::string& msg) {
    // Exact log searches depend on the spacing: place "OpenAdsManager" and msg "x" give "Vardenix:
    // OpenAdsManager : x".
    return "Vardenix: " + place + " : " + msg;
}

}  // namespace layer_test
