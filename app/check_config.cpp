#include "app/check_config.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "monetization/AdsConfigReport.h"

int RunCheckConfig(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    std::error_code ec;
    if (!in || in.bad() || std::filesystem::is_directory(path, ec)) {
        std::cerr << "check-config: cannot read " << path << '\n';
        return 2;
    }
    const AdsConfigReport report = RenderAdsConfigReport(text.str());
    (report.ok ? std::cout : std::cerr) << report.text;
    return report.ok ? 0 : 1;
}
