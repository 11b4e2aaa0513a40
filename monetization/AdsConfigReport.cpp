/*
 * Parses a configuration text and renders its meaning as sections of plain text: a length verdict,
 * what each placement shows, the derived network flags, and the global settings. A parse that
 * throws or yields nothing ends the work early, with ok false and the cause in both the text and
 * the reason. Otherwise one string stream is passed through the small formatters in order and
 * becomes the report. The settings are applied to two separate objects, once by the local rules
 * and once by the remote ones, so the two outcomes can be compared.
 */
#include "monetization/AdsConfigReport.h"

#include <optional>
#include <sstream>

#include "monetization/AdsConfig.h"
#include "monetization/PlaceholderReader.h"

namespace {

const char* OnOff(bool on) {
    return on ? "enabled" : "disabled";
}

// Show paths serve anything but AdMob from MAX.
std::string ShowNetwork(int32_t network) {
    // The raw number is printed in every case, so a value that matches neither constant stays
    // visible next to how it will be read.
    std::string s = "network " + std::to_string(network);
    if (network == kNetworkAdmob) return s + " (AdMob)";
    if (network == kNetworkMax) return s + " (MAX)";
    return s + " (read as MAX)";
}

// The app-open manager serves anything but MAX from AdMob.
std::string OpenAdNetwork(int32_t network) {
    // The fallback is the opposite of ShowNetwork's: the same unknown number reads as AdMob here
    // and as MAX there.
    std::string s = "network " + std::to_string(network);
    if (network == kNetworkMax) return s + " (MAX)";
    if (network == kNetworkAdmob) return s + " (AdMob)";
    return s + " (read as AdMob)";
}

// Only AdMob is told apart here, so MAX and unknown numbers share the second label.
std::string RVInterNetwork(int32_t network) {
    std::string s = "network " + std::to_string(network);
    if (network == kNetworkAdmob) return s + " (AdMob)";
    return s + " (not AdMob: served as a rewarded video)";
}

// An empty optional prints "not set", which keeps an absent setting distinct from one that is
// false or 0. The bool branch is needed because a stream writes a bool as 1 or 0 by default.
template <typename T>
void Setting(std::ostringstream& out, const char* name, const std::optional<T>& value) {
    out << name << ": ";
    if (!value)
        out << "not set";
    else if constexpr (std::is_same_v<T, bool>)
        out << (*value ? "true" : "false");
    else
        out << *value;
    out << '\n';
}

// Both settings sections go through this one list, so they match line for line. A field added to
// AdsGlobalSettings stays out of the report until it gets a line here.
void Settings(std::ostringstream& out, const AdsGlobalSettings& s) {
    Setting(out, "adTimerInter", s.adTimerInter);
    Setting(out, "maxWaitToShowOpenAd", s.maxWaitToShowOpenAd);
    Setting(out, "UserReviewLevelNo", s.UserReviewLevelNo);
    Setting(out, "ReviewDialogType", s.ReviewDialogType);
    Setting(out, "EnableInAppReview", s.EnableInAppReview);
    Setting(out, "isTestModeEnabled", s.isTestModeEnabled);
    Setting(out, "ShowAdmobOnMaxFailOver", s.ShowAdmobOnMaxFailOver);
    Setting(out, "ResetAdTimerOnRV", s.ResetAdTimerOnRV);
    Setting(out, "EnableAdBreak", s.EnableAdBreak);
    Setting(out, "AdBreakTimer", s.AdBreakTimer);
    Setting(out, "byPassCutomRateUsDialog", s.byPassCutomRateUsDialog);
    Setting(out, "EnableNativeAds", s.EnableNativeAds);
    Setting(out, "DisableSDKOnLowMemory", s.DisableSDKOnLowMemory);
    Setting(out, "SendRevDataToBB", s.SendRevDataToBB);
    Setting(out, "EnableNativeAdsRevenuePostBack", s.EnableNativeAdsRevenuePostBack);
    Setting(out, "preLoadOpenAd", s.preLoadOpenAd);
    Setting(out, "ShowInterestitialOnResume", s.ShowInterestitialOnResume);
    Setting(out, "multipleOpenAdsCounter", s.multipleOpenAdsCounter);
    Setting(out, "AreExpandableBanner", s.AreExpandableBanner);
    Setting(out, "ShowInterInsteadOfRV", s.ShowInterInsteadOfRV);
    Setting(out, "EnableNoInternetCheck", s.EnableNoInternetCheck);
    Setting(out, "EnableQualityAdjuster", s.EnableQualityAdjuster);
    Setting(out, "KeepCheckingQuality", s.KeepCheckingQuality);
    Setting(out, "ChangeResolution", s.ChangeResolution);
    Setting(out, "EnableCrashlytics", s.EnableCrashlytics);
    Setting(out, "SDKEnableQualityControl", s.SDKEnableQualityControl);
}

void Flag(std::ostringstream& out, const char* name, bool value) {
    out << name << ": " << (value ? "true" : "false") << '\n';
}

}  // namespace

AdsConfigReport RenderAdsConfigReport(std::string_view configText) {
    constexpr const char* kUnreadable = "Unable to Read Remote Json for Placeholders. Trying Local Now.";
    std::optional<Root> parsed;
    try {
        parsed = ParseRoot(configText);
    } catch (const AdsConfigError& e) {
        return {std::string(kUnreadable) + "\n" + e.what() + "\n", false, e.what()};
    }
    // ParseRoot has a second way to fail: it can return an empty optional without throwing.
    if (!parsed)
        return {std::string(kUnreadable) + "\nthe text holds no configuration\n", false,
                "the text holds no configuration"};
    const Root& root = *parsed;

    std::ostringstream out;
    size_t length = TextLength(configText);
    out << "length: " << length << " characters\n";
    // The verdict turns on exact bounds: 49 is refused, 50 alone falls in the middle branch, and
    // 51 is accepted. It does not stop the report, so a short text that parses still gets every
    // later section.
    if (length < 50)
        out << "as a remote text: refused: Failed to Read Placeholder Json from Remote\n";
    else if (length < 51)
        out << "as a remote text: ignored by the remote configuration, which needs more than 50 characters\n";
    else
        out << "as a remote text: accepted\n";

    out << "\nplaceholders:\n";
    for (VardenixPlaceholders value : kAllPlaceholders) {
        std::string_view name = PlaceholderName(value);
        // The result is dereferenced unchecked, so every value in kAllPlaceholders needs a name
        // that FindRecord can resolve in the root.
        const Placeholder& p = *FindRecord(root, name);
        out << name << " Inter: " << OnOff(p.Inter.Enabled) << ", " << ShowNetwork(p.Inter.Network)
            << ", from session " << p.Inter.StartFromSession << '\n';
        // No starting session is printed for RV entries, in contrast to the Inter line above.
        out << name << " RV: " << OnOff(p.RV.Enabled) << ", " << ShowNetwork(p.RV.Network)
            << ", any session\n";
    }
    const Placeholder& banners = root.BannerAds;
    // The pairs hold pointers into root, so the entries are not copied; parsed must outlive the
    // loop.
    for (auto [label, entry] :
         {std::pair{"SimpleBanner", &banners.SimpleBanner}, std::pair{"MedRect", &banners.MedRect},
          std::pair{"DoubleBanners", &banners.DoubleBanners}})
        out << "BannerAds " << label << ": " << OnOff(entry->Enabled) << ", " << ShowNetwork(entry->Network)
            << ", from session " << entry->StartFromSession << '\n';
    const AdType& openAd = root.OpenAds.OpenAd;
    // Launch and resume each have their own switch and starting session, but share one network.
    out << "OpenAds OpenAd: on launch " << OnOff(openAd.ShowOnLaunch) << " from session "
        << openAd.LaunchOpenAdSessionNumber << ", on resume " << OnOff(openAd.ShowOnResume)
        << " from session " << openAd.ResumeOpenAdSessionNumber << ", " << OpenAdNetwork(openAd.Network)
        << '\n';
    const AdType& rvInter = root.RVInters.RVInter;
    out << "RVInters RVInter: " << OnOff(rvInter.Enabled) << ", " << RVInterNetwork(rvInter.Network)
        << ", any session\n";

    out << "\nnetwork flags:\n";
    NetworkFlags f = DeriveNetworkFlags(root);
    Flag(out, "isMaxEnabled", f.isMaxEnabled);
    Flag(out, "isAdmobEnabled", f.isAdmobEnabled);
    Flag(out, "areInterAdmob", f.areInterAdmob);
    Flag(out, "areInterMax", f.areInterMax);
    Flag(out, "areRewardedAdmob", f.areRewardedAdmob);
    Flag(out, "areRewardedMax", f.areRewardedMax);
    Flag(out, "areBannerAdmob", f.areBannerAdmob);
    Flag(out, "areBannerMax", f.areBannerMax);

    // Separate objects keep a value set by one pass from showing up in the other's section.
    AdsGlobalSettings local, remote;
    ApplyLocalGlobalSettings(root, local);
    ApplyRemoteGlobalSettings(root, remote);
    out << "\nglobal settings as the built-in text:\n";
    Settings(out, local);
    out << "\nglobal settings as a remote text:\n";
    Settings(out, remote);
    return {out.str(), true, {}};
}
