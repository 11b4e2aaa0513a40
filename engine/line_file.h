#pragma once
// A text file written line by line as things happen: each line reaches the file before Write returns,
// so an interrupted run leaves every line written so far. The first failed write (a full device, a
// file that went away) is kept for the caller to report; later writes are dropped.
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class LineFile {
  public:
    // Opens (and truncates) the file; throws std::runtime_error("cannot open <what> <path>: <reason>").
    LineFile(const std::string& path, const std::string& what);
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Safe from several threads.
    void Write(std::string_view line);
    // Closes the file; a failure to close counts as a failed write.
    void Close();
    // Empty while every write succeeded, else "cannot write <what> <path>: <reason>".
    std::string error() const;

  private:
    void Fail(int err);

    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string path_, what_, error_;
};

}  // namespace engine
