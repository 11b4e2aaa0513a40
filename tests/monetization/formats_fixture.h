/*
 * Lets tests drive the interstitial and rewarded-video managers against simulated ad networks and
 * then inspect reports, events, log lines and the timing of network calls. SetUp installs the
 * services, the report recorder and the event sender before it creates the components, then waits
 * for MAX to initialise. A test usually goes on with Configure, a Load helper and a show request.
 * Both simulators share one context, so a single call log and scheduler serve them. The
 * placeholder configuration sits in a singleton outside the fixture, which is why it is reset at
 * both ends of a test.
 */
#pragma once
// A layer with the interstitial and rewarded-video managers on the simulated AdMob and MAX clients, the
// reports they make, and the Firebase events sent.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monetization/FirebaseManager.h"
#include "monetization/MainThreadDispatcher.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdReports.h"
#include "monetization/formats/AdmobRVInter.h"
#include "monetization/formats/InterestitialsManager.h"
#include "monetization/formats/OpenAdsManager.h"
#include "monetization/formats/RVManager.h"
#include "services/services.h"
#include "services/sim/admob_sim.h"
#include "services/sim/max_sim.h"
#include "tests/harness/harness.h"

namespace formats_test {

using services::sim::AdKind;
using services::sim::LoadOutcome;
using services::sim::ShowScript;
using AdStatus = FirebaseManager::AdStatus;
using AdFormats = FirebaseManager::AdFormats;

// Each id is distinct, so a recorded id points to one network and format.
inline const std::string kAdmobInter = "admob-inter";
inline const std::string kAdmobRV = "admob-rv";
inline const std::string kMaxInter = "max-inter";
inline const std::string kMaxRV = "max-rv";
inline const std::string kAdmobRVInter = "admob-rv-inter";

// One flat record for the five report calls. Fields that a call does not carry get neutral values,
// and calls without a status get a fixed one: ShowAdRequested for show requests, AdPaid for
// revenue.
struct Report {
    std::string call;  // "logAdmobData", "logMaxAdData", "LogAdShowRequestedData", "trackAdmobRevenue", ...
    AdStatus status = AdStatus::AdRequest;
    AdFormats format = AdFormats::Banner;
    VardenixPlaceholders placeholder = VardenixPlaceholders::Default;
    std::string subPlaceholder;
    std::optional<AdmobPaidValue> admob;
    std::optional<MaxAdInfo> max;
    bool isNull = false;
    bool canShow = false;
    std::string platform;
};

class RecordingReports : public AdReports {
  public:
    std::vector<Report> reports;

    // Returns copies in the order recorded. Without a status, every report of that call matches.
    std::vector<Report> Of(const std::string& call, std::optional<AdStatus> status = std::nullopt) const {
        std::vector<Report> out;
        for (const auto& r : reports)
            if (r.call == call && (!status || r.status == *status)) out.push_back(r);
        return out;
    }

    void logAdmobData(AdStatus status, AdFormats format, VardenixPlaceholders placeholder,
                      const std::string& sub, const std::optional<AdmobPaidValue>& value, bool isNull,
                      bool canShow) override {
        reports.push_back(
            {"logAdmobData", status, format, placeholder, sub, value, std::nullopt, isNull, canShow, ""});
    }
    void logMaxAdData(AdStatus status, AdFormats format, VardenixPlaceholders placeholder,
                      const std::string& sub, const std::optional<MaxAdInfo>& info) override {
        reports.push_back(
            {"logMaxAdData", status, format, placeholder, sub, std::nullopt, info, false, false, ""});
    }
    void LogAdShowRequestedData(AdFormats format, VardenixPlaceholders placeholder, const std::string& sub,
                                const std::string& platform) override {
        reports.push_back({"LogAdShowRequestedData", AdStatus::ShowAdRequested, format, placeholder, sub,
                           std::nullopt, std::nullopt, false, false, platform});
    }
    void trackAdmobRevenue(const AdmobPaidValue& value, AdFormats format) override {
        reports.push_back(
            {"trackAdmobRevenue", AdStatus::AdPaid, format, {}, "", value, std::nullopt, false, false, ""});
    }
    void trackMaxRevenue(const MaxAdInfo& info, AdFormats format) override {
        reports.push_back(
            {"trackMaxRevenue", AdStatus::AdPaid, format, {}, "", std::nullopt, info, false, false, ""});
    }
};

struct SentEvent {
    std::string name;
    std::vector<AnalyticsParam> params;
};

class FormatsFixture : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Clears any configuration an earlier test left in the singleton.
        PlaceholderReader::Reset();
        context = std::make_shared<services::sim::SimContext>(E());
        admob = std::make_shared<services::sim::AdmobSim>(context);
        max = std::make_shared<services::sim::MaxSim>(context);
        services.admob = admob;
        services.max = max;
        Vardenix::SetServices(&services);
        reports = std::make_shared<RecordingReports>();
        AdReports::Set(reports);
        FirebaseManager::Instance()._FirebaseOkToUse = true;
        FirebaseManager::Instance().SetEventSender(
            [this](const std::string& n, const std::vector<AnalyticsParam>& p) {
                events.push_back({n, p});
            });

        auto* root = Make("Vardenix");
        root->AddComponent<MainThreadDispatcher>();
        v = root->AddComponent<Vardenix>();
        v->enabled(false);  // keeps the start-up sequence out: it would reset the fields set here
        v->AdmobInterID = kAdmobInter;
        v->AdmobRVideoID = kAdmobRV;
        v->MaxInterestitialUnitID = kMaxInter;
        v->MaxRewardedVideoUnitID = kMaxRV;
        v->adTimerInter = 0;
        // Marks initialisation as done by hand, since the disabled component does not go through
        // its start-up sequence.
        v->SDKInitCallSent = v->AdsSDKInitialized = true;
        auto* managers = Make("AdManagers", root);
        inter = managers->AddComponent<InterestitialsManager>();
        rv = managers->AddComponent<RVManager>();
        openAds = managers->AddComponent<OpenAdsManager>();
        max->initializeSdk();
        // Initialisation completes later, so frames are run for up to five seconds. A failed
        // ASSERT in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(RunUntil([&] { return max->isInitialized(); }, 5));
    }

    void TearDown() override {
        // Scheduler threads are joined first, so none of them can call back while the engine is
        // going down. The services stay set until the engine fixture has finished, and the context
        // is released after the simulators built on it.
        context->scheduler().joinThreads();
        EngineFixture::TearDown();
        Vardenix::SetServices(nullptr);
        PlaceholderReader::Reset();
        max.reset();
        admob.reset();
        context.reset();
    }

    // The Menu placeholder with its interstitial and rewarded video on the given networks (0: off).
    void Configure(int interNetwork, int rvNetwork, bool failOver = false) {
        Root root;
        // Zero both disables the slot and is stored as its network. For example,
        // Configure(kNetworkAdmob, 0) turns the interstitial on with AdMob and the rewarded video
        // off. Slots other than Menu keep the defaults of Root.
        root.Menu.Inter.Enabled = interNetwork != 0;
        root.Menu.Inter.Network = interNetwork;
        root.Menu.RV.Enabled = rvNetwork != 0;
        root.Menu.RV.Network = rvNetwork;
        root.Configs.Config.ShowAdmobOnMaxFailOver = failOver;
        Install(root);
        // The fail-over switch exists in the configuration and on the facade; both are written so
        // that they agree.
        v->ShowAdmobOnMaxFailOver = failOver;
    }

    void Install(const Root& root) {
        auto& reader = PlaceholderReader::Instance();
        reader.root = root;
        // The reader keeps these flags beside the root, so they must be derived again whenever the
        // root is replaced, or they would describe the previous configuration.
        const NetworkFlags f = DeriveNetworkFlags(root);
        reader.areInterAdmob = f.areInterAdmob;
        reader.areInterMax = f.areInterMax;
        reader.areRewardedAdmob = f.areRewardedAdmob;
        reader.areRewardedMax = f.areRewardedMax;
    }

    // Refers to the live configuration, so Configure or Install has to come first. Edits made
    // through it do not update the derived network flags.
    Placeholder& Menu() { return PlaceholderReader::Instance().root->Menu; }

    // The rewarded-interstitial manager, active, with the "RVInters" slot of the configuration in force
    // on AdMob.
    AdmobRVInter* AddRVInter() {
        // The unit id and the slot are filled in before the component is added, so they are in
        // place when its first lifecycle method runs. A configuration must already be installed.
        // The engine owns the returned component.
        v->AdmobRVInterID = kAdmobRVInter;
        auto& slot = PlaceholderReader::Instance().root->RVInters.RVInter;
        slot.Enabled = true;
        slot.Network = kNetworkAdmob;
        return Make("RVInterObj", &v->gameObject())->AddComponent<AdmobRVInter>();
    }

    // True as soon as either network has an ad, false if neither has one within five seconds. With
    // both networks loading, the other may still be pending.
    bool LoadInters() {
        inter->loadInterestitials();
        return RunUntil([&] { return inter->AdmobAdAvailable || inter->MaxAdAvailable; }, 5);
    }
    bool LoadRVs() {
        rv->loadRewardedVideoAds();
        return RunUntil([&] { return rv->isAdmobRVAvailable || rv->isMaxRVAvailable; }, 5);
    }

    // Real seconds between successive calls of a simulated method.
    std::vector<double> Gaps(const std::string& service, const std::string& method) const {
        std::vector<double> gaps;
        const auto calls = context->calls().calls(service, method);
        // Starting at 1 pairs each call with the one before it: calls at 2, 5 and 11 seconds give
        // 3 and 6. No call or a single one gives an empty list.
        for (size_t i = 1; i < calls.size(); ++i) gaps.push_back(calls[i].time - calls[i - 1].time);
        return gaps;
    }
    size_t Calls(const std::string& service, const std::string& method) const {
        return context->calls().count(service, method);
    }

    std::vector<SentEvent> Sent(const std::string& name) const {
        std::vector<SentEvent> out;
        for (const auto& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }

    size_t LinesWith(const std::string& part) {
        size_t n = 0;
        // The comparison adds 0 or 1, so a line that contains the text twice counts once.
        for (const auto& line : log().Lines()) n += line.text.find(part) != std::string::npos;
        return n;
    }

    // Frame of the first log line containing `part`; -1 without one.
    int64_t FrameOf(const std::string& part) {
        for (const auto& line : log().Lines())
            if (line.text.find(part) != std::string::npos) return line.frame;
        return -1;
    }

    std::shared_ptr<services::sim::SimContext> context;
    std::shared_ptr<services::sim::AdmobSim> admob;
    std::shared_ptr<services::sim::MaxSim> max;
    services::Services services;
    std::shared_ptr<RecordingReports> reports;
    std::vector<SentEvent> events;
    Vardenix* v = nullptr;
    InterestitialsManager* inter = nullptr;
    RVManager* rv = nullptr;
    OpenAdsManager* openAds = nullptr;
};

}  // namespace formats_test
