#include "app/check_config.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "monetization/AdsConfigReport.h"

int RunCheckConfig(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    std::error_code ec;
    if (!in || in.bad() || std::filesystem::is_directory(path, ec)) {
        std::cerr << "ironvale: check-config: cannot read " << path << '\n';
        return 2;
    }
    const AdsConfigReport report = RenderAdsConfigReport(text.str());
    (report.ok ? std::cout : std::cerr) << report.text;
    if (!report.ok) {
        // The reader's own tag says nothing to a user; the line and column do.
        static const std::regex kTag(R"(\[json\.exception\.[a-z_]+\.[0-9]+\] )");
        std::cerr << "ironvale: check-config: " << path << ": " << std::regex_replace(report.reason, kTag, "")
                  << '\n';
    }
    return report.ok ? 0 : 1;
}
