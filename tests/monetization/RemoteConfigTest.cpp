/*
 * Runs FirebaseManager::setUpSDKAfterFBInit() against in-memory fakes of Remote Config, Analytics
 * and Crashlytics and checks what it leaves behind. The fixture first loads a built-in
 * configuration; a test then sets remote values, user type, consent or failures, runs the set-up
 * and looks at the settings, the log and the hand-over to the open-ad logic. The built-in text
 * differs visibly from the remote ones, so the result tells which text is in force. The last tests
 * skip most or all of the set-up and call the remote value getters and the game hooks directly.
 * The fakes must be in place, and the log cleared, before the set-up runs.
 */
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/native_bridge.h"
#include "engine/store.h"
#include "engine/wall_clock.h"
#include "monetization/AdsConfig.h"
#include "monetization/FirebaseManager.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/QualityAdjuster.h"
#include "monetization/SetFirebaseDefaults.h"
#include "monetization/Vardenix.h"
#include "monetization/VardenixLog.h"
#include "monetization/formats/AdmobBanners.h"
#include "monetization/formats/OpenAdsManager.h"
#include "services/native_helpers.h"
#include "services/services.h"
#include "tests/harness/harness.h"

namespace {

namespace fb = services::firebase;

// Remote Config with values set by the test; records which keys were read.
class FakeRemoteInstance : public fb::RemoteConfigInstance {
  public:
    // An entry with an empty string still counts as a remote value; only a key that is absent here
    // gets the empty answer from getValue().
    std::map<std::string, std::string> values;
    std::set<std::string> failingKeys;
    // Mutable because getValue() is const yet has to record its calls.
    mutable std::vector<std::string> reads;

    // The three async calls invoke `done` on the caller's stack before they return, so a test can
    // check results right after the call without waiting or stepping the engine.
    void setDefaultsAsync(const std::map<std::string, fb::DefaultValue>&,
                          std::function<void(const fb::TaskResult&)> done) override {
        done(fb::TaskResult::Ok());
    }
    void fetchAsync(std::chrono::seconds, std::function<void(const fb::TaskResult&)> done) override {
        done(fb::TaskResult::Ok());
    }
    void activateAsync(std::function<void(const fb::TaskResult&)> done) override {
        done(fb::TaskResult::Ok());
    }
    fb::ConfigValue getValue(const std::string& key) const override {
        // Recorded before the failure check, so a read that throws also shows up in `reads`.
        reads.push_back(key);
        // A failing key throws even when `values` holds an entry for it.
        if (failingKeys.count(key)) throw std::runtime_error("value store unavailable");
        auto it = values.find(key);
        if (it == values.end()) return {};
        return {it->second, fb::ValueSource::RemoteValue};
    }
    std::vector<std::string> getKeys() const override {
        std::vector<std::string> keys;
        for (const auto& [k, v] : values) keys.push_back(k);
        return keys;
    }
    // Matches the whole key: a read of "AdsConfig_Weekend" does not count as a read of
    // "AdsConfig".
    bool wasRead(const std::string& key) const {
        for (const auto& k : reads)
            if (k == key) return true;
        return false;
    }
};

class FakeRemoteConfig : public fb::RemoteConfig {
  public:
    // Shared, so a test can go on changing the values after the code under test has fetched the
    // instance.
    std::shared_ptr<FakeRemoteInstance> instance = std::make_shared<FakeRemoteInstance>();
    std::shared_ptr<fb::RemoteConfigInstance> defaultInstance() override { return instance; }
};

class FakeAnalytics : public fb::Analytics {
  public:
    // Empty until the switch is called. This lets a test tell "never touched" from "switched off",
    // which a plain bool could not.
    std::optional<bool> collection;
    bool failCollection = false;
    void setConsent(const std::map<fb::ConsentType, fb::ConsentStatus>&) override {}
    void logEvent(const std::string&) override {}
    void logEvent(const std::string&, const std::vector<fb::Parameter>&) override {}
    void setAnalyticsCollectionEnabled(bool enabled) override {
        // Throws before storing, so after a failed call `collection` still holds what it held
        // before.
        if (failCollection) throw std::runtime_error("analytics unavailable");
        collection = enabled;
    }
};

class FakeCrashlytics : public fb::Crashlytics {
  public:
    // As in the analytics fake, empty means that the switch was never called.
    std::optional<bool> collection;
    bool failCollection = false;
    void setCrashlyticsCollectionEnabled(bool enabled) override {
        if (failCollection) throw std::runtime_error("crashlytics unavailable");
        collection = enabled;
    }
    bool isCrashlyticsCollectionEnabled() const override { return collection.value_or(false); }
};

// Table rows are named by their `name` field.
constexpr auto kByName = [](const auto& info) { return std::string(info.param.name); };

// Adds the prefix that FirebaseManager's log lines carry. Lines from other classes have their own
// prefix and are written out in full in the tests.
std::string Line(const std::string& msg) {
    return "Vardenix: FirebaseManager : " + msg;
}

// Pads a JSON text with trailing blanks to exactly `length` characters.
std::string Padded(std::string text, size_t length) {
    while (TextLength(text) < length) text += ' ';
    // Length is counted with TextLength(), not size(), so a text with multi-byte characters is
    // padded by characters. A text that is already longer comes back unchanged. Blanks after the
    // closing brace leave the JSON value as it was.
    return text;
}

// The padding is needed to get the text installed: with a three-digit number the bare JSON has 47
// characters, which the 51-character rule would refuse. At 60 it passes, and the timer found
// afterwards identifies the text.
std::string WithTimer(int seconds) {
    return Padded(R"({"Configs":{"Config":{"SDK_adTimerInter":)" + std::to_string(seconds) + "}}}", 60);
}

// The built-in text: MAX interstitials at the menu, a 30-second timer, the quality switches and
// interstitials instead of rewarded videos on, so that a remote text that changes nothing is visible.
const std::string kBuiltIn =
    R"({"Menu":{"Inter":{"Network":1},"RV":{"Enabled":true,"Network":1}},)"
    R"("Configs":{"Config":{"ShowInterInsteadOfRV":true,"EnableQualityAdjuster":true,"KeepCheckingQuality":true}}})";

// Each test gets its own fakes and a Vardenix component with the built-in configuration already
// loaded, in the state the start-up has reached just before the remote values are applied.
class RemoteConfigTest : public testing_harness::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Drops reader state from an earlier test before this one loads its own text; TearDown()
        // resets it again.
        PlaceholderReader::Reset();
        services.firebaseRemoteConfig = remoteConfig;
        services.firebaseAnalytics = analytics;
        services.firebaseCrashlytics = crashlytics;
        v = Make("Vardenix")->AddComponent<Vardenix>();
        // The pointer stays in use after this call: tests that later reset a member of `services`
        // expect the set-up to see the change.
        Vardenix::SetServices(&services);
        auto& firebase = FirebaseManager::Instance();
        // While this is false the getters answer their defaults without reading. Starting from
        // true also gives the child tests something to prove, since they expect the set-up to turn
        // it off.
        firebase._FirebaseOkToUse = true;  // as the start-up sets it before applying
        // Records the hand-over in place of starting the open-ad logic. The places are collected
        // in a list, so a second hand-over would be noticed; of the delay, the last one is kept.
        firebase.startOpenAdLogicAfter = [this](const std::string& place, float delay) {
            handOvers.push_back(place);
            handOverDelay = delay;
        };
        auto& reader = PlaceholderReader::Instance();
        // The loader must be in place before getfromFile(), which gets the built-in text through
        // it. A name other than "AdsConfig" is answered as a missing resource.
        reader.SetResourceLoader([](const std::string& name) -> std::optional<std::string> {
            if (name != "AdsConfig") return std::nullopt;
            return kBuiltIn;
        });
        reader.getfromFile();
        // Loading may log as well. Clearing here means that the log checks see just what the test
        // itself causes.
        log().Clear();
    }
    // `services` is a member of this fixture and dies with it, so the global pointer is cleared
    // first, while the fixture still exists.
    void TearDown() override {
        Vardenix::SetServices(nullptr);
        PlaceholderReader::Reset();
        EngineFixture::TearDown();
    }

    FakeRemoteInstance& remote() { return *remoteConfig->instance; }
    FirebaseManager& firebase() { return FirebaseManager::Instance(); }
    PlaceholderReader& reader() { return PlaceholderReader::Instance(); }
    // The date is always in January 2026, whose weekdays are listed at DayCase::day.
    void SetLocal(int day, int hour = 12, int minute = 0) {
        E().fakeWallClock()->SetLocal({2026, 1, day, hour, minute, 0, 0});
    }

    // The services the set-up sees. They share the fakes with the members below, so resetting one
    // here takes the service away from the set-up while the test can still inspect the fake.
    services::Services services;
    std::shared_ptr<FakeRemoteConfig> remoteConfig = std::make_shared<FakeRemoteConfig>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    std::shared_ptr<FakeCrashlytics> crashlytics = std::make_shared<FakeCrashlytics>();
    Vardenix* v = nullptr;
    std::vector<std::string> handOvers;
    float handOverDelay = 0;
};

// ---------------------------------------------------------------- choosing the text by the local day

struct DayCase {
    // Also becomes part of the test's name through kByName, so it has to be unique within the
    // table and made of letters and digits.
    const char* name;
    int day;  // of January 2026: 1 Thursday, 2 Friday, 3 Saturday, 4 Sunday, 5 Monday, 6 Tuesday
    int hour;
    int utcOffsetMinutes;
    // An empty string stands for a remote entry without content, not for an absent key.
    std::string weekendText;
    std::string normalText;
    int timerInForce;  // tells which text is in force: 111 weekend, 222 normal, 30 built-in
    // Lines that must appear in the log; others may appear besides them.
    std::vector<std::string> lines;
    // Whether the normal key is read. It is false where the weekend text was accepted, because the
    // set-up then has no need of the other one.
    bool normalRead;
};
// GoogleTest finds this by argument type, so it has to live in the same namespace as the struct.
// It prints the row's name where a dump of the fields would be unreadable.
void PrintTo(const DayCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture with a table row: SetUp() runs afresh for each row, and GetParam() returns the
// row.
class DayChoice : public RemoteConfigTest, public testing::WithParamInterface<DayCase> {};

TEST_P(DayChoice, InstallsTheTextOfTheLocalDay) {
    const DayCase& c = GetParam();
    // The offset separates the local day from the UTC day. With -120, 23:30 on Thursday 1 January
    // is 01:30 on Friday 2 January in UTC, and the expected text is still the Thursday one.
    E().fakeWallClock()->SetUtcOffsetMinutes(c.utcOffsetMinutes);
    SetLocal(c.day, c.hour, 30);
    remote().values = {{"AdsConfig_Weekend", c.weekendText}, {"AdsConfig", c.normalText}};

    firebase().setUpSDKAfterFBInit();

    // The timer identifies the installed text, as the two remote texts and the built-in one lead
    // to three different values.
    EXPECT_EQ(v->adTimerInter, c.timerInForce);
    for (const auto& line : c.lines) EXPECT_TRUE(log().Contains(line)) << line;
    EXPECT_EQ(remote().wasRead("AdsConfig"), c.normalRead);
    // Comparing the whole list checks the place and also that the hand-over happened exactly once,
    // whichever text was chosen.
    EXPECT_EQ(handOvers, std::vector<std::string>{"NormalOperation"});
    EXPECT_FLOAT_EQ(handOverDelay, 0.5f);
}

// Friday, Saturday and Sunday try the weekend text first and fall back to the normal text, then to
// the built-in one. The Sunday text of 30 characters is refused for its length. Tuesday and
// Thursday go straight to the normal text, even with a good weekend text at hand.
INSTANTIATE_TEST_SUITE_P(
    Table, DayChoice,
    testing::Values(DayCase{"SaturdayTakesTheWeekendText",
                            3,
                            12,
                            0,
                            WithTimer(111),
                            WithTimer(222),
                            111,
                            {Line("Firebase Weekend detected (Saturday) Using Json_Weekend")},
                            false},
                    DayCase{"SundayWithShortWeekendTextTakesTheNormalText",
                            4,
                            12,
                            0,
                            std::string(30, 'x'),
                            WithTimer(222),
                            222,
                            {Line("Firebase Weekend detected (Sunday) but Json_Weekend is missing or "
                                  "invalid, using default Json"),
                             Line("Firebase Weekend Failed (Sunday) Using Normal Json")},
                            true},
                    DayCase{"FridayWithNeitherKeepsTheBuiltIn",
                            2,
                            12,
                            0,
                            "",
                            "",
                            30,
                            {Line("Firebase Weekend detected (Friday) but Json_Weekend is missing or "
                                  "invalid, using default Json")},
                            true},
                    DayCase{"TuesdayIgnoresTheWeekendText",
                            6,
                            12,
                            0,
                            WithTimer(111),
                            WithTimer(222),
                            222,
                            {Line("Day is (Tuesday) \u2192 Using Normal Json")},
                            true},
                    DayCase{"TuesdayWithoutNormalTextKeepsTheBuiltIn",
                            6,
                            12,
                            0,
                            WithTimer(111),
                            "",
                            30,
                            {Line("Normal Json not Found or it has issues.")},
                            true},
                    // Late on a local Thursday it is already Friday in UTC: the local day decides.
                    DayCase{"LocalThursdayWhileUtcFriday",
                            1,
                            23,
                            -120,
                            WithTimer(111),
                            WithTimer(222),
                            222,
                            {Line("Day is (Thursday) \u2192 Using Normal Json")},
                            true}),
    kByName);

TEST_F(RemoteConfigTest, WeekendFallbackToAShortNormalTextLogsNoFailureLine) {
    SetLocal(3);
    // The weekend text is empty and the normal one, at 50 characters, is one short of the limit.
    // The "Weekend Failed" line announces that the normal text is used, so it must not appear when
    // that text is refused too.
    remote().values = {{"AdsConfig_Weekend", ""}, {"AdsConfig", std::string(50, ' ')}};
    firebase().setUpSDKAfterFBInit();
    EXPECT_FALSE(log().ContainsSubstring("Firebase Weekend Failed"));
    EXPECT_EQ(v->adTimerInter, 30);
}

TEST_F(RemoteConfigTest, WithoutRemoteTextTheBuiltInSettingsStillApplyInFull) {
    // Interstitials instead of rewarded videos and the quality switches are not part of the built-in
    // subset, yet the built-in text is what is in force when the remote text is missing.
    SetLocal(6);
    // Created after the fixture loaded the built-in text, so switches found on at the end were
    // turned on by the set-up and not by the earlier load.
    auto* quality = Make("QualityAdjuster")->AddComponent<QualityAdjuster>();
    firebase().setUpSDKAfterFBInit();
    EXPECT_TRUE(v->ShowInterInsteadOfRV);
    EXPECT_TRUE(quality->EnableQualityAdjuster);
    EXPECT_TRUE(quality->KeepCheckingQuality);
    EXPECT_EQ(v->adTimerInter, 30);
}

// ---------------------------------------------------------------- the 51-character rule

struct LengthCase {
    const char* name;
    std::string text;
    // True if the text should replace the built-in one, false if it should be refused for its
    // length.
    bool installed;
};
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class LengthRule : public RemoteConfigTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(LengthRule, OnlyTextsLongerThanFiftyCharactersAreInstalled) {
    const LengthCase& c = GetParam();
    // The built-in menu uses network 1 and the texts of this table use network 2, so the menu's
    // interstitial network shows which one is in force.
    remote().values = {{"AdsConfig", c.text}};
    firebase().setUpSDKAfterFBInit();
    // An ASSERT, because the next statement dereferences the pointer.
    ASSERT_NE(reader().getPlceHolderObj(VardenixPlaceholders::Menu), nullptr);
    EXPECT_EQ(reader().getPlceHolderObj(VardenixPlaceholders::Menu)->Inter.Network,
              c.installed ? kNetworkAdmob : kNetworkMax);
    // Checked in both directions: the line must appear for a refused text and must be absent for
    // an installed one.
    EXPECT_EQ(log().Contains(Line("Normal Json not Found or it has issues.")), !c.installed);
    // A text the set-up lets through is never refused by the reader's own, shorter rule.
    EXPECT_FALSE(log().ContainsSubstring("Failed to Read Placeholder Json from Remote"));
}

// 32 characters before padding, so both lengths tested around the limit are reached with blanks
// alone and the JSON content stays the same.
const std::string kInterText = R"({"Menu":{"Inter":{"Network":2}}})";
// The same with an ignored key of two-byte characters: 49 characters in 61 bytes.
const std::string kWideText = R"({"éééééééééééé":0,"Menu":{"Inter":{"Network":2}}})";

// The wide rows show that characters are counted, not bytes. Padded to 50 characters, the wide
// text takes 62 bytes: a rule based on bytes would install it, while the expected result is a
// refusal. One more blank makes 51 characters and it is installed.
INSTANTIATE_TEST_SUITE_P(
    Table, LengthRule,
    testing::Values(LengthCase{"Fifty", Padded(kInterText, 50), false},
                    LengthCase{"FiftyOne", Padded(kInterText, 51), true},
                    LengthCase{"FiftyCharactersInMoreBytes", Padded(kWideText, 50), false},
                    LengthCase{"FiftyOneCharactersInMoreBytes", Padded(kWideText, 51), true}),
    kByName);

// ---------------------------------------------------------------- settings and the summary line

const std::string kFullRemote =
    R"({"Configs":{"Config":{"SDKTestMode":true,"SDK_adTimerInter":45,"SDKmaxWaitToShowOpenAd":8,)"
    R"("SDKEnableInAppReview":true,"UserReviewLevelNo":5,"SDKEnableNoInternetCheck":true,"SDKEnableAdBreak":true,)"
    R"("SDKAdBreakTimer":120,"byPassCutomRateUsDialog":false,"ReviewDialogType":1,"EnableQualityAdjuster":true,)"
    R"("KeepCheckingQuality":true,"ChangeResolution":true,"DisableSDKOnLowMemory":true,"SendRevDataToBB":true,)"
    R"("ShowAdmobOnMaxFailOver":true,"EnableNativeAdsRevenuePostBack":false,"ResetAdTimerOnRV":false,)"
    R"("ShowInterInsteadOfRV":true,"EnableNativeAds":true},)"
    R"("SimpleBanner":{"ExpandableBanner":true}},)"
    R"("BannerAds":{"SimpleBanner":{"ExpandableBanner":false}},)"
    R"("OpenAds":{"OpenAd":{"PreLoadOpenAd":true,"ShowInterestitialOnResume":false,"multipleOpenAdCounter":1}}})";

TEST_F(RemoteConfigTest, SummaryLineIsExact) {
    // The text sets the expandable banner to true under "Configs" and to false under "BannerAds".
    // "ExpBanner:True" in the expected line therefore also shows which of the two is reported.
    remote().values = {{"AdsConfig", kFullRemote}};
    firebase().setUpSDKAfterFBInit();
    // Spacing, spelling, capitalised booleans and the "SS" after the timer are part of the
    // expected text. A change to the wording or the order of the fields in the set-up has to be
    // repeated here.
    EXPECT_TRUE(log().Contains(
        Line("FirebaseFetchData RM :Complete:  TestMode:True AdTimer: 45SS enableFirebaseLogs:True "
             "maxWaitToShowOpenAd:8 EnableReview:True UserReviewLevelNo:5 EnableNoInternetCheck:True "
             "EnableAdBreak:True "
             "AdBreakTimer:120 ByPassDialog:False RDType:1 ExpBanner:True PreloadOA:True InterOnResume:False "
             "OAMaxWaitTime:8 Adjuster:True AdjusterKeepCheckinfg:True ChangeResolution:True DisableSDK:True "
             "SendRevDataToBB:True ShowAdmobOnMaxFailOver:True EnableNativeAdsRevenuePostBack:False "
             "ResetAdTimerOnRV:False ShowInterInsteadOfRV:True")));
}

TEST_F(RemoteConfigTest, SettingsReachTheirOwners) {
    // The owners must exist before the set-up runs, since it hands the settings to the components
    // it finds at that moment.
    auto* openAds = Make("OpenAds")->AddComponent<OpenAdsManager>();
    auto* banners = Make("AdmobBanners")->AddComponent<AdmobBanners>();
    auto* quality = Make("QualityAdjuster")->AddComponent<QualityAdjuster>();
    remote().values = {{"AdsConfig", kFullRemote}};

    firebase().setUpSDKAfterFBInit();

    EXPECT_EQ(v->adTimerInter, 45);
    EXPECT_FLOAT_EQ(v->maxWaitToShowOpenAd, 8);
    EXPECT_EQ(v->UserReviewLevelNo, 5);
    EXPECT_EQ(v->ReviewDialogType, 1);
    EXPECT_TRUE(v->EnableInAppReview);
    EXPECT_TRUE(v->isTestModeEnabled);
    // Test mode is held in two places, the component and the logger, and both must follow the
    // configuration.
    EXPECT_TRUE(VardenixLog::TestMode());
    EXPECT_TRUE(v->EnableAdBreak);
    EXPECT_EQ(v->AdBreakTimer, 120);
    EXPECT_FALSE(v->byPassCutomRateUsDialog);
    EXPECT_TRUE(v->ShowAdmobOnMaxFailOver);
    EXPECT_FALSE(v->ResetAdTimerOnRV);
    EXPECT_TRUE(v->ShowInterInsteadOfRV);
    EXPECT_TRUE(v->getEnableNoInternetCheck());
    // The connection check is also written to the persistent store, as the integer 1.
    EXPECT_EQ(E().store().GetInt("EnableNoInternetCheck"), 1);

    EXPECT_TRUE(firebase().EnableNativeAds);
    EXPECT_TRUE(firebase().DisableSDKOnLowMemory);
    EXPECT_TRUE(firebase().SendRevDataToBB);
    EXPECT_FALSE(firebase().EnableNativeAdsRevenuePostBack);
    EXPECT_TRUE(quality->EnableQualityAdjuster);
    EXPECT_TRUE(quality->KeepCheckingQuality);
    EXPECT_TRUE(quality->ChangeResolution);

    EXPECT_TRUE(openAds->preLoadOpenAd);
    EXPECT_FALSE(openAds->ShowInterestitialOnResume);
    EXPECT_EQ(openAds->multipleOpenAdsCounter, 1);
    // A remote text takes the expandable switch from "Configs", not from "BannerAds".
    EXPECT_TRUE(banners->AreExpandableBanner);
}

TEST_F(RemoteConfigTest, NoInternetCheckOffIsStoredToo) {
    // Switched on first, so that the 0 below can only come from the set-up writing it. The remote
    // text does not mention the check, which counts as off. The fallback of -1 would reveal a key
    // that was never stored.
    v->setEnableNoInternetCheck(true);
    remote().values = {{"AdsConfig", WithTimer(222)}};
    firebase().setUpSDKAfterFBInit();
    EXPECT_EQ(E().store().GetInt("EnableNoInternetCheck", -1), 0);
}

TEST_F(RemoteConfigTest, AdTimerMovesBackByTheIntervalSoTheFirstInterstitialIsNotHeldBack) {
    remote().values = {{"AdsConfig", WithTimer(222)}};
    const engine::DateTime before = v->lastAdShownTime;
    firebase().setUpSDKAfterFBInit();
    // With an interval of 222 seconds the last ad time moves 222 seconds into the past, so the
    // full interval already counts as elapsed when the first interstitial is requested.
    EXPECT_EQ(v->lastAdShownTime, before.AddSeconds(-222));
}

TEST_F(RemoteConfigTest, ThresholdComesFromRemoteConfig) {
    // No ads text is given, so this also shows that the threshold is read independently of it. The
    // value arrives as text and is converted; 0.05 differs from the 0.02 that
    // buildRemoteDefaults() registers.
    remote().values = {{"DuzIdaz_threshold", "0.05"}};
    firebase().setUpSDKAfterFBInit();
    EXPECT_DOUBLE_EQ(firebase().DuzIdaz_threshold, 0.05);
}

// ---------------------------------------------------------------- test mode

TEST_F(RemoteConfigTest, TestModeUsesAdmobTestUnitsAndLeavesMaxUnits) {
    v->AdmobBannerID = v->AdmobDoubleBannerID = v->AdmobMrectID = "banner";
    // AdmobOpenAdID2 is left empty on purpose: test mode replaces units that are configured and
    // must not fill in one that is not.
    v->AdmobOpenAdID = v->AdmobOpenAdID1 = "open";
    v->AdmobInterID = "inter";
    v->AdmobRVideoID = "rv";
    v->AdmobRVInterID = "rvinter";
    v->MaxInterestitialUnitID = "max-inter";
    v->MaxBannerUnitID = "max-banner";
    // The bare JSON has 43 characters, so without padding it would be refused and test mode would
    // never be reached.
    remote().values = {{"AdsConfig", Padded(R"({"Configs":{"Config":{"SDKTestMode":true}}})", 60)}};

    firebase().setUpSDKAfterFBInit();

    EXPECT_EQ(v->AdmobBannerID, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(v->AdmobDoubleBannerID, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(v->AdmobMrectID, "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(v->AdmobOpenAdID, "ca-app-pub-3940256099942544/9257395921");
    EXPECT_EQ(v->AdmobOpenAdID1, "ca-app-pub-3940256099942544/9257395921");
    EXPECT_EQ(v->AdmobOpenAdID2, "") << "an unconfigured chained unit stays off";
    EXPECT_EQ(v->AdmobInterID, "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(v->AdmobRVideoID, "ca-app-pub-3940256099942544/5224354917");
    EXPECT_EQ(v->AdmobRVInterID, "ca-app-pub-3940256099942544/5354046379");
    EXPECT_EQ(v->MaxInterestitialUnitID, "max-inter");
    EXPECT_EQ(v->MaxBannerUnitID, "max-banner");
    // Test mode also lets the hidden warnings through.
    EXPECT_TRUE(log().Contains(Line("Its Not Started and is Disabled.")));
}

TEST_F(RemoteConfigTest, WithoutTestModeUnitsAndHiddenWarningsStay) {
    v->AdmobInterID = "inter";
    remote().values = {{"AdsConfig", WithTimer(222)}};
    firebase().setUpSDKAfterFBInit();
    // Pairs with the test above: without the switch, the configured unit stays as it was and the
    // hidden warning is not logged.
    EXPECT_EQ(v->AdmobInterID, "inter");
    EXPECT_FALSE(log().ContainsSubstring("Its Not Started"));
}

// ---------------------------------------------------------------- quality adjuster and native helper

struct QualityCase {
    const char* name;
    // Where an adjuster exists, this is the opposite of the remote value, so a set-up that ignored
    // the configuration would fail the row.
    bool sceneSwitch;    // the adjuster's own value before the configuration is applied
    const char* remote;  // the configuration's "EnableQualityAdjuster"
    bool adjuster;       // a quality adjuster is in the scene
    std::string line;
    // Whether a device quality was worked out. This can be true even when the step ends in an
    // error, as in the "Throws" row.
    bool evaluated;
    bool listenerThrows = false;  // the level-change listener throws
};
void PrintTo(const QualityCase& c, std::ostream* os) {
    *os << c.name;
}

class QualityStep : public RemoteConfigTest, public testing::WithParamInterface<QualityCase> {};

TEST_P(QualityStep, RunsTheAdjusterOnlyWhenSwitchedOnAndPresent) {
    const QualityCase& c = GetParam();
    QualityAdjuster* quality = nullptr;
    if (c.adjuster) {
        quality = Make("QualityAdjuster")->AddComponent<QualityAdjuster>();
        quality->EnableQualityAdjuster = c.sceneSwitch;
        if (c.listenerThrows)
            quality->QualityChaged = [](QualityAdjuster::DeviceQualityLevel) {
                throw std::runtime_error("no quality settings");
            };
    }
    const std::string config =
        std::string(R"({"Configs":{"Config":{"EnableQualityAdjuster":)") + c.remote + "}}}";
    remote().values = {{"AdsConfig", Padded(config, 60)}};
    firebase().setUpSDKAfterFBInit();
    EXPECT_TRUE(log().Contains(Line(c.line)));
    // Rows without an adjuster have nothing to ask; for them the memory line below is the
    // remaining evidence that no evaluation took place.
    if (quality) {
        EXPECT_EQ(quality->getDeviceQuality() != QualityAdjuster::DeviceQualityLevel::UnDefined, c.evaluated);
    }
    EXPECT_EQ(log().ContainsSubstring("QualityAdjuster : Device Actual Total Memory is"), c.evaluated);
    // Whatever happened in the quality step, an exception in the listener included, the start-up
    // must be handed over once.
    EXPECT_EQ(handOvers.size(), 1u);
}

// The switch is tested before the adjuster is looked for: with neither present, the line says
// "Disabled" and not "Instance is Null". In the "Throws" row the exception's text is appended to
// the error line and the quality stays set.
INSTANTIATE_TEST_SUITE_P(
    Table, QualityStep,
    testing::Values(
        QualityCase{"Disabled", true, "false", true, "Quality Adjuster is Disabled.", false},
        QualityCase{"NoAdjuster", false, "true", false, "Quality Adjuster Instance is Null.", false},
        QualityCase{"Runs", false, "true", true, "Quality Adjuster has Started.", true},
        QualityCase{"NoAdjusterAndNoSwitch", false, "false", false, "Quality Adjuster is Disabled.", false},
        QualityCase{"Throws", false, "true", true, "Error in Setting Quality : no quality settings", true,
                    true}),
    kByName);

TEST_F(RemoteConfigTest, NativeQualityHelperIsIgnitedWhenSwitchedOn) {
    int ignitions = 0;
    // Stands in for the native class. The handler checks that no arguments are passed, and the
    // counter shows that the helper is called exactly once per set-up.
    E().nativeBridge().Register(services::native::kQAdjuster, services::native::kIgnite,
                                [&](const engine::NativeArgs& args) {
                                    EXPECT_TRUE(args.values.empty());
                                    ++ignitions;
                                    return engine::NativeValue{};
                                });
    remote().values = {
        {"AdsConfig",
         Padded(R"({"Configs":{"Config":{"SDKEnableQualityControl":true,"SDKTestMode":true}}})", 60)}};
    firebase().setUpSDKAfterFBInit();
    EXPECT_EQ(ignitions, 1);
    EXPECT_TRUE(log().Contains(Line("Its Started.")));
}

TEST_F(RemoteConfigTest, MissingNativeHelperDoesNotStopTheSetUp) {
    remote().values = {
        {"AdsConfig", Padded(R"({"Configs":{"Config":{"SDKEnableQualityControl":true}}})", 60)}};
    // Nothing is registered with the native bridge in this test, so the call to the helper fails.
    // The ad timer is moved by a later step, which makes a changed time proof that the set-up went
    // on.
    const engine::DateTime before = v->lastAdShownTime;
    firebase().setUpSDKAfterFBInit();
    EXPECT_TRUE(log().ContainsSubstring("ClassNotFoundException"));
    EXPECT_NE(v->lastAdShownTime, before) << "the steps after the helper still ran";
    EXPECT_EQ(handOvers, std::vector<std::string>{"NormalOperation"});
}

// ---------------------------------------------------------------- analytics switches and child users

TEST_F(RemoteConfigTest, AdultGetsAnalyticsAndCrashlyticsAsConfigured) {
    remote().values = {{"AdsConfig", WithTimer(222)}};
    firebase().setUpSDKAfterFBInit();
    // An optional equals true only if it holds a value, so this proves that the switch was called
    // as well as its argument. The remote text names neither switch, so leaving them out means on.
    EXPECT_EQ(analytics->collection, true);
    EXPECT_EQ(crashlytics->collection, true);
    EXPECT_TRUE(log().Contains(Line("Firebase Analytics Enabled.")));
    EXPECT_TRUE(log().Contains(Line("Crashlytics Are Enabled.")));
    EXPECT_TRUE(firebase()._FirebaseOkToUse);
}

TEST_F(RemoteConfigTest, CrashlyticsOffInTheConfigurationIsLeftAlone) {
    remote().values = {{"AdsConfig", Padded(R"({"Configs":{"Config":{"EnableCrashlytics":false}}})", 60)}};
    firebase().setUpSDKAfterFBInit();
    // Switched off in the configuration means that the service is not called. It does not mean a
    // call with false, which the set-up makes for child users.
    EXPECT_FALSE(crashlytics->collection.has_value());
    EXPECT_TRUE(log().Contains(Line("Crashlytics Are Disabled from Json.")));
}

TEST_F(RemoteConfigTest, WithoutConsentCrashlyticsIsNotSwitchedOn) {
    v->consentValue = false;
    firebase().setUpSDKAfterFBInit();
    // Consent decides about Crashlytics alone here: analytics collection is still switched on
    // without it.
    EXPECT_EQ(analytics->collection, true);
    EXPECT_FALSE(crashlytics->collection.has_value());
}

TEST_F(RemoteConfigTest, CrashlyticsFaultIsReportedAndTheSetUpGoesOn) {
    // The fake throws from the switch; the set-up has to catch that, log the exception's text and
    // continue to the hand-over.
    crashlytics->failCollection = true;
    firebase().setUpSDKAfterFBInit();
    EXPECT_TRUE(log().Contains(Line("Failed to Eabled Crashlytics. crashlytics unavailable")));
    EXPECT_EQ(handOvers, std::vector<std::string>{"NormalOperation"});
}

// What a child must end with, whatever went wrong before.
void ExpectChildProtected(const FakeAnalytics& analytics, const FakeCrashlytics& crashlytics) {
    // Three things are checked together: both collection switches explicitly set to false, remote
    // access turned off, and ad networks moved from MAX to AdMob, in the reader's flags as well as
    // in the placeholder itself.
    auto& reader = PlaceholderReader::Instance();
    EXPECT_EQ(analytics.collection, false);
    EXPECT_EQ(crashlytics.collection, false);
    EXPECT_FALSE(FirebaseManager::Instance()._FirebaseOkToUse);
    EXPECT_FALSE(reader.isMaxEnabled);
    EXPECT_FALSE(reader.areInterMax);
    EXPECT_FALSE(reader.areRewardedMax);
    EXPECT_TRUE(reader.isAdmobEnabled);
    EXPECT_TRUE(reader.areInterAdmob);
    EXPECT_TRUE(reader.areRewardedAdmob);
    EXPECT_TRUE(reader.areBannerAdmob);
    // An ASSERT in a helper leaves just the helper, not the calling test. That is enough here to
    // avoid the null dereference in the next statement.
    ASSERT_NE(reader.getPlceHolderObj(VardenixPlaceholders::Menu), nullptr);
    // The built-in text and the "MaxEverywhere" row ask for MAX at the menu, so finding AdMob
    // means that the placeholder was rewritten and not merely left alone.
    EXPECT_EQ(reader.getPlceHolderObj(VardenixPlaceholders::Menu)->Inter.Network, kNetworkAdmob);
}

struct ChildCase {
    const char* name;
    std::string text;
    // Null when the text is accepted; the checks for a refused text are then skipped.
    const char* warning;  // expected, when the text is refused
};
void PrintTo(const ChildCase& c, std::ostream* os) {
    *os << c.name;
}

class ChildProtection : public RemoteConfigTest, public testing::WithParamInterface<ChildCase> {};

TEST_P(ChildProtection, IsProtectedWhateverTheRemoteTextHolds) {
    const ChildCase& c = GetParam();
    v->UserTypeChild = true;
    remote().values = {{"AdsConfig", c.text}};
    // A failure in the game's own code is added to each row, so the protection has to hold with a
    // bad text and a throwing hook at the same time.
    firebase().setGameLogicRemoteValuesFuntion = [] { throw std::runtime_error("game hook failed"); };

    firebase().setUpSDKAfterFBInit();

    ExpectChildProtected(*analytics, *crashlytics);
    EXPECT_TRUE(log().Contains(Line("Firebase Analytics Disabled. User Type is Child")));
    EXPECT_TRUE(log().Contains(Line("Firebase Crashlytics are Disabled. User Type is Child")));
    EXPECT_TRUE(log().Contains("Vardenix: PlaceholderReader : OverRideToAdmob as User is Child."));
    EXPECT_TRUE(log().ContainsSubstring("game hook failed"));
    if (c.warning) {
        EXPECT_TRUE(log().Contains(c.warning));
        EXPECT_EQ(v->adTimerInter, 30) << "the configuration in force stays";
    }
    EXPECT_EQ(handOvers, std::vector<std::string>{"NormalOperation"});
}

constexpr const char* kUnreadable =
    "Vardenix: PlaceholderReader : Unable to Read Remote Json for Placeholders. Trying Local Now.";

// Two kinds of refusal are covered. "NotJson" breaks off before its braces are closed;
// "WrongTypes" is valid JSON, but holds a string where a number belongs and a number where an
// object belongs. Both are padded to 70 characters so that they pass the length rule and reach the
// parser.
INSTANTIATE_TEST_SUITE_P(
    Table, ChildProtection,
    testing::Values(
        ChildCase{"MaxEverywhere",
                  Padded(R"({"Menu":{"Inter":{"Network":1},"RV":{"Enabled":true,"Network":1}}})", 60),
                  nullptr},
        ChildCase{"NotJson", Padded("{\"Menu\": {\"Inter\": {\"Network\": 1", 70), kUnreadable},
        ChildCase{"WrongTypes", Padded(R"({"Menu":{"Inter":{"Network":"one"}},"Configs":{"Config":3}})", 70),
                  kUnreadable}),
    kByName);

TEST_F(RemoteConfigTest, ChildStaysProtectedWhenEveryServiceFails) {
    v->UserTypeChild = true;
    analytics->failCollection = true;
    // Both the ads text and the threshold throw when read, on top of the failing analytics switch.
    // The child must end up protected on the built-in configuration alone.
    remote().failingKeys = {"AdsConfig", "DuzIdaz_threshold"};
    firebase().setUpSDKAfterFBInit();
    EXPECT_TRUE(log().ContainsSubstring("analytics unavailable"));
    EXPECT_EQ(crashlytics->collection, false) << "one failing switch does not skip the next";
    EXPECT_FALSE(firebase()._FirebaseOkToUse);
    EXPECT_FALSE(reader().isMaxEnabled);
    EXPECT_EQ(handOvers, std::vector<std::string>{"NormalOperation"});
}

TEST_F(RemoteConfigTest, AdultWithUnreadableTextKeepsTheConfigurationAndFinishesTheSetUp) {
    // The timer is given as the string "45". It is not converted: the text as a whole is refused,
    // so the 30 of the configuration in force remains.
    remote().values = {{"AdsConfig", Padded(R"({"Configs":{"Config":{"SDK_adTimerInter":"45"}}})", 70)}};
    firebase().setUpSDKAfterFBInit();
    EXPECT_TRUE(log().Contains(kUnreadable));
    EXPECT_EQ(v->adTimerInter, 30);
    // An adult keeps the built-in MAX setting; moving to AdMob belongs to child users.
    EXPECT_TRUE(reader().isMaxEnabled);
    EXPECT_EQ(analytics->collection, true);
    EXPECT_EQ(handOvers, std::vector<std::string>{"NormalOperation"});
}

// ---------------------------------------------------------------- no Remote Config

TEST_F(RemoteConfigTest, WithoutRemoteConfigNothingIsAppliedAndTheStartUpGoesOn) {
    // Takes the service away from the set-up, which then hands over under the place "RemoteNull",
    // so the open-ad logic still starts.
    services.firebaseRemoteConfig.reset();
    firebase().setUpSDKAfterFBInit();
    EXPECT_TRUE(log().Contains(
        Line("RemoteConfig instance is null \u2014 using default AdsJson and skipping Firebase setup.")));
    EXPECT_EQ(handOvers, std::vector<std::string>{"RemoteNull"});
    EXPECT_FALSE(log().ContainsSubstring("FirebaseFetchData"));
    EXPECT_FALSE(analytics->collection.has_value());
    // The built-in text does switch this on, but at this point only the subset applied when the
    // fixture loaded it is in force. The rest waits for the step that is skipped here.
    EXPECT_FALSE(v->ShowInterInsteadOfRV) << "remote-only settings are not applied";
}

TEST_F(RemoteConfigTest, WithoutRemoteConfigAChildIsStillProtected) {
    v->UserTypeChild = true;
    services.firebaseRemoteConfig.reset();
    firebase().setUpSDKAfterFBInit();
    // The child's protection does not depend on Remote Config: the switches are still set to false
    // and the networks still moved to AdMob.
    ExpectChildProtected(*analytics, *crashlytics);
    EXPECT_EQ(handOvers, std::vector<std::string>{"RemoteNull"});
}

TEST_F(RemoteConfigTest, TimeOfDayIsSentBeforeTheHandOver) {
    std::vector<std::string> order;
    firebase().logGameStartTimeOfTheDay = [&] { order.push_back("time of day"); };
    // Replaces the recording hook from SetUp(), so that both events land in one list and their
    // order can be compared.
    firebase().startOpenAdLogicAfter = [&](const std::string& place, float) { order.push_back(place); };
    firebase().setUpSDKAfterFBInit();
    EXPECT_EQ(order, (std::vector<std::string>{"time of day", "NormalOperation"}));
}

// ---------------------------------------------------------------- getters

TEST_F(RemoteConfigTest, GettersAnswerTheDefaultUntilFirebaseIsReady) {
    firebase()._FirebaseOkToUse = false;
    // "7" would convert to a number, so getting the defaults back shows that the value was not
    // used; the empty list of reads shows that it was not even requested.
    remote().values = {{"k", "7"}};
    EXPECT_EQ(v->getRemoteLong("k", 3), 3);
    EXPECT_TRUE(v->getRemoteValuebool("k", true));
    EXPECT_DOUBLE_EQ(v->getValueDouble("k", 1.5), 1.5);
    EXPECT_EQ(v->getValueString("k", "d"), "d");
    // One line for each of the four getters.
    EXPECT_EQ(log().Count(Line("Firebase not ready. Returning default value for key: k")), 4u);
    EXPECT_TRUE(remote().reads.empty());
}

TEST_F(RemoteConfigTest, GettersAnswerTheDefaultWhenTheReadFails) {
    remote().failingKeys = {"k"};
    EXPECT_EQ(v->getRemoteLong("k", 3), 3);
    EXPECT_FALSE(v->getRemoteValuebool("k", false));
    EXPECT_DOUBLE_EQ(v->getValueDouble("k", 1.5), 1.5);
    EXPECT_EQ(v->getValueString("k", "d"), "d");
    // The message names the type of value, except for the long getter, which has no word there;
    // hence the empty first entry.
    for (const char* kind : {"", "boolean ", "double ", "string "})
        EXPECT_TRUE(log().Contains(
            Line(std::string("[Error] Exception while retrieving remote ") + kind +
                 "value for key: k. Returning default value. Exception: value store unavailable")))
            << kind;
}

TEST_F(RemoteConfigTest, GettersAnswerTheDefaultWhenTheValueDoesNotConvert) {
    // The string getter is left out because "many" is a valid string. The other three cannot
    // convert it, and each logs one warning.
    remote().values = {{"k", "many"}};
    EXPECT_EQ(v->getRemoteLong("k", 3), 3);
    EXPECT_TRUE(v->getRemoteValuebool("k", true));
    EXPECT_DOUBLE_EQ(v->getValueDouble("k", 1.5), 1.5);
    EXPECT_EQ(log().Texts(engine::LogLevel::Warning).size(), 3u);
}

TEST_F(RemoteConfigTest, GettersAnswerAndLogTheRemoteValue) {
    remote().values = {{"n", "12"}, {"b", "true"}, {"d", "0.25"}, {"s", "hello"}};
    EXPECT_EQ(v->getRemoteLong("n", 0), 12);
    EXPECT_TRUE(v->getRemoteValuebool("b", false));
    EXPECT_DOUBLE_EQ(v->getValueDouble("d", 0), 0.25);
    EXPECT_EQ(v->getValueString("s", ""), "hello");
    EXPECT_TRUE(log().Contains(Line("Retrieved remote value for key: n. Value: 12")));
    // The boolean is logged capitalised, as "True", although the remote text was "true".
    EXPECT_TRUE(log().Contains(Line("Retrieved remote boolean value for key: b. Value: True")));
    EXPECT_TRUE(log().Contains(Line("Retrieved remote double value for key: d. Value: 0.25")));
    EXPECT_TRUE(log().Contains(Line("Retrieved remote string value for key: s. Value: hello")));
}

// ---------------------------------------------------------------- game hooks

TEST_F(RemoteConfigTest, CustomDefaultsNeedTheDefaultsToExist) {
    bool ran = false;
    v->setFirebaseRemoteFuntionsForGameLogic([&](FirebaseManager::RemoteDefaults&) { ran = true; }, nullptr);
    // buildRemoteDefaults() has not been called, so there is no map to hand to the game's
    // function, and it is skipped even though it is registered.
    firebase().callFirebaseCustomDefaults();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log().Contains(Line("Firebase Default Set Values Funtion is Null, is this intentional?")));
}

TEST_F(RemoteConfigTest, CustomDefaultsAddToTheThreshold) {
    v->setFirebaseRemoteFuntionsForGameLogic(
        [](FirebaseManager::RemoteDefaults& d) { d["game_speed"] = int64_t{2}; }, nullptr);
    // Must come before callFirebaseCustomDefaults(): it creates the map, already holding the
    // threshold, and the game's function then adds to it.
    firebase().buildRemoteDefaults();
    firebase().callFirebaseCustomDefaults();
    ASSERT_TRUE(firebase().defaults);
    // The complete map is compared, so an extra or lost entry fails as well. The type counts too:
    // the game's number is stored as int64_t, the threshold as a double.
    EXPECT_EQ(*firebase().defaults,
              (FirebaseManager::RemoteDefaults{{"DuzIdaz_threshold", 0.02}, {"game_speed", int64_t{2}}}));
    EXPECT_TRUE(log().Contains(Line("Custom Default Values Set.")));
}

TEST_F(RemoteConfigTest, ThrowingCustomDefaultsAreReported) {
    v->setFirebaseRemoteFuntionsForGameLogic(
        [](FirebaseManager::RemoteDefaults&) { throw std::runtime_error("bad default"); }, nullptr);
    firebase().buildRemoteDefaults();
    firebase().callFirebaseCustomDefaults();
    EXPECT_TRUE(log().Contains(Line("Error While Setting FirebaseCustom Defauls: bad default")));
}

TEST_F(RemoteConfigTest, GameDefaultsComponentRegistersItsLoggingHooks) {
    Make("Defaults")->AddComponent<SetFirebaseDefaults>();
    Step();
    firebase().buildRemoteDefaults();
    firebase().callFirebaseCustomDefaults();
    EXPECT_TRUE(log().Contains("Vardenix: SetFirebaseDefaults : customRemote"));
    EXPECT_TRUE(log().Contains("Vardenix: SetFirebaseDefaults : customRemote End"));
    // The component's hook logs but adds nothing, so the threshold is the single entry.
    EXPECT_EQ(firebase().defaults->size(), 1u);
    // The second hook, the one that fetches values, runs during the set-up and not with the
    // defaults.
    firebase().setUpSDKAfterFBInit();
    EXPECT_TRUE(log().Contains("Vardenix: SetFirebaseDefaults : fetchRemoteValues"));
    EXPECT_TRUE(v->byteBrewRemoteValuesFuntion);
}

TEST_F(RemoteConfigTest, ByteBrewActionWaitsForTheBridgeAndAnEnabledByteBrew) {
    int calls = 0;
    // First of three attempts. There is no bridge function yet, so the action is not passed on and
    // the flag stays false for a later try.
    v->setByteFuntionsForGameLogic([&] { ++calls; });
    EXPECT_TRUE(
        log().Contains("Vardenix: Vardenix : ByteBerewHelper Instance Was Null. Will Initialize it Later."));
    EXPECT_FALSE(v->byteBrewRemoteValuesPassed);

    std::function<void()> received;
    // Keeps the action it is given instead of running it, so the test decides when the remote
    // configuration "succeeds".
    v->byteBrewSetRemoteConfigOnSuccess = [&](std::function<void()> a) { received = std::move(a); };
    v->EnableByteBrew = false;
    // Second attempt: the bridge exists, but ByteBrew is switched off, so nothing reaches it.
    v->setByteFuntionsForGameLogic([&] { ++calls; });
    EXPECT_FALSE(received);
    EXPECT_FALSE(v->byteBrewRemoteValuesPassed);

    v->EnableByteBrew = true;
    v->setByteFuntionsForGameLogic([&] { ++calls; });
    // An ASSERT, because calling an empty std::function on the next line would throw.
    ASSERT_TRUE(received);
    received();
    // A count of one shows that the two earlier actions were neither run nor queued up to run with
    // this one.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(v->byteBrewRemoteValuesPassed);
}

}  // namespace
