/*
 * Passes each log line to the registered sinks from one process-wide state. The level helpers lead
 * to Log::Write, which stamps the current frame on the line and calls the sinks in the order they
 * were added, holding the state's mutex. A sink must therefore not log or change the sink list
 * from its own Write. The frame number and stack-trace choices are atomics, read and set without
 * that mutex.
 */
#include "engine/log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::atomic<int64_t> frame{0};
    // Indexed by the numeric value of LogLevel, so a new level needs a larger array and its own
    // initial value.
    std::array<std::atomic<StackTrace>, 3> stackTrace{StackTrace::ScriptOnly, StackTrace::ScriptOnly,
                                                      StackTrace::ScriptOnly};
};
// A function-local static is built on first use, so logging also works from static initialisers in
// other source files.
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "debug";
}

void ConsoleSink::Write(const LogLine& line) {
    // Passing data() to %s relies on LogLevelName returning views of string literals, which end in
    // a null character.
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(line.level).data(), line.text.c_str());
}

FileSink::FileSink(const std::string& path) : file_(path, "the log file") {}

void FileSink::Write(const LogLine& line) {
    file_.Write(std::to_string(line.frame) + ' ' + std::string(LogLevelName(line.level)) + ' ' + line.text);
}

void CaptureSink::Write(const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}
// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogLine> CaptureSink::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
std::vector<std::string> CaptureSink::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}
// Takes no lock itself: Count locks the mutex, which is not recursive.
bool CaptureSink::Contains(std::string_view text) const {
    return Count(text) > 0;
}
bool CaptureSink::ContainsSubstring(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}
size_t CaptureSink::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}
void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void Log::Debug(std::string_view text) {
    Write(LogLevel::Debug, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    LogLine line{level, std::string(text), s.frame.load()};
    std::lock_guard lock(s.mutex);
    for (auto& sink : s.sinks) sink->Write(line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Drops each entry equal to the pointer, so a sink added twice is gone after one call, and an
    // unknown one changes nothing.
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}
void Log::ClearSinks() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.clear();
}
void Log::SetFrame(int64_t frame) {
    State().frame = frame;
}
void Log::SetStackTrace(LogLevel level, StackTrace trace) {
    State().stackTrace[static_cast<size_t>(level)] = trace;
}
StackTrace Log::GetStackTrace(LogLevel level) {
    return State().stackTrace[static_cast<size_t>(level)];
}

}  // namespace engine
