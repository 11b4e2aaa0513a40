/*
 * Writes lines for the user to stderr, keeps at most one rewritable progress line there, and turns
 * stop signals into a number that can be polled. Note and ClearProgress take the mutex and erase
 * through ClearLocked, so an ordinary line does not land on the tail of a progress line. Echoed
 * log lines come back through Note, by way of a sink registered on request and removed in the
 * destructor.
 */
#include "app/console.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

// A handler may interrupt at any instruction, and volatile sig_atomic_t is a type it may portably
// write. A later signal overwrites an earlier one.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    gStopSignal = signal;
}

class EchoSink : public engine::LogSink {
  public:
    explicit EchoSink(Console& console) : console_(console) {}
    void Write(const engine::LogLine& line) override {
        // Appended piece by piece: `"[" + std::string` trips a false -Wrestrict in optimised g++ 12.
        std::string text(1, '[');
        text.append(engine::LogLevelName(line.level)).append("] ").append(line.text);
        console_.Note(text);
    }

  private:
    Console& console_;
};

}  // namespace

Console::Console(bool progress) : progress_(progress), terminal_(StderrIsTerminal()) {}

Console::~Console() {
    // The sink holds a reference to this console, so it is unregistered before the members are
    // destroyed.
    if (echo_) engine::Log::RemoveSink(echo_);
    ClearProgress();
}

bool Console::StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

void Console::Note(const std::string& line) {
    std::lock_guard lock(mutex_);
    ClearLocked();
    std::fprintf(stderr, "%s\n", line.c_str());
}

void Console::Progress(const std::string& line) {
    if (!progress_) return;
    std::lock_guard lock(mutex_);
    if (terminal_) {
        // The carriage return goes back to column 0 and ESC[K erases what a longer previous line
        // left behind.
        std::fprintf(stderr, "\r%s\033[K", line.c_str());
        progressOnScreen_ = true;
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::fflush(stderr);
}

void Console::ClearProgress() {
    std::lock_guard lock(mutex_);
    ClearLocked();
}

// The caller must hold mutex_. It is not recursive, so Note cannot call ClearProgress instead.
void Console::ClearLocked() {
    if (!progressOnScreen_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    progressOnScreen_ = false;
}

void Console::EchoLog() {
    if (echo_) return;
    echo_ = std::make_shared<EchoSink>(*this);
    engine::Log::AddSink(echo_);
}

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() {
    return gStopSignal;
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "a signal";
    }
}
