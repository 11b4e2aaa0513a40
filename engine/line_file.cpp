/*
 * Writes through a C stdio stream and flushes after each line, with one mutex over writing,
 * closing and reading the error. The first failure stays in error_, which also turns later writes
 * away.
 */
#include "engine/line_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace engine {

LineFile::LineFile(const std::string& path, const std::string& what) : path_(path), what_(what) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) throw std::runtime_error("cannot open " + what + " " + path + ": " + std::strerror(errno));
}

LineFile::~LineFile() {
    Close();
}

void LineFile::Write(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!file_ || !error_.empty()) return;
    // A failing stdio call need not set errno; clearing it keeps a stale code out of the message.
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0)
        Fail(errno);
}

void LineFile::Close() {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    errno = 0;
    if (std::fclose(file_) != 0) Fail(errno);
    file_ = nullptr;
}

std::string LineFile::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// Runs with mutex_ already held by the caller.
void LineFile::Fail(int err) {
    if (error_.empty())
        error_ = "cannot write " + what_ + " " + path_ + ": " + (err ? std::strerror(err) : "write error");
}

}  // namespace engine
