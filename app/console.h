#pragma once
// Standard error as a user reads it: what they must act on, one line each, and a progress line that
// rewrites itself on a terminal. Game and layer log lines reach it only with --verbose.
#include <memory>
#include <mutex>
#include <string>

#include "engine/log.h"

class Console {
  public:
    // `progress`: show progress lines; on a terminal they rewrite one line, elsewhere each is a line.
    explicit Console(bool progress);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool progressShown() const { return progress_; }
    static bool StderrIsTerminal();

    // A line for the user.
    void Note(const std::string& line);
    void Progress(const std::string& line);
    // Takes the progress line off the terminal before something else is printed.
    void ClearProgress();

    // From now on, for as long as the console lives, every engine log line is also written here as
    // "[level] text".
    void EchoLog();

  private:
    void ClearLocked();

    std::mutex mutex_;
    const bool progress_;
    const bool terminal_;
    bool progressOnScreen_ = false;
    std::shared_ptr<engine::LogSink> echo_;
};

// SIGINT and SIGTERM only set a flag: the frame loop sees it after the frame, and the run ends the
// ordinary way (files flushed, closing line printed).
void InstallStopHandlers();
// The signal received, or 0.
int StopSignal();
const char* SignalName(int signal);  // "SIGINT", "SIGTERM"
