/*
 * Checks how PlaceholderReader turns ad configuration text into records, network flags and global
 * settings. Text comes in by two routes: the built-in text through a resource loader, and a remote
 * text handed over directly, which must be long enough and readable before it replaces what is in
 * force. Lookups then hand out records from the installed root, and for a child user they rewrite
 * the entries they serve to AdMob. The fixture captures the log, because a refused remote text
 * must warn while an unreadable built-in text stays silent. The last group runs the same reader
 * over the shipped configuration.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "engine/log.h"
#include "monetization/AdsConfigReport.h"
#include "monetization/PlaceholderReader.h"
#include "monetization/VardenixLog.h"

// Lets GoogleTest print the flags by name when a comparison fails. It is found by
// argument-dependent lookup, which does not look into the unnamed namespace below, so it must stay
// outside it.
void PrintTo(const NetworkFlags& f, std::ostream* os) {
    *os << "{max " << f.isMaxEnabled << " admob " << f.isAdmobEnabled << " interAdmob " << f.areInterAdmob
        << " interMax " << f.areInterMax << " rvAdmob " << f.areRewardedAdmob << " rvMax " << f.areRewardedMax
        << " bannerAdmob " << f.areBannerAdmob << " bannerMax " << f.areBannerMax << "}";
}

namespace {

// Expected both for text that does not parse into the configuration and for a bare null.
constexpr const char* kUnreadable =
    "Vardenix: PlaceholderReader : Unable to Read Remote Json for Placeholders. Trying Local Now.";
// Expected when the text has fewer than 50 characters, in which case it is not installed even if
// it is valid JSON.
constexpr const char* kTooShort = "Vardenix: PlaceholderReader : Failed to Read Placeholder Json from Remote";
constexpr const char* kRemoteOk =
    "Vardenix: PlaceholderReader : Placeholder Json Read from Remote Successfully";

// A built-in text that needs MAX for interstitials only.
const std::string kBuiltIn = R"({"Menu":{"Inter":{"Network":1}}})";

// Pads a JSON text with trailing blanks to exactly `length` characters.
std::string Padded(std::string text, size_t length) {
    // The text must not be longer than the target: it would come back unchanged, with a failed
    // expectation. Length counts characters, not bytes, and the trailing blanks do not alter what
    // the JSON means.
    EXPECT_LE(TextLength(text), length) << text;
    while (TextLength(text) < length) text += ' ';
    return text;
}
// Lifts short JSON over the 50 character minimum, so that a case tests the parser and not the
// length check: "{}" becomes 60 characters, and a text that is already longer stays as it is.
std::string Long(std::string text) {
    // Measured before the move below, since a moved-from string no longer has a dependable length.
    const size_t length = std::max<size_t>(TextLength(text), 60);
    return Padded(std::move(text), length);
}

// Fills the struct by position, so this order must match the order of its members; a swap of two
// flags would still compile.
NetworkFlags FlagsOf(const PlaceholderReader& r) {
    return {r.isMaxEnabled,     r.isAdmobEnabled, r.areInterAdmob,  r.areInterMax,
            r.areRewardedAdmob, r.areRewardedMax, r.areBannerAdmob, r.areBannerMax};
}

// Gives each test its own reader, fed from a text the test can change, and a sink that records
// what is logged.
class PlaceholderReaderTest : public testing::Test {
  protected:
    void SetUp() override {
        VardenixLog::Reset();
        engine::Log::AddSink(log);
        builtIn = kBuiltIn;
        // The lambda reads the member at each call, so a test can replace or clear the text
        // between two reads, and the reader sees the change only when it asks the loader again.
        reader.SetResourceLoader([this](const std::string& name) -> std::optional<std::string> {
            if (name != "AdsConfig") return std::nullopt;
            return builtIn;
        });
    }
    void TearDown() override {
        // The sink is registered with the shared log, so it is taken out again to keep later tests
        // from writing to it.
        engine::Log::RemoveSink(log);
        VardenixLog::Reset();
    }

    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    // Empty means that the resource does not exist, which differs from a resource holding an empty
    // text.
    std::optional<std::string> builtIn;
    PlaceholderReader reader;
};

// ---- Remote texts against the built-in configuration in force ----

struct RemoteCase {
    const char* name;
    std::string text;
    // True when the remote text must replace the whole root; false when the root must stay equal
    // to the built-in one.
    bool installed;
    NetworkFlags flags;             // after the call
    // Null is a demand too: the call must then log no warning at all.
    const char* warning = nullptr;  // the one warning expected, if any
};

void PrintTo(const RemoteCase& c, std::ostream* os) {
    *os << c.name;
}

// What the built-in text yields: its one interstitial entry has Network 1, which is MAX. Refused
// remote texts must leave exactly these flags.
const NetworkFlags kBuiltInFlags{.isMaxEnabled = true, .areInterMax = true};

class RemoteTexts : public PlaceholderReaderTest, public testing::WithParamInterface<RemoteCase> {};

// Starts each row from the built-in configuration, so that a refused text has something to
// preserve. An accepted text must replace the root as a whole, with nothing merged in from the
// built-in one.
TEST_P(RemoteTexts, InstallOnlyWhatReadsCleanly) {
    const RemoteCase& c = GetParam();
    reader.getfromFile();
    ASSERT_TRUE(reader.root);
    // A copy, since comparing the root with itself later would prove nothing.
    const Root before = *reader.root;
    // Drops what was logged so far, so that the counts below belong to the remote call alone.
    log->Clear();

    reader.setRemoteJson(c.text);

    ASSERT_TRUE(reader.root);
    if (c.installed) {
        EXPECT_EQ(*reader.root, *ParseRoot(c.text));
        EXPECT_TRUE(log->Contains(kRemoteOk));
    } else {
        EXPECT_EQ(*reader.root, before);
        EXPECT_FALSE(log->Contains(kRemoteOk));
    }
    EXPECT_EQ(FlagsOf(reader), c.flags);
    if (c.warning) {
        EXPECT_EQ(log->Count(c.warning), 1u);
    } else {
        EXPECT_TRUE(log->Texts(engine::LogLevel::Warning).empty());
    }
}

// The JSON has 32 characters, so 17, 18 and 19 blanks give lengths of 49, 50 and 51. The first is
// refused and the other two are installed, which fixes the minimum at 50.
const std::string k49 = Padded(R"({"Menu":{"Inter":{"Network":2}}})", 49);
const std::string k50 = Padded(R"({"Menu":{"Inter":{"Network":2}}})", 50);
const std::string k51 = Padded(R"({"Menu":{"Inter":{"Network":2}}})", 51);
const NetworkFlags kInterAdmob{.isAdmobEnabled = true, .areInterAdmob = true};

// Network 1 is MAX and 2 is AdMob. An interstitial counts even when disabled; a rewarded entry
// sets its own flag only when enabled, though its network is switched on either way. Fail-over
// adds AdMob for MAX interstitials and for enabled MAX rewarded videos. An RVInter entry counts
// for AdMob only. Where one record mixes banner networks, MAX takes the banner flag, while
// separate records can set both.
INSTANTIATE_TEST_SUITE_P(
    Table, RemoteTexts,
    testing::Values(
        RemoteCase{"OnlyConfigs", Long(R"({"Configs":{"Config":{"UserReviewLevelNo":9}}})"), true, {}},
        RemoteCase{"EmptyObject", Long("{}"), true, {}},
        RemoteCase{
            "InterMaxWithFailOver",
            Long(R"({"Menu":{"Inter":{"Network":1}},"Configs":{"Config":{"ShowAdmobOnMaxFailOver":true}}})"),
            true,
            {.isMaxEnabled = true, .isAdmobEnabled = true, .areInterAdmob = true, .areInterMax = true}},
        RemoteCase{"InterMaxNoFailOver",
                   Long(R"({"Shop":{"Inter":{"Network":1,"Enabled":false}}})"),
                   true,
                   {.isMaxEnabled = true, .areInterMax = true}},
        RemoteCase{"RewardedAdmobDisabled",
                   Long(R"({"Reward":{"RV":{"Network":2,"Enabled":false}}})"),
                   true,
                   {.isAdmobEnabled = true}},
        RemoteCase{"RewardedAdmobEnabled",
                   Long(R"({"Reward":{"RV":{"Network":2,"Enabled":true}}})"),
                   true,
                   {.isAdmobEnabled = true, .areRewardedAdmob = true}},
        RemoteCase{
            "RewardedMaxWithFailOver",
            Long(R"({"Reward":{"RV":{"Network":1,"Enabled":true}},
                            "Configs":{"Config":{"ShowAdmobOnMaxFailOver":true}}})"),
            true,
            {.isMaxEnabled = true, .isAdmobEnabled = true, .areRewardedAdmob = true, .areRewardedMax = true}},
        RemoteCase{
            "RewardedMaxDisabledWithFailOver",
            Long(R"({"Reward":{"RV":{"Network":1}},"Configs":{"Config":{"ShowAdmobOnMaxFailOver":true}}})"),
            true,
            {.isMaxEnabled = true}},
        RemoteCase{
            "RVInterCountsForAdmobOnly",
            Long(R"({"RVInters":{"RVInter":{"Network":1,"Enabled":true}},"Shop":{"RVInter":{"Network":2}}})"),
            true,
            {.isAdmobEnabled = true}},
        RemoteCase{"BannersMixedInOneRecordCountAsMax",
                   Long(R"({"BannerAds":{"SimpleBanner":{"Network":2},"MedRect":{"Network":1}}})"),
                   true,
                   {.isMaxEnabled = true, .isAdmobEnabled = true, .areBannerMax = true}},
        RemoteCase{
            "BannersAcrossRecords",
            Long(R"({"BannerAds":{"DoubleBanners":{"Network":2}},"Menu":{"MedRect":{"Network":1}}})"),
            true,
            {.isMaxEnabled = true, .isAdmobEnabled = true, .areBannerAdmob = true, .areBannerMax = true}},
        RemoteCase{
            "OpenAdOnMax", Long(R"({"OpenAds":{"OpenAd":{"Network":1}}})"), true, {.isMaxEnabled = true}},
        RemoteCase{
            "OpenAdOnAdmob", Long(R"({"OpenAds":{"OpenAd":{"Network":2}}})"), true, {.isAdmobEnabled = true}},
        RemoteCase{"ConfigEntryNetworkIgnored",
                   Long(R"({"Configs":{"Config":{"Network":1}},"Menu":{"Config":{"Network":2}}})"),
                   true,
                   {}},
        RemoteCase{"OtherNetworkIdsSetNothing",
                   Long(R"({"Menu":{"Inter":{"Network":3},"RV":{"Network":0,"Enabled":true}},
                            "BannerAds":{"SimpleBanner":{"Network":-1}}})"),
                   true,
                   {}},
        RemoteCase{"FlagsAccumulateOverRecords",
                   Long(R"({"Menu":{"Inter":{"Network":2}},"Shop":{"Inter":{"Network":1}},
                            "Revive":{"RV":{"Network":1,"Enabled":true}}})"),
                   true,
                   {.isMaxEnabled = true,
                    .isAdmobEnabled = true,
                    .areInterAdmob = true,
                    .areInterMax = true,
                    .areRewardedMax = true}},
        RemoteCase{"ExtraKeysIgnored",
                   Long(R"({"Version":7,"Menu":{"Inter":{"Network":2,"Colour":"red"},"Popup":{"Network":1}},
                            "Mrect":{"MedRect":{"Network":1}}})"),
                   true, kInterAdmob},
        RemoteCase{"KeysAreCaseSensitive",
                   Long(R"({"menu":{"Inter":{"Network":1}},"Menu":{"inter":{"Network":1}}})"),
                   true,
                   {}},
        RemoteCase{"Empty", "", false, kBuiltInFlags, kTooShort},
        RemoteCase{"FortyNineCharacters", k49, false, kBuiltInFlags, kTooShort},
        RemoteCase{"FiftyCharacters", k50, true, kInterAdmob},
        RemoteCase{"FiftyOneCharacters", k51, true, kInterAdmob},
        RemoteCase{"FiftyCharactersNotBytes", Padded(R"({"Menu":{"Name":"été","Inter":{"Network":2}}})", 50),
                   true, kInterAdmob},
        RemoteCase{"Malformed", Long(R"({"Menu":{"Inter":{"Network":2})"), false, kBuiltInFlags, kUnreadable},
        RemoteCase{"WrongTypeBool", Long(R"({"Menu":{"Inter":{"Network":2,"Enabled":1}}})"), false,
                   kBuiltInFlags, kUnreadable},
        RemoteCase{"WrongTypeInt", Long(R"({"Menu":{"Inter":{"Network":"2"}}})"), false, kBuiltInFlags,
                   kUnreadable},
        RemoteCase{"WrongTypeLateInText",
                   Long(R"({"Menu":{"Inter":{"Network":2}},"Shop":{"RV":{"Network":2,"Enabled":true}},
                            "Configs":{"Config":{"SDK_adTimerInter":"soon"}}})"),
                   false, kBuiltInFlags, kUnreadable},
        RemoteCase{"RecordNotObject", Long(R"({"Menu":[1,2,3],"Shop":{"Inter":{"Network":2}}})"), false,
                   kBuiltInFlags, kUnreadable},
        RemoteCase{"TopLevelArray", Long(R"([{"Menu":{"Inter":{"Network":2}}}])"), false, kBuiltInFlags,
                   kUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

// The log must give the full path to the faulty entry, so that a mistake in a remote text can be
// found without searching it.
TEST_F(PlaceholderReaderTest, UnreadableRemoteTextNamesTheFault) {
    reader.getfromFile();
    reader.setRemoteJson(Long(R"({"Menu":{"Inter":{"Network":"2"}}})"));
    EXPECT_TRUE(log->ContainsSubstring("Menu.Inter.Network"));
}

// A bad text keeps the configuration in force, even if that was itself remote; it does not go back
// to the built-in one. The wrong type sits in Enabled, after a valid Network, so nothing may be
// taken over halfway.
TEST_F(PlaceholderReaderTest, UnreadableRemoteTextKeepsAnEarlierRemoteText) {
    reader.getfromFile();
    const std::string first = Long(R"({"Reward":{"RV":{"Network":2,"Enabled":true}}})");
    reader.setRemoteJson(first);
    reader.setRemoteJson(Long(R"({"Reward":{"RV":{"Network":2,"Enabled":"yes"}}})"));
    EXPECT_EQ(*reader.root, *ParseRoot(first));
    EXPECT_TRUE(reader.areRewardedAdmob);
}

// A bare null is valid JSON without a configuration in it. Unlike malformed text, which keeps what
// is in force, it sends the reader back to the built-in text.
TEST_F(PlaceholderReaderTest, RemoteNullFallsBackToTheBuiltInText) {
    reader.getfromFile();
    reader.setRemoteJson(Long(R"({"Reward":{"RV":{"Network":2,"Enabled":true}}})"));
    // Differs from the text read at the start, so the result shows that the loader was asked again
    // and no earlier copy was reused.
    builtIn = R"({"Shop":{"Inter":{"Network":2}}})";  // the resource read again
    log->Clear();

    reader.setRemoteJson(Long("null"));

    EXPECT_EQ(log->Count(kUnreadable), 1u);
    EXPECT_EQ(*reader.root, *ParseRoot(*builtIn));
    EXPECT_EQ(FlagsOf(reader), kInterAdmob);
}

TEST_F(PlaceholderReaderTest, RemoteNullWithoutBuiltInKeepsTheConfigurationInForce) {
    const std::string remote = Long(R"({"Reward":{"RV":{"Network":2,"Enabled":true}}})");
    reader.setRemoteJson(remote);
    // With no resource to fall back on, the null must not clear the remote configuration installed
    // just before.
    builtIn.reset();
    reader.setRemoteJson(Long("null"));
    ASSERT_TRUE(reader.root);
    EXPECT_EQ(*reader.root, *ParseRoot(remote));
}

TEST_F(PlaceholderReaderTest, OnlyConfigsGivesEveryPlaceholderItsDefaults) {
    reader.setRemoteJson(Long(R"({"Configs":{"Config":{"UserReviewLevelNo":9}}})"));
    // Records missing from the text still exist once a root is installed, so a lookup gives a
    // disabled entry with Network 0 and not a null pointer.
    for (VardenixPlaceholders p : kAllPlaceholders) {
        const Placeholder* record = reader.getPlceHolderObj(p);
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(record->Inter.Enabled);
        EXPECT_EQ(record->Inter.Network, 0);
        EXPECT_FALSE(record->RV.Enabled);
        EXPECT_EQ(record->RV.Network, 0);
    }
    const AdType& cfg = reader.getPlceHolderObj("Configs")->Config;
    EXPECT_EQ(cfg.UserReviewLevelNo, 9);
    // The key is absent from the text, so the default of 30 stays beside the value 9 that was
    // given.
    EXPECT_EQ(cfg.SDK_adTimerInter, 30);
}

TEST_F(PlaceholderReaderTest, DerivationStartsFromClearedFlags) {
    reader.getfromFile();
    // Turns the flags to AdMob before a text that names only MAX arrives. Had the old flags been
    // kept and added to, AdMob would still be on at the end.
    reader.OverRideToAdmob();
    reader.setRemoteJson(Long(R"({"Menu":{"Inter":{"Network":1}}})"));
    EXPECT_EQ(FlagsOf(reader), kBuiltInFlags);
}

// ---- The built-in text ----

TEST_F(PlaceholderReaderTest, MissingBuiltInTextLeavesNoConfiguration) {
    builtIn.reset();
    reader.getfromFile();
    EXPECT_FALSE(reader.root);
    // Without a root there is no record to point to, so callers must be ready for null from both
    // kinds of lookup.
    EXPECT_EQ(reader.getPlceHolderObj(VardenixPlaceholders::Menu), nullptr);
    EXPECT_EQ(reader.getPlceHolderObj("Configs"), nullptr);
    EXPECT_EQ(FlagsOf(reader), NetworkFlags{});
    EXPECT_EQ(reader.globalSettings, AdsGlobalSettings{});
    EXPECT_TRUE(log->Lines().empty());

    // A reader that was never given a loader behaves like one whose resource is missing.
    PlaceholderReader noLoader;
    noLoader.getfromFile();
    EXPECT_FALSE(noLoader.root);
}

TEST_F(PlaceholderReaderTest, UnreadableBuiltInTextChangesNothingAndSaysNothing) {
    // Covers an empty text, a cut-off one, a wrong type, a null and an array. Each is tried on a
    // fresh reader, which must stay without a root, and on one that already holds a good
    // configuration, which must keep it.
    for (const char* broken : {"", "{", R"({"Menu":{"Inter":{"Network":true}}})", "null", "[]"}) {
        PlaceholderReader fresh;
        std::string text = broken;
        fresh.SetResourceLoader([&](const std::string&) { return std::optional<std::string>(text); });
        fresh.getfromFile();
        EXPECT_FALSE(fresh.root) << broken;

        reader.getfromFile();  // the good built-in text
        builtIn = broken;
        reader.getfromFile();
        EXPECT_EQ(*reader.root, *ParseRoot(kBuiltIn)) << broken;
        EXPECT_EQ(FlagsOf(reader), kBuiltInFlags) << broken;
        // Puts the good text back, because the next round begins by loading it.
        builtIn = kBuiltIn;
    }
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(PlaceholderReaderTest, ThrowingLoaderCountsAsNoText) {
    // The exception must end inside getfromFile; if it escaped, the test would fail before the
    // check on the root.
    reader.SetResourceLoader(
        [](const std::string&) -> std::optional<std::string> { throw std::runtime_error("disk gone"); });
    reader.getfromFile();
    EXPECT_FALSE(reader.root);
}

// ---- Lookups ----

TEST_F(PlaceholderReaderTest, GamePlaceholdersAnswerTheirOwnRecord) {
    reader.setRemoteJson(Long(R"({"Default":{"Name":"D"},"Selection1":{"Name":"S1"},"Shop":{"Name":"Sh"}})"));
    // Compares addresses: the lookup returns the record inside the root and not a copy, which is
    // why a change made through one lookup is seen by the next.
    EXPECT_EQ(reader.getPlceHolderObj(VardenixPlaceholders::Selection1), &reader.root->Selection1);
    EXPECT_EQ(reader.getPlceHolderObj(VardenixPlaceholders::Shop)->Name, "Sh");
    // Absent records answer with defaults, not with "Default".
    EXPECT_EQ(reader.getPlceHolderObj(VardenixPlaceholders::Menu), &reader.root->Menu);
}

TEST_F(PlaceholderReaderTest, ValueOutsideTheEnumerationAnswersDefault) {
    reader.setRemoteJson(Long(R"({"Default":{"Name":"D","Inter":{"Network":1}}})"));
    // Child mode would turn the interstitial from Network 1 to 2 if the override ran, so the value
    // checked at the end shows that it did not.
    reader.SetUserTypeChild(true);
    for (int32_t v : {13, -1, 1000}) {
        Placeholder* p = reader.getPlceHolderObj(static_cast<VardenixPlaceholders>(v));
        EXPECT_EQ(p, &reader.root->Default) << v;
    }
    // No record of that name, so nothing was overridden.
    EXPECT_EQ(reader.root->Default.Inter.Network, 1);
}

TEST_F(PlaceholderReaderTest, NamedRecords) {
    reader.setRemoteJson(Long(R"({"BannerAds":{"Name":"B"},"OpenAds":{"Name":"O"},"RVInters":{"Name":"R"},
                                  "Configs":{"Name":"C"}})"));
    // Three names lead to the one banner record: BannerAds, Mrect and DoubleBanners. Names of game
    // placeholders are not found by text, and case matters, so "configs" gives null.
    EXPECT_EQ(reader.getPlceHolderObj("BannerAds"), &reader.root->BannerAds);
    EXPECT_EQ(reader.getPlceHolderObj("Mrect"), &reader.root->BannerAds);
    EXPECT_EQ(reader.getPlceHolderObj("DoubleBanners"), &reader.root->BannerAds);
    EXPECT_EQ(reader.getPlceHolderObj("OpenAds"), &reader.root->OpenAds);
    EXPECT_EQ(reader.getPlceHolderObj("RVInters"), &reader.root->RVInters);
    EXPECT_EQ(reader.getPlceHolderObj("Configs"), &reader.root->Configs);
    for (const char* other : {"Menu", "Default", "MedRect", "configs", ""})
        EXPECT_EQ(reader.getPlceHolderObj(std::string_view(other)), nullptr) << other;
}

// The counterpart of the child tests below: the text puts MAX in entries that a child's lookup
// would rewrite, and for an adult the whole root must remain equal to a fresh parse.
TEST_F(PlaceholderReaderTest, AdultLookupsChangeNothing) {
    const std::string text = Long(R"({"Reward":{"Inter":{"Network":1},"RV":{"Network":1}},
        "BannerAds":{"MedRect":{"Network":1}},"OpenAds":{"OpenAd":{"Network":1}},"RVInters":{"RVInter":{"Network":1}}})");
    reader.setRemoteJson(text);
    reader.getPlceHolderObj(VardenixPlaceholders::Reward);
    for (const char* name : {"Mrect", "OpenAds", "RVInters", "Configs"})
        reader.getPlceHolderObj(std::string_view(name));
    EXPECT_EQ(*reader.root, *ParseRoot(text));
}

// Starts from a configuration with nearly all entries on MAX, so that each entry a lookup rewrites
// stands out as a 2 among the 1s.
class ChildUser : public PlaceholderReaderTest {
  protected:
    void SetUp() override {
        PlaceholderReaderTest::SetUp();
        reader.setRemoteJson(Long(R"({
            "Reward":{"Inter":{"Network":1},"RV":{"Network":1,"Enabled":true},"MedRect":{"Network":1}},
            "Menu":{"Inter":{"Network":1}},
            "BannerAds":{"SimpleBanner":{"Network":1},"MedRect":{"Network":1},"DoubleBanners":{"Network":0},
                         "OpenAd":{"Network":1}},
            "OpenAds":{"OpenAd":{"Network":1},"Inter":{"Network":1}},
            "RVInters":{"RVInter":{"Network":1},"RV":{"Network":1}},
            "Configs":{"Config":{"Network":1},"Inter":{"Network":1},"SimpleBanner":{"Network":1}}})"));
        // Set after the text is installed, so the tests see the effect on records that are already
        // there.
        reader.SetUserTypeChild(true);
        before = *reader.root;
    }
    // The root before any lookup, kept as a copy because lookups for a child write into the live
    // one.
    Root before;
};

// The override is written into the record when it is asked for, not when the user type is set.
// That is why Reward keeps Network 2 after the child flag is taken back, while Menu, never looked
// up, still has 1.
TEST_F(ChildUser, GamePlaceholderTurnsToAdmobForEveryLaterReader) {
    Placeholder* reward = reader.getPlceHolderObj(VardenixPlaceholders::Reward);
    EXPECT_EQ(reward->Inter.Network, 2);
    EXPECT_EQ(reward->RV.Network, 2);
    EXPECT_EQ(reward->MedRect.Network, 1);  // only the two entries the lookup serves

    reader.SetUserTypeChild(false);  // later readers see the changed record
    EXPECT_EQ(reader.getPlceHolderObj(VardenixPlaceholders::Reward)->RV.Network, 2);
    EXPECT_EQ(reader.root->Menu.Inter.Network, 1);  // not asked for, not changed
}

TEST_F(ChildUser, NamedRecordsTurnOnlyTheirOwnEntries) {
    // The banner lookup rewrites its three banner entries, including one that had Network 0, and
    // leaves the OpenAd entry in the same record at 1.
    Placeholder* banners = reader.getPlceHolderObj("Mrect");
    EXPECT_EQ(banners->SimpleBanner.Network, 2);
    EXPECT_EQ(banners->MedRect.Network, 2);
    EXPECT_EQ(banners->DoubleBanners.Network, 2);
    EXPECT_EQ(banners->OpenAd.Network, 1);

    Placeholder* openAds = reader.getPlceHolderObj("OpenAds");
    EXPECT_EQ(openAds->OpenAd.Network, 2);
    EXPECT_EQ(openAds->Inter.Network, 1);

    Placeholder* rvInters = reader.getPlceHolderObj("RVInters");
    EXPECT_EQ(rvInters->RVInter.Network, 2);
    EXPECT_EQ(rvInters->RV.Network, 1);

    // Configs is returned as it is even for a child, although its entries name MAX.
    EXPECT_EQ(*reader.getPlceHolderObj("Configs"), before.Configs);
}

TEST_F(ChildUser, FlagsAreAdmobOnlyFromTheVerdictOnWhateverIsInstalledLater) {
    // These flags are set as a block and not derived from the text: AdMob banners stay on even
    // after a remote text without a banner entry is installed.
    const NetworkFlags admobOnly{
        .isAdmobEnabled = true, .areInterAdmob = true, .areRewardedAdmob = true, .areBannerAdmob = true};
    EXPECT_EQ(FlagsOf(reader), admobOnly);
    // The remote configuration arrives after the age check.
    reader.setRemoteJson(Long(R"({"Reward":{"Inter":{"Network":1},"RV":{"Network":1,"Enabled":true}}})"));
    EXPECT_EQ(FlagsOf(reader), admobOnly);
    log->Clear();

    // Calling it again changes no flag but logs its one warning, which is why the log was cleared
    // first.
    reader.OverRideToAdmob();
    EXPECT_EQ(FlagsOf(reader), admobOnly);
    EXPECT_EQ(log->Count("Vardenix: PlaceholderReader : OverRideToAdmob as User is Child."), 1u);
    EXPECT_EQ(log->Texts(engine::LogLevel::Warning).size(), 1u);

    // Taking the verdict back derives the flags again from the installed text, whose entries name
    // MAX and were not rewritten, as no lookup asked for them.
    reader.SetUserTypeChild(false);
    EXPECT_TRUE(FlagsOf(reader).isMaxEnabled);
}

// ---- Global settings ----

TEST_F(PlaceholderReaderTest, GlobalSettingsFromBuiltInAndRemoteText) {
    builtIn = R"({
        "BannerAds":{"SimpleBanner":{"ExpandableBanner":true}},
        "OpenAds":{"OpenAd":{"PreLoadOpenAd":true,"ShowInterestitialOnResume":true,"multipleOpenAdCounter":3}},
        "Configs":{"SimpleBanner":{"ExpandableBanner":false},"Config":{
            "SDK_adTimerInter":45,"SDKmaxWaitToShowOpenAd":5,"UserReviewLevelNo":4,"ReviewDialogType":1,
            "SDKEnableInAppReview":true,"SDKTestMode":true,"ShowAdmobOnMaxFailOver":true,"ResetAdTimerOnRV":false,
            "SDKEnableAdBreak":true,"SDKAdBreakTimer":120,"byPassCutomRateUsDialog":false,"EnableNativeAds":true,
            "DisableSDKOnLowMemory":true,"SendRevDataToBB":true,"EnableNativeAdsRevenuePostBack":false,
            "ShowInterInsteadOfRV":true,"SDKEnableNoInternetCheck":true,"EnableQualityAdjuster":true,
            "KeepCheckingQuality":true,"ChangeResolution":true,"EnableCrashlytics":false,
            "SDKEnableQualityControl":true}}})";
    reader.getfromFile();

    // Leaves out the settings that wait for the remote step, so they are compared with their
    // defaults here. Designated initializers must follow the order in which the members are
    // declared.
    AdsGlobalSettings local{.adTimerInter = 45,
                            .maxWaitToShowOpenAd = 5.0f,
                            .UserReviewLevelNo = 4,
                            .isTestModeEnabled = true,
                            .ShowAdmobOnMaxFailOver = true,
                            .ResetAdTimerOnRV = false,
                            .EnableAdBreak = true,
                            .AdBreakTimer = 120,
                            .byPassCutomRateUsDialog = false,
                            .ReviewDialogType = 1,
                            .EnableInAppReview = true,
                            .EnableNativeAds = true,
                            .DisableSDKOnLowMemory = true,
                            .SendRevDataToBB = true,
                            .EnableNativeAdsRevenuePostBack = false,
                            .preLoadOpenAd = true,
                            .ShowInterestitialOnResume = true,
                            .multipleOpenAdsCounter = 3,
                            .AreExpandableBanner = true};
    EXPECT_EQ(reader.globalSettings, local);

    reader.applyRemoteGlobalSettings();
    AdsGlobalSettings remote = local;
    // The two steps read this setting from different records: true from BannerAds at first, then
    // false from Configs.
    remote.AreExpandableBanner = false;  // from "Configs" this time
    remote.ShowInterInsteadOfRV = true;
    remote.EnableNoInternetCheck = true;
    remote.EnableQualityAdjuster = true;
    remote.KeepCheckingQuality = true;
    remote.ChangeResolution = true;
    remote.EnableCrashlytics = false;
    remote.SDKEnableQualityControl = true;
    EXPECT_EQ(reader.globalSettings, remote);
}

TEST_F(PlaceholderReaderTest, GlobalSettingsDefaultWhereConfigsIsSilent) {
    // Two characters are enough here, as the 50 character minimum holds for remote texts only.
    builtIn = "{}";
    reader.getfromFile();
    reader.applyRemoteGlobalSettings();
    const AdsGlobalSettings& s = reader.globalSettings;
    EXPECT_EQ(s.adTimerInter, 30);
    EXPECT_EQ(s.maxWaitToShowOpenAd, 7.0f);
    EXPECT_EQ(s.UserReviewLevelNo, 7);
    EXPECT_EQ(s.ReviewDialogType, 2);
    EXPECT_EQ(s.AdBreakTimer, 90);
    EXPECT_EQ(s.ResetAdTimerOnRV, true);
    EXPECT_EQ(s.byPassCutomRateUsDialog, true);
    EXPECT_EQ(s.EnableNativeAdsRevenuePostBack, true);
    EXPECT_EQ(s.EnableCrashlytics, true);
    EXPECT_EQ(s.multipleOpenAdsCounter, 0);
    EXPECT_EQ(s.ShowInterInsteadOfRV, false);
}

TEST_F(PlaceholderReaderTest, BuiltInTextLeavesRemoteOnlySettingsAlone) {
    builtIn = R"({"Configs":{"Config":{"ShowInterInsteadOfRV":true,"SDK_adTimerInter":40}}})";
    reader.getfromFile();
    reader.applyRemoteGlobalSettings();
    // Both values change in the new text, but reading it moves only the timer, from 40 to 20. The
    // other setting belongs to the remote step, which is not run again, so it keeps its earlier
    // true.
    builtIn = R"({"Configs":{"Config":{"ShowInterInsteadOfRV":false,"SDK_adTimerInter":20}}})";
    reader.getfromFile();
    EXPECT_EQ(reader.globalSettings.adTimerInter, 20);
    EXPECT_EQ(reader.globalSettings.ShowInterInsteadOfRV, true);
}

TEST_F(PlaceholderReaderTest, RemoteSettingsNeedAConfiguration) {
    builtIn.reset();
    // No root has been installed at this point, so the call must do nothing and must not reach for
    // a record.
    reader.applyRemoteGlobalSettings();
    EXPECT_EQ(reader.globalSettings, AdsGlobalSettings{});
}

TEST(PlaceholderReaderInstance, ResetGivesAFreshReader) {
    PlaceholderReader& first = PlaceholderReader::Instance();
    EXPECT_EQ(&first, &PlaceholderReader::Instance());
    first.SetResourceLoader([](const std::string&) { return std::optional<std::string>("{}"); });
    first.getfromFile();
    ASSERT_TRUE(PlaceholderReader::Instance().root);
    // The instance is fetched anew after this, because the reference taken above belongs to the
    // reader that was replaced.
    PlaceholderReader::Reset();
    EXPECT_FALSE(PlaceholderReader::Instance().root);
    // Leaves a fresh shared reader behind for tests that run later in the same process.
    PlaceholderReader::Reset();
}

// ---- The shipped configuration ----

class ShippedConfig : public PlaceholderReaderTest {
  protected:
    void SetUp() override {
        PlaceholderReaderTest::SetUp();
        reader.SetResourceLoader(PlaceholderReader::ContentDirectory(IRONVALE_CONTENT_DIR));
        // The tests need the raw text as well as the reader, to pass it on as a remote text and to
        // look at its keys.
        builtIn = PlaceholderReader::ContentDirectory(IRONVALE_CONTENT_DIR)("AdsConfig");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the text
        // without checking it again.
        ASSERT_TRUE(builtIn) << IRONVALE_CONTENT_DIR "/AdsConfig.json";
    }
};

TEST_F(ShippedConfig, LoadsCleanlyAsBuiltInAndAsRemoteText) {
    reader.getfromFile();
    ASSERT_TRUE(reader.root);
    const Root builtInRoot = *reader.root;
    // The same text must give the same root by both routes, which also shows that it passes the
    // stricter checks made on remote texts.
    reader.setRemoteJson(*builtIn);
    EXPECT_EQ(*reader.root, builtInRoot);
    EXPECT_GE(TextLength(*builtIn), 51u);
    EXPECT_TRUE(log->Texts(engine::LogLevel::Warning).empty());
    EXPECT_TRUE(RenderAdsConfigReport(*builtIn).ok);
}

TEST_F(ShippedConfig, ConfiguresEveryPlaceholderExplicitly) {
    // Explicit keys, not defaults, so that the text says what it means.
    const auto doc = nlohmann::json::parse(*builtIn);
    // Looks at the raw JSON because a parsed record cannot tell a missing key from one set to its
    // default value.
    for (VardenixPlaceholders p : kAllPlaceholders) {
        const std::string name(PlaceholderName(p));
        // Must stop the test here: reading a missing key from a constant JSON object is undefined
        // behaviour.
        ASSERT_TRUE(doc.contains(name)) << name;
        for (const char* entry : {"Inter", "RV"})
            for (const char* key : {"Enabled", "Network"})
                EXPECT_TRUE(doc[name][entry].contains(key)) << name << "." << entry << "." << key;
        EXPECT_TRUE(doc[name]["Inter"].contains("StartFromSession")) << name;
    }
    for (const char* entry : {"SimpleBanner", "MedRect", "DoubleBanners"})
        EXPECT_TRUE(doc["BannerAds"][entry].contains("Network")) << entry;
    EXPECT_TRUE(doc["OpenAds"]["OpenAd"].contains("multipleOpenAdCounter"));
}

TEST_F(ShippedConfig, ServesWhatTheGameAsksFor) {
    reader.getfromFile();
    ASSERT_TRUE(reader.root);
    using P = VardenixPlaceholders;
    // Only the placeholders listed here need the ad type enabled; the others may be off without
    // failing the test.
    for (P p : {P::Menu, P::Selection, P::Selection1, P::LevelComplete})
        EXPECT_TRUE(reader.getPlceHolderObj(p)->Inter.Enabled) << PlaceholderName(p);
    for (P p : {P::Reward, P::SkipLevel})
        EXPECT_TRUE(reader.getPlceHolderObj(p)->RV.Enabled) << PlaceholderName(p);

    const Placeholder* banners = reader.getPlceHolderObj("Mrect");
    EXPECT_TRUE(banners->MedRect.Enabled);
    EXPECT_TRUE(banners->SimpleBanner.Enabled);
    const AdType& rvInter = reader.getPlceHolderObj("RVInters")->RVInter;
    EXPECT_TRUE(rvInter.Enabled);
    // Must be AdMob, since an RVInter entry on MAX does not switch any network on.
    EXPECT_EQ(rvInter.Network, 2);
    const AdType& openAd = reader.getPlceHolderObj("OpenAds")->OpenAd;
    EXPECT_TRUE(openAd.ShowOnLaunch || openAd.ShowOnResume);
    // Zero would mean no extra app-open ads after the launch ad.
    EXPECT_GT(openAd.multipleOpenAdCounter, 0);

    // Both networks for interstitials and rewarded videos, with fail-over to AdMob.
    EXPECT_TRUE(reader.getPlceHolderObj("Configs")->Config.ShowAdmobOnMaxFailOver);
    EXPECT_TRUE(reader.isMaxEnabled);
    EXPECT_TRUE(reader.isAdmobEnabled);
    EXPECT_TRUE(reader.areInterMax);
    EXPECT_TRUE(reader.areInterAdmob);
    EXPECT_TRUE(reader.areRewardedMax);
    EXPECT_TRUE(reader.areRewardedAdmob);
}

}  // namespace
