/*
 * Feeds short JSON texts to RenderAdsConfigReport and checks the plain text it returns, line by
 * line. Lines() splits the report, Has() looks for one exact line, and Section() cuts out the
 * block under a header, so the wording, the headers and the blank lines between blocks are all
 * part of what is tested. The cases cover how networks and sessions are described, how the same
 * text reads as built-in and as remote settings, the length limits, and texts that cannot be read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "monetization/AdsConfig.h"
#include "monetization/AdsConfigReport.h"

namespace {

// A blank line inside the text stays as an empty string, which Section() needs as its end mark. A
// newline at the very end adds no extra entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Compares whole lines, so a line that merely contains the expected text does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines after `header` up to the next blank line.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& header) {
    // A missing header gives an empty list, the same as a header with nothing below it. If no
    // blank line follows, the section runs to the end of the report.
    auto it = std::find(lines.begin(), lines.end(), header);
    if (it == lines.end()) return {};
    auto end = std::find(it + 1, lines.end(), "");
    return {it + 1, end};
}

// Menu has no RV entry and Default is absent altogether, so their expected lines show the
// defaults. What network 0 means depends on the format: it is read as MAX for Inter and RV, but as
// AdMob for OpenAd.
TEST(AdsConfigReport, FormatsNetworksAndSessions) {
    const auto report = RenderAdsConfigReport(R"({
        "Menu":{"Inter":{"Enabled":true,"Network":1,"StartFromSession":3}},
        "Shop":{"RV":{"Enabled":true,"Network":7}},
        "BannerAds":{"MedRect":{"Enabled":true,"Network":2,"StartFromSession":4}},
        "OpenAds":{"OpenAd":{"Network":0,"ShowOnLaunch":true,"LaunchOpenAdSessionNumber":2}},
        "RVInters":{"RVInter":{"Network":1}}})");
    ASSERT_TRUE(report.ok) << report.text;
    const auto lines = Lines(report.text);
    for (const char* expected : {
             "Menu Inter: enabled, network 1 (MAX), from session 3",
             "Menu RV: disabled, network 0 (read as MAX), any session",
             "Shop RV: enabled, network 7 (read as MAX), any session",
             "Default Inter: disabled, network 0 (read as MAX), from session 0",
             "BannerAds MedRect: enabled, network 2 (AdMob), from session 4",
             "OpenAds OpenAd: on launch enabled from session 2, on resume disabled from session 0, "
             "network 0 (read as AdMob)",
             "RVInters RVInter: disabled, network 1 (not AdMob: served as a rewarded video), any session",
         })
        EXPECT_TRUE(Has(lines, expected)) << expected << "\n" << report.text;
    // Two lines per game placeholder, five for the named records.
    EXPECT_EQ(Section(lines, "placeholders:").size(), 13u * 2 + 5);

    // Comparing whole vectors fixes the order of the flags too. Shop RV is enabled with network 7,
    // which the lines above call "read as MAX", yet areRewardedMax is false: that fallback reading
    // does not set the flag.
    EXPECT_EQ(
        Section(lines, "network flags:"),
        (std::vector<std::string>{"isMaxEnabled: true", "isAdmobEnabled: true", "areInterAdmob: false",
                                  "areInterMax: true", "areRewardedAdmob: false", "areRewardedMax: false",
                                  "areBannerAdmob: true", "areBannerMax: false"}));
}

// One text is reported twice, once under the rules for built-in settings and once under those for
// remote ones. Two of its keys are honoured in only one of the two readings.
TEST(AdsConfigReport, GlobalSettingsForBothKindsOfText) {
    const auto report = RenderAdsConfigReport(R"({
        "BannerAds":{"SimpleBanner":{"ExpandableBanner":true}},
        "Configs":{"Config":{"SDK_adTimerInter":45,"SDKmaxWaitToShowOpenAd":5,"ShowInterInsteadOfRV":true}}})");
    ASSERT_TRUE(report.ok);
    const auto lines = Lines(report.text);
    const auto local = Section(lines, "global settings as the built-in text:");
    const auto remote = Section(lines, "global settings as a remote text:");
    // Both sections must list the same number of settings; a setting that does not apply is still
    // printed, with its default or as "not set".
    ASSERT_EQ(local.size(), remote.size());
    // UserReviewLevelNo is not in the text, so its 7 is the default.
    for (const char* line : {"adTimerInter: 45", "maxWaitToShowOpenAd: 5", "UserReviewLevelNo: 7"}) {
        EXPECT_TRUE(Has(local, line)) << line;
        EXPECT_TRUE(Has(remote, line)) << line;
    }
    EXPECT_TRUE(Has(local, "AreExpandableBanner: true"));
    EXPECT_TRUE(Has(remote, "AreExpandableBanner: false"));
    // "not set" is a third state beside true and false: the key is present in the text, but the
    // built-in reading does not take it.
    EXPECT_TRUE(Has(local, "ShowInterInsteadOfRV: not set"));
    EXPECT_TRUE(Has(remote, "ShowInterInsteadOfRV: true"));
    EXPECT_TRUE(Has(remote, "EnableCrashlytics: true"));
}

TEST(AdsConfigReport, SaysHowTheLengthRulesTakeTheText) {
    // Trailing spaces are legal JSON, so the text stays an empty object at any length from 2 up,
    // and only the length can change the outcome.
    auto padded = [](size_t length) {
        std::string text = "{}";
        text.resize(length, ' ');
        return Lines(RenderAdsConfigReport(text).text);
    };
    // The limit has three outcomes: 49 characters are refused, exactly 50 are ignored, and 51 are
    // the first to be accepted.
    EXPECT_TRUE(Has(padded(49), "as a remote text: refused: Failed to Read Placeholder Json from Remote"));
    EXPECT_TRUE(
        Has(padded(50),
            "as a remote text: ignored by the remote configuration, which needs more than 50 characters"));
    EXPECT_TRUE(Has(padded(51), "as a remote text: accepted"));
}

// "null" is valid JSON but holds no record, and the last text is well formed with a value of the
// wrong type; both fail just like the broken ones.
TEST(AdsConfigReport, UnreadableTextFails) {
    for (const char* text : {"", "{", "[]", "null", R"({"Menu":{"Inter":{"Network":"2"}}})"}) {
        const auto report = RenderAdsConfigReport(text);
        EXPECT_FALSE(report.ok) << text;
        const auto lines = Lines(report.text);
        // Fatal, since lines[0] is read next. The general message comes first, and at least one
        // more line must follow it.
        ASSERT_GE(lines.size(), 2u) << text;
        EXPECT_EQ(lines[0], "Unable to Read Remote Json for Placeholders. Trying Local Now.");
        EXPECT_FALSE(Has(lines, "network flags:"));
    }
    EXPECT_TRUE(Has(Lines(RenderAdsConfigReport(R"({"Menu":{"Inter":{"Network":"2"}}})").text),
                    "Menu.Inter.Network: expected an integer"));
}

}  // namespace
