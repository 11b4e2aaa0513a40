#pragma once
// The persistent key-value store: integer, float and string keys, backed by SQLite.
// Writes are visible at once; they are durable after Save(), which commits one transaction.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Raised when the store file cannot be opened or read. The file is never replaced silently.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class KeyValueStore {
  public:
    using Value = std::variant<int, float, std::string>;

    // Opens (or creates) the store at `path`. Throws StoreError on a corrupt or unreadable file.
    explicit KeyValueStore(const std::string& path);
    // An in-memory store, nothing on disk (tests that do not care about durability).
    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    void Save();

    // Every key and its value, sorted by key (for `ironvale prefs`).
    std::map<std::string, Value> All() const;
    const std::string& Path() const { return path_; }

    // `$XDG_DATA_HOME/ironvale/prefs.sqlite`, or `$HOME/.local/share/ironvale/prefs.sqlite`; the folder
    // is created when missing unless `createDir` is false.
    static std::string DefaultPath(bool createDir = true);
    // `dir/prefs.sqlite`, creating dir when missing unless `createDir` is false.
    static std::string PathInDir(const std::string& dir, bool createDir = true);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace engine
