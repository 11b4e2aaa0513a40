/*
 * Builds the layer's log lines and passes them to the engine log, with two switches deciding what
 * gets through. Ordinary messages need the enable switch, hidden warnings need test mode, and
 * plain warnings and exceptions pass regardless. The switches are atomics shared by all callers
 * and read afresh on each call.
 */
#include "monetization/VardenixLog.h"

#include <atomic>

#include "engine/engine.h"
#include "engine/log.h"
#include "monetization/Vardenix.h"

namespace {
std::atomic<bool> gEnableLogs{true};
std::atomic<bool> gDisabledWarned{false};
std::atomic<bool> gTestMode{false};

// The facade's test-mode switch decides; without a facade (tools), the configuration's.
bool TestModeOn() {
    // Instance searches the loaded scenes, so it is asked only once an engine exists.
    if (!engine::Engine::HasCurrent()) return gTestMode;
    if (Vardenix* v = Vardenix::Instance()) return v->isTestModeEnabled;
    return gTestMode;
}

std::string Line(std::string_view place, std::string_view msg) {
    std::string s = "Vardenix: ";
    s.append(place).append(" : ").append(msg);
    return s;
}
}  // namespace

void VardenixLog::SetEnableLogs(bool on) {
    gEnableLogs = on;
}
bool VardenixLog::EnableLogs() {
    return gEnableLogs;
}
void VardenixLog::SetTestMode(bool on) {
    gTestMode = on;
}
bool VardenixLog::TestMode() {
    return TestModeOn();
}

void VardenixLog::log(std::string_view callingPlace, std::string_view msg) {
    if (gEnableLogs) {
        engine::Log::Debug(Line(callingPlace, msg));
        return;
    }
    // The exchange returns the old value, so among concurrent callers just one writes the notice.
    // Switching logs on and off again does not re-arm it; Reset does.
    if (!gDisabledWarned.exchange(true)) engine::Log::Warning("Vardenix: All Logs are Disabled");
}

void VardenixLog::logWarning(std::string_view callingPlace, std::string_view msg) {
    engine::Log::Warning(Line(callingPlace, msg));
}

void VardenixLog::logHiddenWarnings(std::string_view callingPlace, std::string_view msg) {
    if (TestModeOn()) engine::Log::Warning(Line(callingPlace, msg));
}

void VardenixLog::LogException(const std::exception* exception, const char* msg) {
    if (msg) engine::Log::Warning(std::string("Exception Helper Message: ") + msg);
    if (exception) engine::Log::Warning(std::string("Exception: ") + exception->what());
}

void VardenixLog::Reset() {
    gEnableLogs = true;
    gDisabledWarned = false;
    gTestMode = false;
}
