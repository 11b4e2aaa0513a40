/*
 * Checks how ParseRoot turns the ads configuration JSON into a Root, and how TextLength measures a
 * text. The parser is lenient about keys and strict about values: absent or unknown keys leave the
 * defaults alone, while a known key with a value of the wrong type throws AdsConfigError naming
 * its path. The text "null" is a third outcome, an empty result without an exception. Accepted
 * texts are compared field by field or as whole records, and rejected ones come from a table of
 * bad texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "monetization/AdsConfig.h"

namespace {

// The entry is pasted in as raw JSON, so it need not be an object: "null" gives
// {"Menu":{"Inter":null}}, which the rejection table uses.
std::string WithMenuInter(const std::string& entry) {
    return R"({"Menu":{"Inter":)" + entry + "}}";
}

TEST(AdsConfigParse, EveryKeyReachesItsField) {
    // Every key set away from its default, so a misspelt key or a key wired to the wrong field shows.
    const std::string entry = R"({
        "Enabled": true, "ShowOpenAdOnClose": true, "ShowOpenAdsAfterClick": true, "Network": 4,
        "Adaptive": true, "ExpandableBanner": true, "StartFromSession": 5, "ShowOnLaunch": true,
        "ShowOnResume": true, "PreLoadOpenAd": true, "ShowInterestitialOnResume": true,
        "LaunchOpenAdSessionNumber": 6, "multipleOpenAdCounter": 8, "ResumeOpenAdSessionNumber": 9,
        "SDKDoubleBannerAds": false, "SDKEnableQualityControl": true, "SDK_adTimerInter": 10,
        "SDKmaxWaitToShowOpenAd": 11, "UserReviewLevelNo": 12, "SDKTestMode": true,
        "ShowAdmobOnMaxFailOver": true, "EnableCrashlytics": false, "ShowInterInsteadOfRV": true,
        "ResetAdTimerOnRV": false, "SDKEnableNoInternetCheck": true, "SDKEnableInAppReview": true,
        "ReviewDialogType": 13, "EnableNativeAds": true, "DisableSDKOnLowMemory": true,
        "SendRevDataToBB": true, "EnableNativeAdsRevenuePostBack": false, "EnableQualityAdjuster": true,
        "KeepCheckingQuality": true, "ChangeResolution": true, "SDKEnableAdBreak": true,
        "SDKAdBreakTimer": 14, "byPassCutomRateUsDialog": false, "SDKAdsCounterForTracking": 15,
        "LogAFExtraEvents": true })";
    // The integers all differ, so two keys wired to each other's fields show up. A new AdType
    // field has to be added to both the JSON and this list, because a field left out of both
    // equals its default on each side. Designated initialisers must follow the order of
    // declaration.
    const AdType expected{.Enabled = true,
                          .ShowOpenAdOnClose = true,
                          .ShowOpenAdsAfterClick = true,
                          .Network = 4,
                          .Adaptive = true,
                          .ExpandableBanner = true,
                          .StartFromSession = 5,
                          .ShowOnLaunch = true,
                          .ShowOnResume = true,
                          .PreLoadOpenAd = true,
                          .ShowInterestitialOnResume = true,
                          .LaunchOpenAdSessionNumber = 6,
                          .multipleOpenAdCounter = 8,
                          .ResumeOpenAdSessionNumber = 9,
                          .SDKDoubleBannerAds = false,
                          .SDKEnableQualityControl = true,
                          .SDK_adTimerInter = 10,
                          .SDKmaxWaitToShowOpenAd = 11,
                          .UserReviewLevelNo = 12,
                          .SDKTestMode = true,
                          .ShowAdmobOnMaxFailOver = true,
                          .EnableCrashlytics = false,
                          .ShowInterInsteadOfRV = true,
                          .ResetAdTimerOnRV = false,
                          .SDKEnableNoInternetCheck = true,
                          .SDKEnableInAppReview = true,
                          .ReviewDialogType = 13,
                          .EnableNativeAds = true,
                          .DisableSDKOnLowMemory = true,
                          .SendRevDataToBB = true,
                          .EnableNativeAdsRevenuePostBack = false,
                          .EnableQualityAdjuster = true,
                          .KeepCheckingQuality = true,
                          .ChangeResolution = true,
                          .SDKEnableAdBreak = true,
                          .SDKAdBreakTimer = 14,
                          .byPassCutomRateUsDialog = false,
                          .SDKAdsCounterForTracking = 15,
                          .LogAFExtraEvents = true};

    // The same entry under every record and every entry name.
    std::string placeholder = R"({"Name":"x")";
    // The text already opens with Name, so each entry can start with a comma, and the closing
    // brace is added after the loop.
    for (const char* e :
         {"Inter", "RV", "SimpleBanner", "MedRect", "DoubleBanners", "OpenAd", "RVInter", "Config"})
        placeholder += std::string(",\"") + e + "\":" + entry;
    placeholder += "}";
    std::string text = "{";
    const char* records[] = {"Default",     "Menu",      "Selection", "Selection1", "LevelComplete",
                             "LevelFailed", "GamePlay",  "GamePlay1", "AdBreak",    "Revive",
                             "Reward",      "SkipLevel", "Shop",      "BannerAds",  "OpenAds",
                             "RVInters",    "Configs"};
    // The text holds just "{" before the first record, so a size above 1 means that a comma is
    // needed.
    for (const char* r : records)
        text += std::string(text.size() > 1 ? "," : "") + "\"" + r + "\":" + placeholder;
    text += "}";

    auto root = ParseRoot(text);
    ASSERT_TRUE(root);
    // Lists the same 17 records as the names above; a new record belongs in both lists. The
    // pointers lead into root, which has to outlive the loop.
    const Placeholder* all[] = {&root->Default,       &root->Menu,        &root->Selection, &root->Selection1,
                                &root->LevelComplete, &root->LevelFailed, &root->GamePlay,  &root->GamePlay1,
                                &root->AdBreak,       &root->Revive,      &root->Reward,    &root->SkipLevel,
                                &root->Shop,          &root->BannerAds,   &root->OpenAds,   &root->RVInters,
                                &root->Configs};
    for (const Placeholder* p : all) {
        EXPECT_EQ(p->Name, "x");
        // Eight entries in each of 17 records make 136 comparisons, so an entry name missing from
        // a single record is enough to fail.
        for (const AdType* t : {&p->Inter, &p->RV, &p->SimpleBanner, &p->MedRect, &p->DoubleBanners,
                                &p->OpenAd, &p->RVInter, &p->Config})
            EXPECT_EQ(*t, expected);
    }
}

// An empty object still yields a record, unlike the text "null".
TEST(AdsConfigParse, AbsentAndUnknownKeysKeepDefaults) {
    auto empty = ParseRoot("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, Root{});
    // Comparing with Root{} cannot notice a changed default, because both sides would change
    // together, so two defaults are pinned by value.
    EXPECT_EQ(empty->Configs.Config.SDK_adTimerInter, 30);
    EXPECT_TRUE(empty->Configs.Config.ResetAdTimerOnRV);

    // Keys differing only in case are not the format's keys.
    auto other = ParseRoot(R"({"menu":{"Inter":{"Network":1}}, "Menu":{"inter":{"Network":1},
        "Inter":{"network":1, "Extra":[1,{"x":null}], "Enabled":true}}, "Unknown": 5})");
    // Enabled stands after the unknown Extra with its nested array and null, so reading it proves
    // that the parser skips such a value and carries on. "network" in lower case leaves Network at
    // 0.
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->Menu.Inter.Enabled);
    EXPECT_EQ(other->Menu.Inter.Network, 0);
}

// Both ends of the 32-bit signed range are accepted; the rejection table holds the two values one
// step beyond them.
TEST(AdsConfigParse, IntegersAcrossTheirRange) {
    auto root = ParseRoot(
        WithMenuInter(R"({"Network":-1,"StartFromSession":2147483647,"SDK_adTimerInter":-2147483648})"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Menu.Inter.Network, -1);
    EXPECT_EQ(root->Menu.Inter.StartFromSession, 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so negating that literal
    // would not give an int expression.
    EXPECT_EQ(root->Menu.Inter.SDK_adTimerInter, -2147483647 - 1);
}

// Only a null at the top level is accepted this way, with or without whitespace around it. A null
// for a record, an entry or an integer is an error in the table below.
TEST(AdsConfigParse, NullTextYieldsNoRecord) {
    EXPECT_FALSE(ParseRoot("null"));
    EXPECT_FALSE(ParseRoot("  null \n"));
}

// One rejected text. name becomes the test's suffix, so it must be unique and free of spaces and
// punctuation.
struct BadText {
    const char* name;
    std::string text;
    const char* where;  // expected in the message
};

// Makes GoogleTest show the case name instead of the raw bytes of the struct.
void PrintTo(const BadText& c, std::ostream* os) {
    *os << c.name;
}

class AdsConfigRejects : public testing::TestWithParam<BadText> {};

TEST_P(AdsConfigRejects, WithTheKeyPath) {
    try {
        ParseRoot(GetParam().text);
        // Reached only if ParseRoot did not throw. FAIL() records the failure and returns, so the
        // handler below plays no part in it.
        FAIL() << "accepted";
    } catch (const AdsConfigError& e) {
        // Looks for a part of the message, so its remaining wording may change as long as the key
        // path or the reason stays in it.
        EXPECT_NE(std::string(e.what()).find(GetParam().where), std::string::npos) << e.what();
    }
}

// No value is converted: 1 is not a bool, "1" and true are not integers, and 2.0 is refused
// although it is whole. The type rule also holds for a key such as LogAFExtraEvents.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, AdsConfigRejects,
    testing::Values(BadText{"Empty", "", "not JSON"},
                    BadText{"Truncated", R"({"Menu":{"Inter":{)", "not JSON"},
                    BadText{"Trailing", "{} x", "not JSON"}, BadText{"TopLevelArray", "[]", "top level"},
                    BadText{"TopLevelNumber", "50", "top level"},
                    BadText{"RecordArray", R"({"Menu":[]})", "Menu"},
                    BadText{"RecordNull", R"({"Menu":null})", "Menu"},
                    BadText{"EntryString", WithMenuInter(R"("on")"), "Menu.Inter"},
                    BadText{"EntryNull", WithMenuInter("null"), "Menu.Inter"},
                    BadText{"BoolAsNumber", WithMenuInter(R"({"Enabled":1})"), "Menu.Inter.Enabled"},
                    BadText{"BoolAsText", WithMenuInter(R"({"Enabled":"true"})"), "Menu.Inter.Enabled"},
                    BadText{"IntAsText", WithMenuInter(R"({"Network":"1"})"), "Menu.Inter.Network"},
                    BadText{"IntAsBool", WithMenuInter(R"({"Network":true})"), "Menu.Inter.Network"},
                    BadText{"IntAsFraction", WithMenuInter(R"({"Network":1.5})"), "Menu.Inter.Network"},
                    BadText{"IntAsWholeFloat", WithMenuInter(R"({"Network":2.0})"), "Menu.Inter.Network"},
                    BadText{"IntTooLarge", WithMenuInter(R"({"Network":2147483648})"), "Menu.Inter.Network"},
                    BadText{"IntTooSmall", WithMenuInter(R"({"Network":-2147483649})"), "Menu.Inter.Network"},
                    BadText{"IntNull", WithMenuInter(R"({"Network":null})"), "Menu.Inter.Network"},
                    BadText{"UnusedKeyStillTyped", R"({"Configs":{"Config":{"LogAFExtraEvents":0}}})",
                            "Configs.Config.LogAFExtraEvents"},
                    BadText{"NameNotText", R"({"Shop":{"Name":3}})", "Shop.Name"}),
    [](const auto& info) { return std::string(info.param.name); });

// The text is taken as UTF-8, and a character of several bytes counts once.
TEST(AdsConfigText, LengthCountsCharactersNotBytes) {
    EXPECT_EQ(TextLength(""), 0u);
    EXPECT_EQ(TextLength("abc"), 3u);
    // Five bytes, three characters. The t is not a hex digit, so it ends the escape before it.
    EXPECT_EQ(TextLength("\xC3\xA9t\xC3\xA9"), 3u);  // "été"
    // Four bytes count as one; a count in UTF-16 units would give 2.
    EXPECT_EQ(TextLength("\xF0\x9F\x8E\xAF"), 1u);   // one emoji
}

}  // namespace
