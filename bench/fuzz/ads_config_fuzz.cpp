// libFuzzer target for the ads configuration reader: any text either installs exactly what it says or
// leaves the configuration in force, and nothing but the reader's own error ever escapes the parser.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "monetization/AdsConfig.h"
#include "monetization/AdsConfigReport.h"
#include "monetization/PlaceholderReader.h"

namespace {
// The loader below returns this text whatever name it is asked for. It must parse, or the first
// check on `root` would stop every run.
constexpr const char* kBuiltIn = R"({"Menu":{"Inter":{"Network":1,"Enabled":true}},"Configs":{"Config":{}}})";

// A trap works in builds where assert is compiled out, and libFuzzer reports it as a crash with
// the input that caused it.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Parsing ends in one of three ways: a value, an empty optional for a null text, or
    // AdsConfigError. Another exception is not caught and ends the run.
    std::optional<Root> parsed;
    bool unreadable = false;
    try {
        parsed = ParseRoot(text);
    } catch (const AdsConfigError&) {
        unreadable = true;
    }

    PlaceholderReader reader;
    reader.SetResourceLoader([](const std::string&) { return std::optional<std::string>(kBuiltIn); });
    reader.getfromFile();
    Check(reader.root.has_value());
    // A copy, since the remote text may replace `root`.
    const Root before = *reader.root;

    reader.setRemoteJson(text);
    Check(reader.root.has_value());
    // Texts shorter than 50 must leave the configuration alone even when they parse.
    if (TextLength(text) < 50 || unreadable || !parsed) {
        Check(*reader.root == before);  // a null text re-reads the same built-in text
    } else {
        Check(*reader.root == *parsed);
        // Derived afresh from the parsed text, to show that the reader's flags moved together with
        // its root.
        const NetworkFlags f = DeriveNetworkFlags(*parsed);
        Check(reader.isMaxEnabled == f.isMaxEnabled && reader.isAdmobEnabled == f.isAdmobEnabled &&
              reader.areInterAdmob == f.areInterAdmob && reader.areInterMax == f.areInterMax &&
              reader.areRewardedAdmob == f.areRewardedAdmob && reader.areRewardedMax == f.areRewardedMax &&
              reader.areBannerAdmob == f.areBannerAdmob && reader.areBannerMax == f.areBannerMax);
    }

    // The input's length doubles as a choice: 31 bytes pass true, 32 pass false.
    reader.SetUserTypeChild(size % 2 == 1);
    for (VardenixPlaceholders p : kAllPlaceholders) Check(reader.getPlceHolderObj(p) != nullptr);
    // The length may match no listed placeholder; an object must come back all the same.
    Check(reader.getPlceHolderObj(static_cast<VardenixPlaceholders>(static_cast<int32_t>(size))) != nullptr);
    for (std::string_view name : {"BannerAds", "Mrect", "DoubleBanners", "OpenAds", "RVInters", "Configs"})
        Check(reader.getPlceHolderObj(name) != nullptr);
    reader.applyRemoteGlobalSettings();

    const AdsConfigReport report = RenderAdsConfigReport(text);
    // The 50 limit plays no part here: a short text that parses to a value is still reported as
    // ok.
    Check(report.ok == (!unreadable && parsed.has_value()));
    return 0;
}
