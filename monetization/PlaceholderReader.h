#pragma once
// Owns the ads configuration in force, answers placeholder lookups and derives which networks are needed.
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "monetization/AdsConfig.h"
#include "monetization/VardenixPlaceholders.h"

class PlaceholderReader {
  public:
    // Loads a built-in text resource by name; no value when there is none or it cannot be read.
    using ResourceLoader = std::function<std::optional<std::string>(const std::string& name)>;

    // The app's reader, created on first use.
    static PlaceholderReader& Instance();
    // Drops the app's reader; the next Instance() is a fresh one.
    static void Reset();

    // Resources as files "<name>.json" in a content folder.
    static ResourceLoader ContentDirectory(std::string directory);

    void SetResourceLoader(ResourceLoader loader) { resourceLoader_ = std::move(loader); }
    // The age check's verdict; a child gets every format on AdMob in the lookups and the network flags,
    // whichever configuration is installed later.
    void SetUserTypeChild(bool child);
    bool UserTypeChild() const { return userTypeChild_; }

    // Reads the built-in text and makes it the configuration in force, then applies its subset of the
    // global settings. A missing or unreadable text changes nothing and reports nothing.
    void getfromFile();
    // Makes a remote text the configuration in force. Fewer than 50 characters: refused with a warning.
    // A text that does not read cleanly is never installed, in whole or in part: warning, and the
    // configuration in force stays. The JSON literal null: warning, and the built-in text is read again.
    void setRemoteJson(std::string_view jsonStrVal);

    // Record of a game placeholder, or none while no configuration is in force. The pointer is into the
    // configuration in force and is valid until the next text is installed.
    Placeholder* getPlceHolderObj(VardenixPlaceholders placeholders);
    // Record of a named record ("BannerAds", "Mrect", "DoubleBanners", "OpenAds", "RVInters", "Configs");
    // none for any other name.
    Placeholder* getPlceHolderObj(std::string_view placeholders);

    // Child user: every format on AdMob.
    void OverRideToAdmob();

    // Writes every setting of the configuration in force into `globalSettings`, as for a remote text
    // (called once the remote configuration has been applied, whichever text is in force).
    void applyRemoteGlobalSettings();

    const std::string jsonFileName = "AdsConfig";
    const std::string SimpleBannerPlaceHolder = "BannerAds";
    const std::string MrectPlaceHolder = "Mrect";
    const std::string DoubleBannerPlaceholder = "DoubleBanners";
    const std::string OpenAdPlaceHolder = "OpenAds";
    const std::string RVInterPlaceholder = "RVInters";
    const std::string ConfigName = "Configs";

    std::optional<Root> root;

    bool isMaxEnabled = false;
    bool isAdmobEnabled = false;
    bool areInterAdmob = false;
    bool areInterMax = false;
    bool areRewardedAdmob = false;
    bool areRewardedMax = false;
    bool areBannerAdmob = false;  // derived, not used
    bool areBannerMax = false;    // derived, not used

    // Settings for other parts of the layer, to be copied into their owners.
    AdsGlobalSettings globalSettings;

  private:
    void Install(Root parsed);
    void DeriveNetworkFlags();
    void AdmobOnly();

    ResourceLoader resourceLoader_;
    bool userTypeChild_ = false;
};

// The flags as derived from a configuration, without a reader (reports, tools).
struct NetworkFlags {
    bool isMaxEnabled = false;
    bool isAdmobEnabled = false;
    bool areInterAdmob = false;
    bool areInterMax = false;
    bool areRewardedAdmob = false;
    bool areRewardedMax = false;
    bool areBannerAdmob = false;
    bool areBannerMax = false;

    bool operator==(const NetworkFlags&) const = default;
};
NetworkFlags DeriveNetworkFlags(const Root& root);
