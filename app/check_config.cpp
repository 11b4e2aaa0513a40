/*
 * Reads a whole configuration file into memory, has it rendered as a report, and prints that to
 * standard output or standard error depending on whether it was accepted.
 */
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
    // Opening a directory as a stream can succeed on Linux, hence the separate test. An empty file
    // passes and is judged by the report.
    if (!in || in.bad() || std::filesystem::is_directory(path, ec)) {
        std::cerr << "ironvale: check-config: cannot read " << path << '\n';
        return 2;
    }
    const AdsConfigReport report = RenderAdsConfigReport(text.str());
    (report.ok ? std::cout : std::cerr) << report.text;
    if (!report.ok) {
        // The reader's own tag ("[json.exception.parse_error.101] ") says nothing to a user; the line
        // and column after it do.
        std::string reason = report.reason;
        // Cuts through the "] " that closes the tag, so "[json.exception.x] bad" becomes "bad".
        if (const size_t tag = reason.find("[json.exception."); tag != std::string::npos)
            if (const size_t end = reason.find("] ", tag); end != std::string::npos)
                reason.erase(tag, end + 2 - tag);
        std::cerr << "ironvale: check-config: " << path << ": " << reason << '\n';
    }
    return report.ok ? 0 : 1;
}
