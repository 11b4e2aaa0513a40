// `ironvale check-config FILE` end to end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "monetization/AdsConfig.h"
#include "monetization/PlaceholderReader.h"
#include "tests/harness/executable.h"

namespace {

namespace fs = std::filesystem;

using Result = testing_harness::ExecutableResult;

// A test hands check-config one file and judges the command by its exit status, by whole flag
// lines on stdout and by the message on stderr. Write puts its text under the same name each time,
// so texts tried in a loop share one path.
class CheckConfig : public testing_harness::ExecutableTest {
  protected:
    std::string Write(const std::string& text) const {
        // The base class must be named: the one-argument Write declared here hides its
        // two-argument one.
        ExecutableTest::Write("config.json", text);
        return Path("config.json");
    }
    Result Run(const std::string& file) const { return Ironvale("check-config '" + file + "'"); }
    static bool HasLine(const std::string& text, const std::string& line) {
        // Compares whole lines, so a flag printed with something before or after it on its line
        // doesn't count as found.
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            if (l == line) return true;
        return false;
    }
    static void ExpectFlags(const std::string& out, const NetworkFlags& f) {
        auto line = [](const char* name, bool on) { return std::string(name) + (on ? ": true" : ": false"); };
        EXPECT_TRUE(HasLine(out, line("isMaxEnabled", f.isMaxEnabled))) << out;
        EXPECT_TRUE(HasLine(out, line("isAdmobEnabled", f.isAdmobEnabled)));
        EXPECT_TRUE(HasLine(out, line("areInterAdmob", f.areInterAdmob)));
        EXPECT_TRUE(HasLine(out, line("areInterMax", f.areInterMax)));
        EXPECT_TRUE(HasLine(out, line("areRewardedAdmob", f.areRewardedAdmob)));
        EXPECT_TRUE(HasLine(out, line("areRewardedMax", f.areRewardedMax)));
        EXPECT_TRUE(HasLine(out, line("areBannerAdmob", f.areBannerAdmob)));
        EXPECT_TRUE(HasLine(out, line("areBannerMax", f.areBannerMax)));
    }

    std::string dir_;
};

TEST_F(CheckConfig, ShippedConfigurationReportsWhatTheLayerDerives) {
    const std::string path = std::string(IRONVALE_CONTENT_DIR) + "/AdsConfig.json";
    const Result r = Run(path);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // The expected flags come from running the derivation on the same file inside the test, so the
    // shipped settings can change without an edit here.
    ExpectFlags(r.out, DeriveNetworkFlags(*ParseRoot(Read(path))));
    EXPECT_NE(r.out.find("adTimerInter: "), std::string::npos);
}

TEST_F(CheckConfig, FailOverFlagsAreReported) {
    const Result r = Run(Write(
        R"({"Menu":{"Inter":{"Enabled":true,"Network":1}},"Configs":{"Config":{"ShowAdmobOnMaxFailOver":true}}})"));
    ASSERT_EQ(r.code, 0) << r.err;
    // The config names a single network and one format; the fail-over switch is what brings in the
    // AdMob flags. Flags left out of the initialiser take their defaults.
    ExpectFlags(r.out,
                {.isMaxEnabled = true, .isAdmobEnabled = true, .areInterAdmob = true, .areInterMax = true});
}

TEST_F(CheckConfig, UnreadableTextGetsTheLayerMessageAndFails) {
    // The first text is well-formed JSON with a string where the test above has the number 1, the
    // second is cut off, and "null" parses but holds no object.
    for (const char* text : {R"({"Menu":{"Inter":{"Network":"1"}}})", "{\"Menu\":", "null", ""}) {
        const Result r = Run(Write(text));
        EXPECT_NE(r.code, 0) << text;
        EXPECT_TRUE(HasLine(r.err, "Unable to Read Remote Json for Placeholders. Trying Local Now."))
            << text << r.err;
        // Looks for the bare name, so a flag printed with either value fails the test.
        EXPECT_EQ(r.out.find("isMaxEnabled"), std::string::npos) << text;
    }
}

TEST_F(CheckConfig, MissingFileFails) {
    const Result r = Run(dir_ + "/absent.json");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("absent.json"), std::string::npos) << r.err;
}

}  // namespace
