/*
 * Turns a JSON configuration text into a Root and copies its global switches into
 * AdsGlobalSettings. Three key tables drive the reading: ParseRoot walks the records,
 * ReadPlaceholder the entries of a record and ReadAdType the fields of an entry. Each reader
 * starts from a default object and overwrites just the keys it finds, passing a growing key path
 * down for error messages. The Apply functions then work on the finished Root, so they cannot tell
 * a default from a value that the text gave.
 */
#include "monetization/AdsConfig.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

using nlohmann::json;

// ReadAdType reads just the fields listed here, so a new AdType member needs a row as well as a
// larger count here and in the header. A count larger than the number of rows would leave entries
// with an empty key and a null member pointer.
const std::array<AdTypeField, 39> kAdTypeFields{{
    {"Enabled", &AdType::Enabled},
    {"ShowOpenAdOnClose", &AdType::ShowOpenAdOnClose},
    {"ShowOpenAdsAfterClick", &AdType::ShowOpenAdsAfterClick},
    {"Network", &AdType::Network},
    {"Adaptive", &AdType::Adaptive},
    {"ExpandableBanner", &AdType::ExpandableBanner},
    {"StartFromSession", &AdType::StartFromSession},
    {"ShowOnLaunch", &AdType::ShowOnLaunch},
    {"ShowOnResume", &AdType::ShowOnResume},
    {"PreLoadOpenAd", &AdType::PreLoadOpenAd},
    {"ShowInterestitialOnResume", &AdType::ShowInterestitialOnResume},
    {"LaunchOpenAdSessionNumber", &AdType::LaunchOpenAdSessionNumber},
    {"multipleOpenAdCounter", &AdType::multipleOpenAdCounter},
    {"ResumeOpenAdSessionNumber", &AdType::ResumeOpenAdSessionNumber},
    {"SDKDoubleBannerAds", &AdType::SDKDoubleBannerAds},
    {"SDKEnableQualityControl", &AdType::SDKEnableQualityControl},
    {"SDK_adTimerInter", &AdType::SDK_adTimerInter},
    {"SDKmaxWaitToShowOpenAd", &AdType::SDKmaxWaitToShowOpenAd},
    {"UserReviewLevelNo", &AdType::UserReviewLevelNo},
    {"SDKTestMode", &AdType::SDKTestMode},
    {"ShowAdmobOnMaxFailOver", &AdType::ShowAdmobOnMaxFailOver},
    {"EnableCrashlytics", &AdType::EnableCrashlytics},
    {"ShowInterInsteadOfRV", &AdType::ShowInterInsteadOfRV},
    {"ResetAdTimerOnRV", &AdType::ResetAdTimerOnRV},
    {"SDKEnableNoInternetCheck", &AdType::SDKEnableNoInternetCheck},
    {"SDKEnableInAppReview", &AdType::SDKEnableInAppReview},
    {"ReviewDialogType", &AdType::ReviewDialogType},
    {"EnableNativeAds", &AdType::EnableNativeAds},
    {"DisableSDKOnLowMemory", &AdType::DisableSDKOnLowMemory},
    {"SendRevDataToBB", &AdType::SendRevDataToBB},
    {"EnableNativeAdsRevenuePostBack", &AdType::EnableNativeAdsRevenuePostBack},
    {"EnableQualityAdjuster", &AdType::EnableQualityAdjuster},
    {"KeepCheckingQuality", &AdType::KeepCheckingQuality},
    {"ChangeResolution", &AdType::ChangeResolution},
    {"SDKEnableAdBreak", &AdType::SDKEnableAdBreak},
    {"SDKAdBreakTimer", &AdType::SDKAdBreakTimer},
    {"byPassCutomRateUsDialog", &AdType::byPassCutomRateUsDialog},
    {"SDKAdsCounterForTracking", &AdType::SDKAdsCounterForTracking},
    {"LogAFExtraEvents", &AdType::LogAFExtraEvents},
}};

// Name is missing here because it is text, not an AdType; ReadPlaceholder reads it separately.
const std::array<PlaceholderEntry, 8> kPlaceholderEntries{{
    {"Inter", &Placeholder::Inter},
    {"RV", &Placeholder::RV},
    {"SimpleBanner", &Placeholder::SimpleBanner},
    {"MedRect", &Placeholder::MedRect},
    {"DoubleBanners", &Placeholder::DoubleBanners},
    {"OpenAd", &Placeholder::OpenAd},
    {"RVInter", &Placeholder::RVInter},
    {"Config", &Placeholder::Config},
}};

// Serves both ParseRoot and FindRecord, so a record added here can be read and looked up by the
// same key.
const std::array<RootRecord, 17> kRootRecords{{
    {"Default", &Root::Default},
    {"Menu", &Root::Menu},
    {"Selection", &Root::Selection},
    {"Selection1", &Root::Selection1},
    {"LevelComplete", &Root::LevelComplete},
    {"LevelFailed", &Root::LevelFailed},
    {"GamePlay", &Root::GamePlay},
    {"GamePlay1", &Root::GamePlay1},
    {"AdBreak", &Root::AdBreak},
    {"Revive", &Root::Revive},
    {"Reward", &Root::Reward},
    {"SkipLevel", &Root::SkipLevel},
    {"Shop", &Root::Shop},
    {"BannerAds", &Root::BannerAds},
    {"OpenAds", &Root::OpenAds},
    {"RVInters", &Root::RVInters},
    {"Configs", &Root::Configs},
}};

namespace {
// R is Root or const Root, and the return type follows it: a const root gives a const Placeholder
// pointer. That lets both FindRecord overloads share one search. The result points into the root
// passed in and is valid no longer than that root.
template <typename R>
auto FindIn(R& root, std::string_view key) -> decltype(&root.Default) {
    for (const auto& record : kRootRecords)
        if (record.key == key) return &(root.*record.member);
    return nullptr;
}
}  // namespace

Placeholder* FindRecord(Root& root, std::string_view key) {
    return FindIn(root, key);
}
const Placeholder* FindRecord(const Root& root, std::string_view key) {
    return FindIn(root, key);
}

namespace {

// Marked as never returning, which lets ReadInt end with a call to it instead of a return value.
[[noreturn]] void Fail(const std::string& path, const char* what) {
    throw AdsConfigError(path + ": " + what);
}

// Null means that the key is absent. A key holding JSON null gives a pointer to that null value,
// which the readers then refuse as the wrong type, so the two cases stay apart.
const json* Find(const json& object, std::string_view key) {
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

bool ReadBool(const json& value, const std::string& path) {
    if (!value.is_boolean()) Fail(path, "expected true or false");
    return value.get<bool>();
}

int32_t ReadInt(const json& value, const std::string& path) {
    // Only JSON integers: a bool or a fraction is a fault in the text, not something to round.
    if (value.is_number_unsigned()) {
        // The parser stores non-negative integers as unsigned, so ordinary values such as 30 come
        // through here. The limit is compared in 64 bits before narrowing: 2147483647 passes and
        // 2147483648 is refused instead of wrapping to a negative number.
        auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            Fail(path, "integer out of range");
        return static_cast<int32_t>(v);
    }
    if (value.is_number_integer()) {
        // Parsed negative integers arrive here; -2147483648 is the lowest accepted.
        auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            Fail(path, "integer out of range");
        return static_cast<int32_t>(v);
    }
    Fail(path, "expected an integer");
}

AdType ReadAdType(const json& object, const std::string& path) {
    if (!object.is_object()) Fail(path, "expected an object");
    // Members whose key is absent keep these defaults, for example 30 for SDK_adTimerInter.
    AdType out;
    for (const auto& field : kAdTypeFields) {
        const json* value = Find(object, field.key);
        if (!value) continue;
        // Names the exact spot in an error, such as "Menu.Inter.Enabled".
        std::string fieldPath = path + "." + std::string(field.key);
        // The variant holds a pointer to either a bool or an int32_t member. The lambda is
        // compiled for both, and the member's type picks the reader, so the table needs no
        // separate type column.
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(out.*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    out.*member = ReadBool(*value, fieldPath);
                else
                    out.*member = ReadInt(*value, fieldPath);
            },
            field.member);
    }
    return out;
}

// Reads one record. An entry that is present but faulty throws out of the whole parse, so a partly
// filled record does not reach the caller.
Placeholder ReadPlaceholder(const json& object, const std::string& path) {
    if (!object.is_object()) Fail(path, "expected an object");
    Placeholder out;
    if (const json* name = Find(object, "Name")) {
        if (!name->is_string()) Fail(path + ".Name", "expected a text");
        out.Name = name->get<std::string>();
    }
    for (const auto& entry : kPlaceholderEntries)
        if (const json* value = Find(object, entry.key))
            out.*entry.member = ReadAdType(*value, path + "." + std::string(entry.key));
    return out;
}

}  // namespace

std::optional<Root> ParseRoot(std::string_view text) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        // Rethrown as AdsConfigError, so callers handle syntax faults and wrong types through one
        // exception type.
        throw AdsConfigError(std::string("not JSON: ") + e.what());
    }
    // Tested before the object check, which would otherwise report a null text as an error.
    if (doc.is_null()) return std::nullopt;
    if (!doc.is_object()) Fail("top level", "expected an object");
    Root root;
    // Looks up known names in the document instead of walking its keys, which is why unknown
    // records are passed over without an error.
    for (const auto& record : kRootRecords)
        if (const json* value = Find(doc, record.key))
            root.*record.member = ReadPlaceholder(*value, std::string(record.key));
    return root;
}

// Counts the bytes that do not have the form 10xxxxxx, since UTF-8 uses that form for the later
// bytes of a character. The two bytes C3 A9 count as one: C3 masks to C0 and is counted, A9 masks
// to 80 and is skipped. The text is not checked for valid UTF-8.
size_t TextLength(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

namespace {
// Copies the settings that built-in and remote texts have in common. Each assignment fills its
// optional even when the text left the key out: without SDK_adTimerInter, adTimerInter becomes 30
// and no longer counts as unset.
void ApplyShared(const Root& root, AdsGlobalSettings& s) {
    const AdType& cfg = root.Configs.Config;
    const AdType& openAd = root.OpenAds.OpenAd;
    s.adTimerInter = cfg.SDK_adTimerInter;
    s.maxWaitToShowOpenAd = static_cast<float>(cfg.SDKmaxWaitToShowOpenAd);
    s.UserReviewLevelNo = cfg.UserReviewLevelNo;
    s.ReviewDialogType = cfg.ReviewDialogType;
    s.EnableInAppReview = cfg.SDKEnableInAppReview;
    s.isTestModeEnabled = cfg.SDKTestMode;
    s.ShowAdmobOnMaxFailOver = cfg.ShowAdmobOnMaxFailOver;
    s.ResetAdTimerOnRV = cfg.ResetAdTimerOnRV;
    s.EnableAdBreak = cfg.SDKEnableAdBreak;
    s.AdBreakTimer = cfg.SDKAdBreakTimer;
    s.byPassCutomRateUsDialog = cfg.byPassCutomRateUsDialog;
    s.EnableNativeAds = cfg.EnableNativeAds;
    s.DisableSDKOnLowMemory = cfg.DisableSDKOnLowMemory;
    s.SendRevDataToBB = cfg.SendRevDataToBB;
    s.EnableNativeAdsRevenuePostBack = cfg.EnableNativeAdsRevenuePostBack;
    // From here on the values come from the OpenAd entry of OpenAds, not from Configs.
    s.preLoadOpenAd = openAd.PreLoadOpenAd;
    s.ShowInterestitialOnResume = openAd.ShowInterestitialOnResume;
    s.multipleOpenAdsCounter = openAd.multipleOpenAdCounter;
}
}  // namespace

// The remote-only settings are not touched, so they stay empty in a fresh object and keep their
// values in one that a remote text has already filled.
void ApplyLocalGlobalSettings(const Root& root, AdsGlobalSettings& settings) {
    ApplyShared(root, settings);
    settings.AreExpandableBanner = root.BannerAds.SimpleBanner.ExpandableBanner;
}

void ApplyRemoteGlobalSettings(const Root& root, AdsGlobalSettings& settings) {
    ApplyShared(root, settings);
    const AdType& cfg = root.Configs.Config;
    // Replaces whatever a built-in text set from BannerAds. A remote text with ExpandableBanner
    // true under BannerAds alone gives false here.
    settings.AreExpandableBanner = root.Configs.SimpleBanner.ExpandableBanner;
    // These remaining switches are written by this function alone; a later remote text overwrites
    // them all, using defaults for keys it lacks.
    settings.ShowInterInsteadOfRV = cfg.ShowInterInsteadOfRV;
    settings.EnableNoInternetCheck = cfg.SDKEnableNoInternetCheck;
    settings.EnableQualityAdjuster = cfg.EnableQualityAdjuster;
    settings.KeepCheckingQuality = cfg.KeepCheckingQuality;
    settings.ChangeResolution = cfg.ChangeResolution;
    settings.EnableCrashlytics = cfg.EnableCrashlytics;
    settings.SDKEnableQualityControl = cfg.SDKEnableQualityControl;
}
