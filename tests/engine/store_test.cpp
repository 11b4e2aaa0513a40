/*
 * Checks that a typed key-value store kept in SQLite returns what was put in, and that Save alone
 * decides what reaches the file. The usual pattern is to write through one store, let it go out of
 * scope, and open a second on the same path to see what was really persisted. Each test works in
 * its own temporary directory, which the fixture creates and removes. Further tests hand the store
 * damaged or unreadable files, kill a process straight after Save, and check how the default
 * location is found from the environment.
 */
#include "engine/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Returns the whole file unconverted. A file that can't be opened gives an empty string, not an
// error, so callers must make sure it is readable before comparing.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must end in them and be a
        // writable string; afterwards it holds the name of the new directory.
        std::string pattern = (fs::temp_directory_path() / "ironvale-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Names the file without creating it, so a test starts with no store on disk.
        path_ = (dir_ / "prefs.sqlite").string();
    }
    void TearDown() override {
        // The error_code overloads keep cleanup from throwing. Permissions come first because
        // entries can't be deleted from a directory that its owner may not write to.
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    std::string path_;
};

using Value = KeyValueStore::Value;

// Reads a key back through the getter of its own type.
Value Read(const KeyValueStore& store, const std::string& key, const Value& like) {
    // The fallbacks -7 and "absent" occur nowhere in the round-trip rows, so a key that was lost
    // shows up as a mismatch.
    if (std::holds_alternative<int>(like)) return store.GetInt(key, -7);
    if (std::holds_alternative<float>(like)) return store.GetFloat(key, -7.0f);
    return store.GetString(key, "absent");
}

// Picks the setter from the type the variant holds now, so the kind stored is that of the value
// and not of the key.
void Write(KeyValueStore& store, const std::string& key, const Value& value) {
    if (const int* i = std::get_if<int>(&value))
        store.SetInt(key, *i);
    else if (const float* f = std::get_if<float>(&value))
        store.SetFloat(key, *f);
    else
        store.SetString(key, std::get<std::string>(value));
}

// Equality that treats NaN as equal to itself and tells -0.0 from 0.0.
bool SameValue(const Value& a, const Value& b) {
    // Keeps int 1 and float 1.0f apart, and guarantees that the std::get<float> below finds a
    // float in b.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        if (std::isnan(*fa)) return std::isnan(fb);
        return *fa == fb && std::signbit(*fa) == std::signbit(fb);
    }
    return a == b;
}

TEST_F(StoreTest, ValuesRoundTripInMemoryAndThroughFile) {
    // Rows sit at the edges of each type. The explicit length 3 keeps the text after the embedded
    // nul, and the unicode literal is split because a hex escape would otherwise swallow the
    // following "e" as another digit. The keys are all different, which the size check at the end
    // relies on.
    const std::vector<std::pair<std::string, Value>> rows = {
        {"zero", 0},
        {"negative", -1},
        {"int min", INT_MIN},
        {"int max", INT_MAX},
        {"half", 0.5f},
        {"negative zero", -0.0f},
        {"float max", std::numeric_limits<float>::max()},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"infinity", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"whole float", 3.0f},
        {"empty", std::string()},
        {"unicode", std::string("Gr\xc3\xbc\xc3\x9f"
                                "e \xe2\x9c\x93")},
        {"embedded nul", std::string("a\0b", 3)},
        {"long", std::string(100'000, 'x')},
        {"", std::string("empty key")},
        {"quote's \"key\"", 12},
    };
    {
        // The inner scope closes this store before the file is reopened, so the second read can't
        // be served from its memory.
        KeyValueStore store(path_);
        for (const auto& [key, value] : rows) Write(store, key, value);
        for (const auto& [key, value] : rows)
            EXPECT_TRUE(SameValue(Read(store, key, value), value)) << "in memory: " << key;
        store.Save();
    }
    KeyValueStore reopened(path_);
    for (const auto& [key, value] : rows)
        EXPECT_TRUE(SameValue(Read(reopened, key, value), value)) << "reopened: " << key;
    // Catches keys that were added or merged on the way, which looking up the known keys would
    // miss.
    EXPECT_EQ(reopened.All().size(), rows.size());
}

TEST_F(StoreTest, GetterOfAnotherTypeReturnsDefault) {
    // All three look like 1, so a getter that converted between types would return 1 where the
    // default is expected.
    const Value stored[] = {1, 1.0f, std::string("1")};
    for (const Value& value : stored) {
        {
            KeyValueStore store(path_);
            // The file is shared by the three rounds, so the previous round's value has to go
            // first.
            store.DeleteAll();
            Write(store, "k", value);
            store.Save();
        }
        KeyValueStore store(path_);  // the kind must survive the file, e.g. 1.0f must not come back an int
        SCOPED_TRACE(value.index());
        EXPECT_EQ(store.GetInt("k", 99), std::holds_alternative<int>(value) ? 1 : 99);
        EXPECT_EQ(store.GetFloat("k", 99.0f), std::holds_alternative<float>(value) ? 1.0f : 99.0f);
        EXPECT_EQ(store.GetString("k", "d"), std::holds_alternative<std::string>(value) ? "1" : "d");
        EXPECT_TRUE(store.HasKey("k"));
    }
}

TEST_F(StoreTest, SetWithAnotherTypeReplacesKind) {
    KeyValueStore store(path_);
    store.SetInt("k", 5);
    store.SetString("k", "five");
    store.Save();
    KeyValueStore reopened(path_);
    // The earlier int must be gone from the file, not merely hidden behind the string: asking for
    // an int gives the default.
    EXPECT_EQ(reopened.GetInt("k", -1), -1);
    EXPECT_EQ(reopened.GetString("k"), "five");
}

TEST_F(StoreTest, MissingKeyGivesDefault) {
    KeyValueStore store(path_);
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetInt("absent", 42), 42);
    EXPECT_EQ(store.GetFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store.GetString("absent"), "");
    EXPECT_EQ(store.GetString("absent", "fallback"), "fallback");
}

TEST_F(StoreTest, DeletesPersistOnSave) {
    {
        KeyValueStore store(path_);
        store.SetInt("keep", 1);
        store.SetInt("drop", 2);
        store.SetString("never saved", "x");
        store.Save();
        store.DeleteKey("drop");
        // Both this key and "drop" were part of the Save above, so the next Save has to remove
        // them from the file. Deleting "absent" is accepted and changes nothing.
        store.DeleteKey("never saved");
        store.DeleteKey("absent");
        EXPECT_FALSE(store.HasKey("drop"));
        EXPECT_EQ(store.GetInt("drop", -1), -1);
        store.Save();
    }
    KeyValueStore store(path_);
    EXPECT_TRUE(store.HasKey("keep"));
    EXPECT_FALSE(store.HasKey("drop"));
    EXPECT_FALSE(store.HasKey("never saved"));
}

TEST_F(StoreTest, DeleteAllThenSetKeepsOnlyNewKeys) {
    {
        KeyValueStore store(path_);
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.Save();
        store.SetInt("c", 3);
        // Has to clear the saved a and b as well as the pending c.
        store.DeleteAll();
        EXPECT_TRUE(store.All().empty());
        // Setting and deleting b after DeleteAll must not bring back the saved value 2. Only d is
        // left when the file is reopened.
        store.SetInt("b", 20);
        store.DeleteKey("b");
        store.SetInt("d", 4);
        store.Save();
    }
    KeyValueStore store(path_);
    EXPECT_EQ(store.All(), (std::map<std::string, Value>{{"d", 4}}));
}

TEST_F(StoreTest, UnsavedChangesAreLostOnReopen) {
    {
        KeyValueStore store(path_);
        store.SetInt("saved", 1);
        store.SetInt("deleted later", 2);
        store.Save();
        // An overwrite, a new key and a delete, none followed by Save. Closing the store must not
        // save them, so the file keeps the values 1 and 2.
        store.SetInt("saved", 100);
        store.SetInt("unsaved", 3);
        store.DeleteKey("deleted later");
    }
    {
        KeyValueStore store(path_);
        EXPECT_EQ(store.All(), (std::map<std::string, Value>{{"deleted later", 2}, {"saved", 1}}));
        // DeleteAll waits for Save like other changes, so both keys are still there at the next
        // open.
        store.DeleteAll();
    }
    KeyValueStore store(path_);
    EXPECT_EQ(store.All().size(), 2u);
}

TEST_F(StoreTest, SaveCommitsEverythingSinceLastSave) {
    KeyValueStore store(path_);
    store.SetInt("a", 1);
    store.Save();
    store.SetInt("b", 2);
    store.SetFloat("c", 3.5f);
    store.Save();
    store.Save();  // nothing pending
    // Opened while the first store is still open, so it sees what Save has committed and not what
    // closing might add.
    KeyValueStore reader(path_);
    EXPECT_EQ(reader.All(), (std::map<std::string, Value>{{"a", 1}, {"b", 2}, {"c", 3.5f}}));
}

TEST_F(StoreTest, AllIsSortedByKey) {
    KeyValueStore store;
    store.SetInt("b", 2);
    store.SetString("a", "1");
    store.SetFloat("C", 3.0f);
    std::vector<std::string> keys;
    for (const auto& [key, value] : store.All()) keys.push_back(key);
    // The order is by byte value, not alphabetical: capital C comes before lowercase a.
    EXPECT_EQ(keys, (std::vector<std::string>{"C", "a", "b"}));
}

// Without a path there is no file, yet Save must still succeed and leave the values usable.
TEST_F(StoreTest, DefaultStoreLivesInMemory) {
    KeyValueStore store;
    EXPECT_EQ(store.Path(), "");
    store.SetInt("k", 1);
    store.Save();
    store.DeleteKey("k");
    store.Save();
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Goes straight to SQLite to create states the store itself would not write. It returns void
// because GoogleTest's ASSERT macros leave the function with a plain return.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A good store folded into one file (no write-ahead log whose frames would hide damage to the
// main file), for the damage cases to start from.
std::string MakeStore(const std::string& path) {
    {
        KeyValueStore store(path);
        // About 20,000 bytes of values, enough to fill several 4096-byte pages, so there is table
        // data to damage or cut off.
        for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
        store.Save();
    }
    RunSql(path, "PRAGMA journal_mode=DELETE");
    return path;
}

TEST_F(StoreTest, DamagedOrUnreadableFileThrowsAndIsLeftAlone) {
    struct Case {
        const char* name;
        // Leaves the bad file, or directory, at the given path; it runs before the contents are
        // recorded.
        std::function<void(const std::string& path)> make;
        const char* sqliteMessage;                      // part of the error text
        std::optional<fs::perms> perms = std::nullopt;  // applied after the bytes are recorded
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& path) {
             // A fixed seed gives the same bytes on each run, so a failure can be repeated.
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(rng());
             WriteBytes(path, bytes);
         },
         "file is not a database"},
        {"text file", [](const std::string& path) { WriteBytes(path, "key=value\n"); },
         "file is not a database"},
        {"damaged table page",
         [](const std::string& path) {
             std::string bytes = ReadBytes(MakeStore(path));
             // Overwrites bytes 4104 to 8191, the second page except for its first 8 bytes. The
             // first page, with the file header and the schema, stays whole, so the damage is met
             // only when the table is read.
             for (size_t i = 4096 + 8; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
             WriteBytes(path, bytes);
         },
         "malformed"},
        {"truncated",
         [](const std::string& path) {
             std::string bytes = ReadBytes(MakeStore(path));
             // The header is still valid and describes more pages than the file now has.
             WriteBytes(path, bytes.substr(0, bytes.size() / 2));
         },
         "malformed"},
        {"wrong freelist count",
         [](const std::string& path) {
             std::string bytes = ReadBytes(MakeStore(path));
             // Byte 39 is the lowest byte of a big-endian four-byte count that starts at 36, so
             // the count becomes 5. The rows can still be read, which means plain queries would
             // not notice.
             bytes[39] = 5;  // header: total freelist pages
             WriteBytes(path, bytes);
         },
         "freelist: size is 0 but should be 5"},
        {"foreign table named kv",
         [](const std::string& path) { RunSql(path, "CREATE TABLE kv (id INTEGER, name TEXT)"); },
         "unexpected schema"},
        {"unknown kind",
         [](const std::string& path) {
             MakeStore(path);
             // SQLite has nothing against this file; the store itself must reject a kind it
             // doesn't know.
             RunSql(path, "UPDATE kv SET kind = 9 WHERE key = 'key3'");
         },
         "unknown kind 9"},
        {"directory", [](const std::string& path) { fs::create_directory(path); }, "unable to open"},
        {"no read permission", [](const std::string& path) { MakeStore(path); }, "unable to open",
         fs::perms::none},
        {"read-only file", [](const std::string& path) { MakeStore(path); }, "read-only",
         fs::perms::owner_read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.perms && geteuid() == 0) continue;  // root ignores file permissions
        // Running the fixture's steps by hand gives each case an empty directory. This changes
        // path_, so it must be read anew afterwards.
        TearDown();
        SetUp();
        c.make(path_);
        const bool isDir = fs::is_directory(path_);
        // Taken before the permissions change, because an unreadable file would be recorded as
        // empty.
        const std::string before = isDir ? "" : ReadBytes(path_);
        // Counts the directory's entries so that a journal or other side file left behind by the
        // failed open is noticed.
        const auto siblingsBefore = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
        if (c.perms) fs::permissions(path_, *c.perms);
        try {
            KeyValueStore store(path_);
            // Reached only if the constructor did not throw. An exception other than StoreError is
            // not caught here and fails the test.
            ADD_FAILURE() << "opened";
        } catch (const StoreError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(path_), std::string::npos) << message;
            EXPECT_NE(message.find(c.sqliteMessage), std::string::npos) << message;
        }
        EXPECT_EQ(fs::is_directory(path_), isDir);
        if (!isDir) {
            // Makes the file readable again for the comparison; otherwise ReadBytes would return
            // an empty string for the case without read permission.
            if (c.perms) fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_TRUE(ReadBytes(path_) == before) << "file changed";
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), siblingsBefore);
    }
}

TEST_F(StoreTest, SavedValueSurvivesKillRightAfterSave) {
    {
        // Closed before the fork, because an SQLite connection must not be carried into a child
        // process.
        KeyValueStore store(path_);
        store.SetInt("before", 1);
        store.Save();
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // An exception must not escape in the child, or it would go on running the parent's test
        // program. For the same reason it leaves through _exit, which skips exit handlers and
        // buffered output.
        try {
            KeyValueStore store(path_);
            store.SetInt("coins", 1234);
            store.SetString("date", "2026-01-05");
            store.DeleteKey("before");
            store.Save();
            store.SetInt("unsaved", 1);
            raise(SIGKILL);  // no destructor, no close, no checkpoint
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells the intended kill from exit code 1, which means the child failed before reaching it.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    KeyValueStore store(path_);
    // The delete of "before" was part of the Save and holds, while "unsaved" came after it and is
    // gone.
    EXPECT_EQ(store.All(),
              (std::map<std::string, Value>{{"coins", 1234}, {"date", std::string("2026-01-05")}}));
}

// Sets one environment variable for a scope, or unsets it with nullopt.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copies the old text, since the pointer from getenv may not survive the next setenv. If
        // the variable was unset, old_ stays empty.
        if (const char* old = std::getenv(name)) old_ = old;
        Apply(value);
    }
    // An empty old_ unsets the variable again, so one that didn't exist isn't left behind as an
    // empty string.
    ~ScopedEnv() { Apply(old_); }

  private:
    void Apply(const std::optional<std::string>& value) {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Keeps the pointer and not a copy, so the name must outlive this object; the callers pass
    // string literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(StoreTest, DefaultPathFollowsXdgThenHome) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", (dir_ / "xdg").string());
        ScopedEnv home("HOME", (dir_ / "home").string());
        EXPECT_EQ(KeyValueStore::DefaultPath(), (dir_ / "xdg/ironvale/prefs.sqlite").string());
        // Nothing in the test creates this directory, so asking for the path must have done it.
        EXPECT_TRUE(fs::is_directory(dir_ / "xdg/ironvale"));
    }
    // Unset, empty and relative values must all be passed over in favour of HOME.
    for (std::optional<std::string> xdgValue : {std::optional<std::string>{}, std::optional<std::string>{""},
                                                std::optional<std::string>{"relative/dir"}}) {
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        ScopedEnv home("HOME", (dir_ / "home").string());
        EXPECT_EQ(KeyValueStore::DefaultPath(), (dir_ / "home/.local/share/ironvale/prefs.sqlite").string());
        EXPECT_TRUE(fs::is_directory(dir_ / "home/.local/share/ironvale"));
    }
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    // With neither variable there is no place to fall back to, and the call must throw and not
    // return a made-up path.
    EXPECT_THROW(KeyValueStore::DefaultPath(), StoreError);
}

TEST_F(StoreTest, PathInDirCreatesDirectory) {
    // Neither level exists yet, so the whole chain has to be created.
    const fs::path nested = dir_ / "a" / "b";
    EXPECT_EQ(KeyValueStore::PathInDir(nested.string()), (nested / "prefs.sqlite").string());
    EXPECT_TRUE(fs::is_directory(nested));
    // Asks for the path a second time, now that the directory exists, which must work just as
    // well.
    KeyValueStore store(KeyValueStore::PathInDir(nested.string()));
    store.SetInt("k", 1);
    store.Save();

    WriteBytes(dir_ / "file", "x");
    // "file" is a regular file, so no directory can be made beneath it. The failure must arrive as
    // a StoreError, not as a filesystem exception.
    EXPECT_THROW(KeyValueStore::PathInDir((dir_ / "file" / "sub").string()), StoreError);
}

}  // namespace
}  // namespace engine
