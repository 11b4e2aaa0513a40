#pragma once
// The layer's own log lines: "Vardenix: " + calling place + " : " + message.
// `Vardenix::log` and friends forward here so that code below the facade can log without it.
#include <exception>
#include <string>
#include <string_view>

struct VardenixLog {
    // Scene switch `EnableLogs` of the Vardenix object; on until the object says otherwise.
    static void SetEnableLogs(bool on);
    static bool EnableLogs();
    // Test mode gates `logHiddenWarnings`: the facade's `isTestModeEnabled` while there is a facade,
    // else the configuration's switch set here.
    static void SetTestMode(bool on);
    static bool TestMode();

    static void log(std::string_view callingPlace, std::string_view msg);
    static void logWarning(std::string_view callingPlace, std::string_view msg);
    static void logHiddenWarnings(std::string_view callingPlace, std::string_view msg);
    static void LogException(const std::exception* exception, const char* msg = nullptr);

    // New process: logs enabled, the "All Logs are Disabled" warning not yet written, test mode off.
    static void Reset();
};
