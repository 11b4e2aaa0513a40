/*
 * Holds the placeholder configuration in force and answers which ad record and which networks to
 * use. Text comes from the local file or from remote, is parsed aside, and replaces the
 * configuration only as a whole through Install, which also derives the network flags. Lookups
 * return pointers into that configuration and are empty until one is installed. For a child user,
 * both the flags and the records looked up are turned to AdMob.
 */
#include "monetization/PlaceholderReader.h"

#include <fstream>
#include <sstream>

#include "monetization/VardenixLog.h"

namespace {

constexpr std::string_view kPlace = "PlaceholderReader";

// Created on first use, so it does not depend on the order of static initialisation across files.
std::unique_ptr<PlaceholderReader>& Slot() {
    static std::unique_ptr<PlaceholderReader> reader;
    return reader;
}

bool AnyOn(const Placeholder& p, std::initializer_list<AdType Placeholder::*> entries, int32_t network) {
    for (auto entry : entries)
        if ((p.*entry).Network == network) return true;
    return false;
}

}  // namespace

PlaceholderReader& PlaceholderReader::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<PlaceholderReader>();
    return *slot;
}

// The next Instance call builds a fresh reader without configuration or loader; references
// obtained earlier are no longer valid.
void PlaceholderReader::Reset() {
    Slot().reset();
}

// Gives nothing if the file cannot be opened or read, but an empty file gives an empty text, which
// is left to the parser. Binary mode keeps the bytes as they are stored.
PlaceholderReader::ResourceLoader PlaceholderReader::ContentDirectory(std::string directory) {
    return [directory = std::move(directory)](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(directory + "/" + name + ".json", std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return text.str();
    };
}

// Quiet on failure: nothing is in force yet to warn about, and check-config shows a faulty text.
void PlaceholderReader::getfromFile() {
    if (!resourceLoader_) return;
    std::optional<std::string> text;
    std::optional<Root> parsed;
    try {
        text = resourceLoader_(jsonFileName);
        if (!text) return;
        parsed = ParseRoot(*text);
    } catch (const std::exception&) {
        return;
    }
    if (!parsed) return;
    Install(std::move(*parsed));
    // The local path applies its global settings at once. The remote path does not:
    // applyRemoteGlobalSettings is a separate call.
    ApplyLocalGlobalSettings(*root, globalSettings);
}

void PlaceholderReader::setRemoteJson(std::string_view jsonStrVal) {
    // A text this short is refused before parsing, and the configuration in force stays.
    if (TextLength(jsonStrVal) < 50) {
        VardenixLog::logWarning(kPlace, "Failed to Read Placeholder Json from Remote");
        return;
    }
    std::optional<Root> parsed;
    try {
        parsed = ParseRoot(jsonStrVal);
    } catch (const std::exception& e) {
        // Parsed aside so that a faulty text never replaces, even partly, the configuration in force.
        VardenixLog::logWarning(kPlace, "Unable to Read Remote Json for Placeholders. Trying Local Now.");
        VardenixLog::LogException(&e);
        return;
    }
    // Unlike a parse that throws, one that yields nothing rereads the local file, which replaces
    // the configuration in force if it parses.
    if (!parsed) {
        VardenixLog::logWarning(kPlace, "Unable to Read Remote Json for Placeholders. Trying Local Now.");
        getfromFile();
        return;
    }
    Install(std::move(*parsed));
    VardenixLog::log(kPlace, "Placeholder Json Read from Remote Successfully");
}

// May be called before a configuration exists: the choice is remembered, and Install takes it into
// account when it derives the flags.
void PlaceholderReader::SetUserTypeChild(bool child) {
    userTypeChild_ = child;
    if (root) DeriveNetworkFlags();
}

void PlaceholderReader::Install(Root parsed) {
    root = std::move(parsed);
    DeriveNetworkFlags();
}

// Null only while nothing is installed; a placeholder without a name or a record gets the Default
// record. The pointer leads into the stored configuration, so the network change for a child, like
// any write by the caller, is seen by later lookups.
Placeholder* PlaceholderReader::getPlceHolderObj(VardenixPlaceholders placeholders) {
    if (!root) return nullptr;
    std::string_view name = PlaceholderName(placeholders);
    Placeholder* p = name.empty() ? nullptr : FindRecord(*root, name);
    if (!p) return &root->Default;
    if (userTypeChild_) {
        p->Inter.Network = kNetworkAdmob;
        p->RV.Network = kNetworkAdmob;
    }
    return p;
}

// Matches group names rather than single placeholders: the three banner names share one record. An
// unknown name gives null here, not the Default record, so callers have to test the result.
Placeholder* PlaceholderReader::getPlceHolderObj(std::string_view placeholders) {
    if (!root) return nullptr;
    if (placeholders == SimpleBannerPlaceHolder || placeholders == MrectPlaceHolder ||
        placeholders == DoubleBannerPlaceholder) {
        Placeholder& p = root->BannerAds;
        if (userTypeChild_) {
            p.SimpleBanner.Network = kNetworkAdmob;
            p.MedRect.Network = kNetworkAdmob;
            p.DoubleBanners.Network = kNetworkAdmob;
        }
        return &p;
    }
    if (placeholders == OpenAdPlaceHolder) {
        if (userTypeChild_) root->OpenAds.OpenAd.Network = kNetworkAdmob;
        return &root->OpenAds;
    }
    if (placeholders == RVInterPlaceholder) {
        if (userTypeChild_) root->RVInters.RVInter.Network = kNetworkAdmob;
        return &root->RVInters;
    }
    if (placeholders == ConfigName) return &root->Configs;
    return nullptr;
}

// Changes the flags only and is not remembered: the next derivation replaces them unless the user
// type is set to child.
void PlaceholderReader::OverRideToAdmob() {
    AdmobOnly();
    VardenixLog::logWarning(kPlace, "OverRideToAdmob as User is Child.");
}

// Turns on every AdMob flag, even for formats that no record places on AdMob.
void PlaceholderReader::AdmobOnly() {
    isMaxEnabled = false;
    isAdmobEnabled = true;
    areRewardedAdmob = true;
    areRewardedMax = false;
    areInterAdmob = true;
    areInterMax = false;
    areBannerAdmob = true;
    areBannerMax = false;
}

void PlaceholderReader::applyRemoteGlobalSettings() {
    if (root) ApplyRemoteGlobalSettings(*root, globalSettings);
}

// Needs an installed configuration, which both callers ensure. The leading :: selects the free
// function, since the bare name would find this method. The child override comes last, or the
// derived values would undo it.
void PlaceholderReader::DeriveNetworkFlags() {
    NetworkFlags f = ::DeriveNetworkFlags(*root);
    isMaxEnabled = f.isMaxEnabled;
    isAdmobEnabled = f.isAdmobEnabled;
    areInterAdmob = f.areInterAdmob;
    areInterMax = f.areInterMax;
    areRewardedAdmob = f.areRewardedAdmob;
    areRewardedMax = f.areRewardedMax;
    areBannerAdmob = f.areBannerAdmob;
    areBannerMax = f.areBannerMax;
    if (userTypeChild_) AdmobOnly();
}

// Records only ever turn flags on, so the result is the union over all of them, and one record on
// MAX is enough for isMaxEnabled. The fail-over switch is read from the Configs record but applies
// to each record.
NetworkFlags DeriveNetworkFlags(const Root& root) {
    NetworkFlags f;
    const AdType& cfg = root.Configs.Config;
    for (const auto& record : kRootRecords) {
        const Placeholder& p = root.*record.member;
        if (AnyOn(p,
                  {&Placeholder::OpenAd, &Placeholder::Inter, &Placeholder::RV, &Placeholder::SimpleBanner,
                   &Placeholder::MedRect, &Placeholder::DoubleBanners},
                  kNetworkMax))
            f.isMaxEnabled = true;
        // The rewarded-interstitial entry exists on AdMob only, so it counts for AdMob alone.
        if (AnyOn(p,
                  {&Placeholder::OpenAd, &Placeholder::RVInter, &Placeholder::Inter, &Placeholder::RV,
                   &Placeholder::SimpleBanner, &Placeholder::MedRect, &Placeholder::DoubleBanners},
                  kNetworkAdmob))
            f.isAdmobEnabled = true;

        // Interstitials are loaded whatever `Enabled` says; rewarded videos only when enabled.
        if (p.Inter.Network == kNetworkAdmob) {
            f.areInterAdmob = true;
        } else if (p.Inter.Network == kNetworkMax) {
            f.areInterMax = true;
            // With fail-over on, a single MAX interstitial sets areInterMax, areInterAdmob and
            // isAdmobEnabled, so that AdMob is ready to step in.
            if (cfg.ShowAdmobOnMaxFailOver) f.isAdmobEnabled = f.areInterAdmob = true;
        }
        // The general flags above ignore Enabled, so a disabled rewarded video on MAX still sets
        // isMaxEnabled but leaves areRewardedMax alone.
        if (p.RV.Enabled) {
            if (p.RV.Network == kNetworkAdmob) {
                f.areRewardedAdmob = true;
            } else if (p.RV.Network == kNetworkMax) {
                f.areRewardedMax = true;
                if (cfg.ShowAdmobOnMaxFailOver) f.isAdmobEnabled = f.areRewardedAdmob = true;
            }
        }

        // Within one record MAX takes precedence: a simple banner on MAX beside a medium rectangle
        // on AdMob sets areBannerMax only. Another record can still set areBannerAdmob. Fail-over
        // plays no part for banners.
        auto banners = {&Placeholder::SimpleBanner, &Placeholder::MedRect, &Placeholder::DoubleBanners};
        if (AnyOn(p, banners, kNetworkMax))
            f.areBannerMax = true;
        else if (AnyOn(p, banners, kNetworkAdmob))
            f.areBannerAdmob = true;
    }
    return f;
}
