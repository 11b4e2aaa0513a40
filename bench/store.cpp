// Cost of making one preference change durable, against the floor of writing the same bytes
// with write() + fsync() ourselves.
#include "engine/store.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kKey = "Coins";

// A fresh directory under TMPDIR (or /tmp), removed at the end of the benchmark.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "ironvale-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

void BM_StoreSetIntSave(benchmark::State& state) {
    TempDir dir;
    engine::KeyValueStore store((dir.path() / "prefs.sqlite").string());
    int value = 0;
    for (auto _ : state) {
        store.SetInt(kKey, ++value);
        store.Save();
    }
}
BENCHMARK(BM_StoreSetIntSave)->UseRealTime();

void BM_RawWriteFsync(benchmark::State& state) {
    TempDir dir;
    const std::string file = (dir.path() / "raw.bin").string();
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot open file");
        return;
    }
    // The same payload the store writes: key, then the int.
    char bytes[64];
    int value = 0;
    for (auto _ : state) {
        ++value;
        std::memcpy(bytes, kKey.data(), kKey.size());
        std::memcpy(bytes + kKey.size(), &value, sizeof value);
        const size_t size = kKey.size() + sizeof value;
        if (pwrite(fd, bytes, size, 0) != static_cast<ssize_t>(size) || fsync(fd) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    close(fd);
}
BENCHMARK(BM_RawWriteFsync)->UseRealTime();

}  // namespace
