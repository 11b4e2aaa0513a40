// The Solar Engine bridge: start, revenue post-backs per format and network, the messaging token.
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "monetization/Vardenix_SolarEngine.h"
#include "tests/monetization/analytics_fakes.h"

using namespace analytics_test;
using F = FirebaseManager::AdFormats;

namespace {

class SolarBridge : public AnalyticsFixture {
  protected:
    void SetUp() override {
        AnalyticsFixture::SetUp();
        v->SolarEngineID = "se-key";
        v->AdmobBannerID = "ab-banner";
        v->AdmobMrectID = "ab-mrec";
        v->AdmobOpenAdID = "ab-open";
        v->AdmobInterID = "ab-inter";
        v->AdmobRVideoID = "ab-rv";
        v->AdmobRVInterID = "ab-rvinter";
        se = Make("SolarEngineObj", &v->gameObject())->AddComponent<Vardenix_SolarEngine>();
    }
    // Started, and the client answered from its own thread.
    void Up(int code = services::solar::InitCode::Success) {
        se->initSolarEngine();
        std::thread([cb = solar->callbacks.initCompleted, code] { cb(code); }).join();
        Step();
    }
    Vardenix_SolarEngine* se = nullptr;
};

TEST_F(SolarBridge, StartsWithTheAppKeyAndTheUsersConsent) {
    v->consentValue = false;
    se->initSolarEngine();
    EXPECT_EQ(solar->preInits, (std::vector<std::string>{"se-key"}));
    ASSERT_TRUE(solar->options);
    EXPECT_TRUE(solar->options->logEnabled);
    EXPECT_FALSE(solar->options->debugModel);
    EXPECT_FALSE(solar->options->kidsAppEnabled);
    EXPECT_TRUE(solar->options->enable2GReporting);
    EXPECT_FALSE(solar->options->adPersonalizationEnabled);
    EXPECT_FALSE(solar->options->adUserDataEnabled);
    EXPECT_FALSE(solar->options->deferredDeepLinkEnabled);
    EXPECT_TRUE(se->SolarInit_Sent);
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Init Call Sent from Wrapper"));
    EXPECT_FALSE(se->isSolarInitialized);
}

TEST_F(SolarBridge, InitialisationAnswerArrivesOnTheMainThread) {
    EXPECT_FALSE(v->isAnalyticsReady());
    se->initSolarEngine();
    std::thread([cb = solar->callbacks.initCompleted] { cb(0); }).join();
    EXPECT_FALSE(se->isSolarInitialized) << "handled in a later frame";
    Step();
    EXPECT_TRUE(se->isSolarInitialized);
    EXPECT_TRUE(v->isAnalyticsReady());
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Initialization success"));
}

TEST_F(SolarBridge, FailureCodesAreLoggedAndLeaveItDown) {
    Up(services::solar::InitCode::IllegalAppKey);
    EXPECT_FALSE(se->isSolarInitialized);
    EXPECT_TRUE(se->solarInitFailed);
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Initialization failed, due to illegal appkey"));
    // An attribution answer counts as initialised.
    std::thread([cb = solar->callbacks.attribution] { cb(0, "{}"); }).join();
    Step();
    EXPECT_TRUE(se->isSolarInitialized);
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Attribution Callack with Code: 0"));
}

TEST_F(SolarBridge, MissingAppKeyQuitsAndSwitchedOffDoesNotStart) {
    v->EnableSolarEngine = false;
    se->initSolarEngine();
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : SolarEngine Obj is Not Added to Scene."));
    EXPECT_TRUE(solar->preInits.empty());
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
    const std::vector<Row> rows = {
        {F::Banner, 5, "ab-banner"},    {F::MedRect, 10, "ab-mrec"},
        {F::OpenAd, 2, "ab-open"},      {F::Interestitial, 3, "ab-inter"},
        {F::RewardedVideo, 1, "ab-rv"}, {F::RewardedInterestitial, 4, "ab-rvinter"},
        {F::NativeAds, 6, ""}};
    Up();
    for (const Row& row : rows) {
        SCOPED_TRACE(AdFormatName(row.format));
        solar->impressions.clear();
        se->trackAdmobRevenue(AdmobPaidValue{2500, "EUR", 0}, row.format);
        ASSERT_EQ(solar->impressions.size(), 1u);
        const auto& imp = solar->impressions[0];
        EXPECT_EQ(imp.adNetworkPlatform, "Admob");
        EXPECT_EQ(imp.mediationPlatform, "Admob");
        EXPECT_EQ(imp.adNetworkAppId, "");
        EXPECT_EQ(imp.adNetworkAdId, row.unit);
        EXPECT_EQ(imp.adType, row.type);
        EXPECT_DOUBLE_EQ(imp.ecpm, 2.5);
        EXPECT_EQ(imp.currency, "EUR");
        EXPECT_TRUE(imp.rendered);
        EXPECT_TRUE(imp.customProperties.empty());
    }
}

TEST_F(SolarBridge, MaxRevenueUsesTheAdInformation) {
    Up();
    se->trackMaxRevenue(MaxAdInfo{"max-rv-unit", "REWARDED", "Mintegral", "", "exact", 0.0042},
                        F::RewardedVideo);
    ASSERT_EQ(solar->impressions.size(), 1u);
    const auto& imp = solar->impressions[0];
    EXPECT_EQ(imp.adNetworkPlatform, "Mintegral");
    EXPECT_EQ(imp.mediationPlatform, "max");
    EXPECT_EQ(imp.adNetworkAdId, "max-rv-unit");
    EXPECT_EQ(imp.adType, 1);
    EXPECT_DOUBLE_EQ(imp.ecpm, 4.2);
    EXPECT_EQ(imp.currency, "USD");
}

TEST_F(SolarBridge, RevenueBeforeInitialisationIsRefused) {
    se->trackAdmobRevenue(AdmobPaidValue{2500, "USD", 0}, F::Banner);
    se->trackMaxRevenue(MaxAdInfo{}, F::Banner);
    EXPECT_TRUE(solar->impressions.empty());
    EXPECT_EQ(
        log().Count(
            "Vardenix: SolarEngine : Either SolarEngine SDK is not Inited or SolarEngine Vardenix Obj is "
            "Not Placed in Scene"),
        2u);
}

TEST_F(SolarBridge, MessagingTokenSubscribedOnceAndOnlyLogged) {
    se->setFirebaseMessagingToken();
    se->setFirebaseMessagingToken();
    EXPECT_EQ(messaging->handlers.size(), 1u);
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Firebase Messaging Token Set."));
    std::thread([this] { messaging->Deliver("tok-1"); }).join();
    EXPECT_TRUE(log().Contains("Vardenix: SolarEngine : Firebase Messaging Token Recieved."));
    E().Destroy(&se->gameObject());
    Step();
    EXPECT_TRUE(messaging->handlers.empty());
}

TEST_F(SolarBridge, InstanceIsTheSceneBridgeEvenBeforeItIsActivated) {
    // The start-up activates the bridge's object late; until then it must not be duplicated.
    NewProcess();
    Build();
    auto* obj = Make("SolarEngineObj");
    obj->SetActive(false);
    auto* inactive = obj->AddComponent<Vardenix_SolarEngine>();
    EXPECT_EQ(Vardenix_SolarEngine::Instance(), inactive);
    EXPECT_FALSE(inactive->ObjAddedToScene);
    obj->SetActive(true);
    EXPECT_TRUE(inactive->ObjAddedToScene);
    EXPECT_EQ(Vardenix_SolarEngine::Recorded(), inactive);
}

TEST_F(SolarBridge, InstanceIsCreatedWhenNoneExists) {
    NewProcess();
    Build();
    Vardenix_SolarEngine* made = Vardenix_SolarEngine::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name(), "Vardenix_SolarEngine");
    EXPECT_TRUE(made->ObjAddedToScene);
    EXPECT_EQ(Vardenix_SolarEngine::Instance(), made);
}

}  // namespace
