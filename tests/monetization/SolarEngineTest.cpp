// The Solar Engine bridge: start, revenue post-backs per format and network, the messaging token.
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "monetization/Vardenix_SolarEngine.h"
#include "monetization/formats/AdReports.h"
#include "tests/monetization/analytics_fixture.h"

using namespace analytics_test;
using F = FirebaseManager::AdFormats;
using services::sim::Delivery;
using services::sim::InitOutcome;
using services::sim::Json;

namespace {

// Drives the Solar Engine bridge against the simulated SDK and reads back what arrived there:
// start options, ad impressions and the token subscription. SetUp places a bridge configured
// through Vardenix, and Up starts it and waits for the answer. Tests that expect impressions call
// Up first, because the bridge refuses revenue until it is initialised. The last two tests restart
// the engine to look at how the bridge instance is found or created.
class SolarBridge : public AnalyticsFixture {
  protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        Place();
    }
    // Each format gets its own unit ID, so that an impression reported under the wrong format
    // shows up as a wrong ID.
    void Place() {
        v->SolarEngineID = "se-key";
        v->AdmobBannerID = "ab-banner";
        v->AdmobMrectID = "ab-mrec";
        v->AdmobOpenAdID = "ab-open";
        v->AdmobInterID = "ab-inter";
        v->AdmobRVideoID = "ab-rv";
        v->AdmobRVInterID = "ab-rvinter";
        se = Make("SolarEngineObj", &v->gameObject())->AddComponent<Vardenix_SolarEngine>();
    }
    // The answer to the start arrives later than the call, so time has to run before the flag is
    // checked. A failed ASSERT leaves only this helper, and the calling test goes on.
    void Up() {
        se->initSolarEngine();
        RunFor(1);
        ASSERT_TRUE(se->isSolarInitialized);
    }
    // Copies the arguments in the order of the calls, so index 0 is the first impression since the
    // call log was last cleared.
    std::vector<Json> Impressions() const {
        std::vector<Json> out;
        for (const auto& c : sims->calls().calls("solarengine", "trackAdImpression")) out.push_back(c.args);
        return out;
    }
    Vardenix_SolarEngine* se = nullptr;
};

TEST_F(SolarBridge, StartsWithTheAppKeyAndTheUsersConsent) {
    // Refused consent must turn off both personalisation and the use of user data in the start
    // options.
    v->consentValue = false;
    se->initSolarEngine();
    ASSERT_EQ(sims->calls().count("solarengine", "preInitialize"), 1u);
    EXPECT_EQ(sims->calls().last("solarengine", "preInitialize")->args["appKey"], "se-key");
    const auto o = sims->solarEngine().lastOptions();
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->logEnabled);
    EXPECT_FALSE(o->debugModel);
    EXPECT_FALSE(o->gdprArea);
    EXPECT_FALSE(o->coppaEnabled);
    EXPECT_FALSE(o->kidsAppEnabled);
    EXPECT_TRUE(o->enable2GReporting);
    EXPECT_FALSE(o->adPersonalizationEnabled);
    EXPECT_FALSE(o->adUserDataEnabled);
    EXPECT_FALSE(o->deferredDeepLinkEnabled);
    EXPECT_TRUE(se->SolarInit_Sent);
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Init Call Sent from Wrapper"));
    // No frame has run since the call, so the start is marked as sent but not yet as done.
    EXPECT_FALSE(se->isSolarInitialized);
}

TEST_F(SolarBridge, ChildUserStartsInKidsModeWithoutPersonalisation) {
    v->UserTypeChild = true;
    se->initSolarEngine();
    const auto o = sims->solarEngine().lastOptions();
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->kidsAppEnabled);
    EXPECT_FALSE(o->adPersonalizationEnabled);
    EXPECT_FALSE(o->adUserDataEnabled);
}

TEST_F(SolarBridge, InitialisationAnswerFromAnotherThreadIsHandledOnTheMainThread) {
    // The answer is delivered from a worker thread. The flags and log lines are checked after
    // frames have run, since the bridge has to carry the answer over to the main thread first.
    sims->solarEngine().setInit(InitOutcome::Success(Delivery::OnThread(0.1)));
    EXPECT_FALSE(v->isAnalyticsReady());
    se->initSolarEngine();
    RunFor(1);
    EXPECT_TRUE(se->isSolarInitialized);
    EXPECT_TRUE(v->isAnalyticsReady());
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Initialization success"));
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Attribution Callack with Code: 0"));
}

TEST_F(SolarBridge, FailureCodesAreLoggedAndLeaveItDown) {
    // The simulated SDK now accepts only this key, while the bridge starts with "se-key", which
    // brings the illegal key answer.
    sims->solarEngine().setValidAppKey("another-key");
    se->initSolarEngine();
    RunFor(1);
    EXPECT_FALSE(se->isSolarInitialized);
    EXPECT_TRUE(se->solarInitFailed);
    EXPECT_FALSE(v->isAnalyticsReady());
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Initialization failed, due to illegal appkey"));
}

TEST_F(SolarBridge, MissingAppKeyQuitsAndSwitchedOffDoesNotStart) {
    v->EnableSolarEngine = false;
    se->initSolarEngine();
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : SolarEngine Obj is Not Added to Scene."));
    EXPECT_EQ(sims->calls().count("solarengine"), 0u);
    // The engine is still switched off here, yet the empty ID must quit the app, so the ID is
    // checked before the switch.
    v->SolarEngineID.clear();
    se->initSolarEngine();
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Solar Engine ID not Provided. Crashed."));
    EXPECT_TRUE(E().quitRequested());
}

TEST_F(SolarBridge, AdmobRevenuePerFormat) {
    struct Row {
        F format;
        int type;
        const char* unit;
    };
    // The type is the number expected in adType and the unit is the ID set in Place. Native ads
    // have no unit there and are reported with an empty one.
    const std::vector<Row> rows = {
        {F::Banner, 5, "ab-banner"},    {F::MedRect, 10, "ab-mrec"},
        {F::OpenAd, 2, "ab-open"},      {F::Interestitial, 3, "ab-inter"},
        {F::RewardedVideo, 1, "ab-rv"}, {F::RewardedInterestitial, 4, "ab-rvinter"},
        {F::NativeAds, 6, ""}};
    Up();
    for (const Row& row : rows) {
        SCOPED_TRACE(AdFormatName(row.format));
        // Leaves only the impression of this row in the call log, so the size check also catches a
        // double report.
        sims->calls().clear();
        // AdMob gives the value in millionths: 2500 is 0.0025 EUR for one impression, and times
        // 1000 that is the expected ecpm of 2.5.
        se->trackAdmobRevenue(AdmobPaidValue{2500, "EUR", 0}, row.format);
        const std::vector<Json> imps = Impressions();
        ASSERT_EQ(imps.size(), 1u);
        // The whole object is compared, so an added or missing property fails as well as a wrong
        // value.
        EXPECT_EQ(imps[0], (Json{{"adNetworkPlatform", "Admob"},
                                 {"mediationPlatform", "Admob"},
                                 {"adNetworkAppId", ""},
                                 {"adNetworkAdId", row.unit},
                                 {"adType", row.type},
                                 {"ecpm", 2.5},
                                 {"currency", "EUR"},
                                 {"rendered", true},
                                 {"customProperties", Json::object()}}));
    }
}

// For MAX the network and the unit come from the ad information, not from the IDs in Vardenix. The
// revenue is in whole units, so 0.0042 becomes an ecpm of 4.2, and the currency is reported as USD
// although the ad information here names none.
TEST_F(SolarBridge, MaxRevenueUsesTheAdInformation) {
    Up();
    se->trackMaxRevenue(MaxAdInfo{"max-rv-unit", "REWARDED", "Mintegral", "", "exact", 0.0042},
                        F::RewardedVideo);
    const std::vector<Json> imps = Impressions();
    ASSERT_EQ(imps.size(), 1u);
    EXPECT_EQ(imps[0]["adNetworkPlatform"], "Mintegral");
    EXPECT_EQ(imps[0]["mediationPlatform"], "max");
    EXPECT_EQ(imps[0]["adNetworkAdId"], "max-rv-unit");
    EXPECT_EQ(imps[0]["adType"], 1);
    EXPECT_DOUBLE_EQ(imps[0]["ecpm"].get<double>(), 4.2);
    EXPECT_EQ(imps[0]["currency"], "USD");
}

// The bridge is not handed to AdReports, which must find it by itself. The AdMob unit is then
// looked up by format, while the MAX unit is taken from the ad information.
TEST_F(SolarBridge, FormatManagersReportsReachTheBridge) {
    Up();
    AdReports::Current().trackAdmobRevenue(AdmobPaidValue{1000, "USD", 0}, F::Interestitial);
    AdReports::Current().trackMaxRevenue(MaxAdInfo{"max-unit", "INTER", "AppLovin", "", "exact", 0.002},
                                         F::Interestitial);
    const std::vector<Json> imps = Impressions();
    ASSERT_EQ(imps.size(), 2u);
    EXPECT_EQ(imps[0]["adNetworkAdId"], "ab-inter");
    EXPECT_EQ(imps[1]["adNetworkAdId"], "max-unit");
}

// Up is not called, so both reports must be dropped with the same message, one for each network.
TEST_F(SolarBridge, RevenueBeforeInitialisationIsRefused) {
    se->trackAdmobRevenue(AdmobPaidValue{2500, "USD", 0}, F::Banner);
    se->trackMaxRevenue(MaxAdInfo{}, F::Banner);
    EXPECT_TRUE(Impressions().empty());
    EXPECT_EQ(
        log().Count(
            "Vardenix: SolarEngine : Either SolarEngine SDK is not Inited or SolarEngine Vardenix Obj is "
            "Not Placed in Scene"),
        2u);
}

TEST_F(SolarBridge, MessagingTokenSubscribedOnceAndOnlyLogged) {
    // The token arrives later and on another thread. Two requests must leave one subscriber,
    // otherwise the token would be logged twice.
    sims->messaging().setToken("tok-1", Delivery::OnThread(0.2));
    se->setFirebaseMessagingToken();
    se->setFirebaseMessagingToken();
    EXPECT_EQ(sims->messaging().subscribers(), 1u);
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Firebase Messaging Token Set."));
    RunFor(1);
    EXPECT_EQ(log().Count("Vardenix: SolarEngine : Firebase Messaging Token Recieved."), 1u);
    // The subscription must end with the object, or a later token would be delivered to a
    // destroyed bridge.
    E().Destroy(&se->gameObject());
    Step();
    EXPECT_EQ(sims->messaging().subscribers(), 0u);
}

TEST_F(SolarBridge, InstanceIsTheSceneBridgeEvenBeforeItIsActivated) {
    // The start-up activates the bridge's object late; until then it must not be duplicated.
    Restart();
    auto* obj = Make("SolarEngineObj");
    // Deactivated before the component is added, so that its start-up code does not run yet.
    // Instance must still find it, and ObjAddedToScene turns true only on activation.
    obj->SetActive(false);
    auto* inactive = obj->AddComponent<Vardenix_SolarEngine>();
    EXPECT_EQ(Vardenix_SolarEngine::Instance(), inactive);
    EXPECT_FALSE(inactive->ObjAddedToScene);
    obj->SetActive(true);
    EXPECT_TRUE(inactive->ObjAddedToScene);
    EXPECT_EQ(Vardenix_SolarEngine::Recorded(), inactive);
}

// With no bridge in the scene the first call creates an object named after the class, and the
// second call must return the same bridge.
TEST_F(SolarBridge, InstanceIsCreatedWhenNoneExists) {
    Restart();
    Vardenix_SolarEngine* made = Vardenix_SolarEngine::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name(), "Vardenix_SolarEngine");
    EXPECT_TRUE(made->ObjAddedToScene);
    EXPECT_EQ(Vardenix_SolarEngine::Instance(), made);
}

}  // namespace
