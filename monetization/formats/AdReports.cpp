/*
 * Forwards ad events and revenue from the banner code and its like to FirebaseManager and
 * Vardenix_SolarEngine, and converts SDK values into the shapes those reports take. Callers go
 * through Current(), which returns the object held in one process-wide slot and builds the default
 * on demand; Set() swaps that object. The free functions at the end hold no state and can be
 * called in any order.
 */
#include "monetization/formats/AdReports.h"

#include "engine/engine.h"
#include "engine/process_statics.h"
#include "monetization/Vardenix_SolarEngine.h"

namespace {
// A function-local static is built on first use, so the slot is ready even when another static
// initialiser, such as kRegistered below, gets to it early.
std::shared_ptr<AdReports>& Slot() {
    static std::shared_ptr<AdReports> slot;
    return slot;
}
// Exists for its initialiser, which hands over a callback that empties the slot. Once that has
// run, the next Current() starts again with a fresh default.
const bool kRegistered = [] {
    engine::ProcessStatics::Register([] { Slot().reset(); });
    return true;
}();
}  // namespace

// The slot owns the object, so the reference holds only until the slot is set or emptied. Fetch it
// again for later reports instead of storing it.
AdReports& AdReports::Current() {
    auto& s = Slot();
    if (!s) s = std::make_shared<AdReports>();
    return *s;
}

void AdReports::Set(std::shared_ptr<AdReports> reports) {
    // A null pointer is simply stored; Current() finds the slot empty and builds the default then.
    Slot() = std::move(reports);
}

void AdReports::logAdmobData(FirebaseManager::AdStatus status, FirebaseManager::AdFormats format,
                             VardenixPlaceholders placeholder, const std::string& subPlaceholder,
                             const std::optional<AdmobPaidValue>& adValue, bool AdFailedToShowIsNull,
                             bool CanShowAdmobAd) {
    FirebaseManager::Instance().logAdmobData(status, format, placeholder, subPlaceholder, adValue,
                                             AdFailedToShowIsNull, CanShowAdmobAd);
}

void AdReports::logMaxAdData(FirebaseManager::AdStatus status, FirebaseManager::AdFormats format,
                             VardenixPlaceholders placeholder, const std::string& subPlaceholder,
                             const std::optional<MaxAdInfo>& adInfo) {
    FirebaseManager::Instance().logMaxAdData(status, format, placeholder, subPlaceholder, adInfo);
}

void AdReports::LogAdShowRequestedData(FirebaseManager::AdFormats format, VardenixPlaceholders placeholder,
                                       const std::string& subPlaceholder, const std::string& platform) {
    FirebaseManager::Instance().LogAdShowRequestedData(format, placeholder, subPlaceholder, platform);
}

void AdReports::trackAdmobRevenue(const AdmobPaidValue& adValue, FirebaseManager::AdFormats format) {
    // Without a Solar Engine instance the revenue is dropped silently; nothing is queued for
    // later.
    if (Vardenix_SolarEngine* se = Vardenix_SolarEngine::Instance()) se->trackAdmobRevenue(adValue, format);
}
void AdReports::trackMaxRevenue(const MaxAdInfo& adInfo, FirebaseManager::AdFormats format) {
    if (Vardenix_SolarEngine* se = Vardenix_SolarEngine::Instance()) se->trackMaxRevenue(adInfo, format);
}

bool AdReports::logMaxAdImpression(const MaxAdInfo& adInfo) {
    auto& fb = FirebaseManager::Instance();
    if (!fb._FirebaseOkToUse) return false;
    // ToAdInfo carries no currency, so the event names it here; revenue goes out unscaled.
    fb.SendEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                   {"ad_source", adInfo.networkName},
                                   {"ad_unit_name", adInfo.adUnitIdentifier},
                                   {"ad_format", adInfo.adFormat},
                                   {"value", adInfo.revenue},
                                   {"currency", std::string("USD")}});
    return true;
}

AdmobPaidValue ToPaidValue(const services::admob::AdValue& value) {
    // The amount is not scaled here. The fields are filled by position, so their order must follow
    // AdmobPaidValue.
    return AdmobPaidValue{value.value, value.currencyCode, static_cast<int>(value.precision)};
}

MaxAdInfo ToAdInfo(const services::max::AdInfo& info) {
    return MaxAdInfo{info.adUnitIdentifier, info.adFormat,         info.networkName,
                     info.placement,        info.revenuePrecision, info.revenue};
}

std::string CleanAdError(const std::optional<std::string>& message) {
    constexpr const char* kBlank = " \t\r\n\f\v";
    // A missing message becomes an empty string and so takes the same "N.A" path as one made only
    // of blanks.
    const std::string& s = message ? *message : std::string();
    const auto first = s.find_first_not_of(kBlank);
    if (first == std::string::npos) return "N.A";
    const auto last = s.find_last_not_of(kBlank);
    std::string out;
    size_t chars = 0;
    for (size_t i = first; i <= last; ++i) {
        const char c = s[i];
        // Dropping the carriage return makes a Windows line break one space: "No\r\nfill" becomes
        // "No fill".
        if (c == '\r') continue;
        // Count characters, not bytes, so that the cut never splits one.
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        // The loop stops at the first byte of character 101, when character 100 is already copied
        // whole. A hundred two-byte letters therefore give 200 bytes.
        if (!continuation && ++chars > 100) break;
        out.push_back(c == '\n' || c == '\t' ? ' ' : c);
    }
    return out;
}
