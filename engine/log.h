#pragma once
// Engine log: three levels, pluggable sinks. Tests attach a CaptureSink and assert line by line.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_file.h"

namespace engine {

enum class LogLevel { Debug, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "debug", "warning", "error"

// How much of the call stack a line of a level carries on platforms that record one.
enum class StackTrace { None, ScriptOnly, Full };

struct LogLine {
    LogLevel level;
    std::string text;
    int64_t frame;
};

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

// Writes "[level] text" to stderr.
class ConsoleSink : public LogSink {
  public:
    void Write(const LogLine& line) override;
};

// Writes "frame level text" lines to a file as they come; throws std::runtime_error when the file
// cannot be opened.
class FileSink : public LogSink {
  public:
    explicit FileSink(const std::string& path);
    void Write(const LogLine& line) override;
    // Empty while every line reached the file, else what went wrong (the first failure).
    std::string error() const { return file_.error(); }

  private:
    LineFile file_;
};

// Keeps every line in memory.
class CaptureSink : public LogSink {
  public:
    void Write(const LogLine& line) override;
    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(std::string_view text) const;           // exact line, any level
    bool ContainsSubstring(std::string_view part) const;  // any line containing part
    size_t Count(std::string_view text) const;            // exact matches
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

// Process-wide log. Thread-safe: service threads may log.
class Log {
  public:
    static void Debug(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();
    // Frame number stamped on each line; set by the engine's frame loop.
    static void SetFrame(int64_t frame);
    // ScriptOnly for every level until set.
    static void SetStackTrace(LogLevel level, StackTrace trace);
    static StackTrace GetStackTrace(LogLevel level);
};

}  // namespace engine
