/*
 * Keeps the whole key-value table in memory and writes changes back to SQLite on request. Opening
 * checks the file and loads each row into a map; from then on reads are answered from that map
 * alone. Setters and deletes change the map and note the key as dirty, and Save replays those
 * notes in one transaction. DeleteAll replaces the notes with a single flag that empties the table
 * first. The in-memory store has no database handle, so it notes nothing and its Save returns at
 * once.
 */
#include "engine/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

namespace engine {

namespace {

// Stored in the `kind` column; the numbers are part of the file format.
enum class Kind : int { Int = 0, Float = 1, String = 2 };

// Without rowid the key is the only b-tree, so a one-key change writes one page.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value) WITHOUT ROWID";

// Text column as bytes (keys and values may hold NULs); nothing for a NULL.
std::optional<std::string> ColumnText(sqlite3_stmt* stmt, int column) {
    // The type is asked first because sqlite3_column_text may convert the column, after which its
    // type is undefined.
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return std::nullopt;
    // The byte count is read after the text, so it measures the UTF-8 form just fetched. A value
    // of 'a', NUL, 'b' comes back with all 3 bytes.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// Finalizes its statement on every way out, including the exceptions thrown by Fail. Copying is
// disabled because two owners would finalize the same statement twice.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

}  // namespace

struct KeyValueStore::Impl {
    std::string path;
    sqlite3* db = nullptr;  // null for the in-memory store
    std::map<std::string, Value> values;
    // Keys touched since the last Save; a key missing from `values` is a pending delete.
    std::set<std::string> dirty;
    bool clearPending = false;

    // Prepared once: Save runs on every preference change.
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;

    // Closing does not save: changes made since the last successful Save are dropped.
    ~Impl() { Close(); }

    // Also runs after an Open that threw halfway, when some handles are still null; finalizing
    // null does nothing. Statements go before the connection, since sqlite3_close_v2 keeps it
    // alive while any of them remain.
    void Close() {
        for (sqlite3_stmt* s : {begin, commit, upsert, remove, clear}) sqlite3_finalize(s);
        begin = commit = upsert = remove = clear = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Takes SQLite's message for the latest failed call, so call it before anything else uses the
    // connection.
    [[noreturn]] void Fail(const std::string& what) const {
        Fail(what, db ? sqlite3_errmsg(db) : "out of memory");
    }
    [[noreturn]] void Fail(const std::string& what, const std::string& detail) const {
        throw StoreError("key-value store '" + path + "': " + what + ": " + detail);
    }

    void Exec(const char* sql, const char* what) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(what);
    }

    // The caller owns the result; Close finalizes the five kept in the fields. The persistent flag
    // tells SQLite that the statement will be held for a long time.
    sqlite3_stmt* Prepare(const char* sql, const char* what) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            Fail(what);
        return stmt;
    }

    // The order of steps matters: check and load, then settings, then the table, then the
    // statements that need it. A throw at any step leaves the cleanup to the destructor.
    void Open() {
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite usually hands back a handle even when opening fails, and it carries the detailed
        // message. Without one, only the result code can be described.
        if (rc != SQLITE_OK) Fail("cannot open", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_extended_result_codes(db, 1);
        int persistWal = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
        // SQLite falls back to read-only without telling; every later Save would fail.
        if (sqlite3_db_readonly(db, "main") == 1) Fail("cannot open for writing", "file is read-only");

        // Everything that reads comes first, so a foreign or damaged file is never written to.
        CheckIntegrity();
        // A new file has no kv table, so selecting from it would fail; the map then simply starts
        // empty.
        if (HasOurTable()) Load();

        // Takes effect only when the file is new. Prefs rows are small; a 1 KiB frame fits one disk
        // block, where a 4 KiB page plus its frame header spans two.
        Exec("PRAGMA page_size=1024", "cannot set page size");
        // Must follow the page size, which SQLite will not change once the database is in WAL
        // mode.
        ExpectPragma("PRAGMA journal_mode=WAL", "wal");
        // In WAL mode FULL syncs the log at each commit; with NORMAL a power cut could lose the
        // latest Saves.
        Exec("PRAGMA synchronous=FULL", "cannot set synchronous mode");
        // Syncing a write that grows a file costs about twice one that overwrites in place. A short
        // checkpoint interval and a WAL kept across sessions let each Save overwrite old frames.
        Exec("PRAGMA wal_autocheckpoint=64", "cannot set checkpoint interval");
        Exec(kCreateTable, "cannot create table");

        // IMMEDIATE takes the write lock at the start, so a competing writer makes Save fail
        // before it has changed a row.
        begin = Prepare("BEGIN IMMEDIATE", "cannot prepare");
        commit = Prepare("COMMIT", "cannot prepare");
        upsert =
            Prepare("INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)", "cannot prepare");
        remove = Prepare("DELETE FROM kv WHERE key = ?1", "cannot prepare");
        clear = Prepare("DELETE FROM kv", "cannot prepare");
    }

    // quick_check answers with the single row "ok" or with one row per problem. The problems are
    // joined by "; " into one line, so the error shows them all.
    void CheckIntegrity() {
        Statement check;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr) != SQLITE_OK)
            Fail("cannot read");
        std::string problems;
        int rc;
        while ((rc = sqlite3_step(check.stmt)) == SQLITE_ROW) {
            std::string line = ColumnText(check.stmt, 0).value_or("");
            if (line == "ok") continue;
            std::replace(line.begin(), line.end(), '\n', ' ');
            if (!problems.empty()) problems += "; ";
            problems += line;
        }
        if (rc != SQLITE_DONE) Fail("cannot read");
        if (!problems.empty()) Fail("file is damaged", problems);
    }

    // False for a new file, or a database without our table yet.
    bool HasOurTable() {
        Statement info;
        if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid", -1, &info.stmt,
                               nullptr) != SQLITE_OK)
            Fail("cannot read schema");
        std::vector<std::string> columns;
        int rc;
        while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW)
            columns.push_back(ColumnText(info.stmt, 0).value_or(""));
        if (rc != SQLITE_DONE) Fail("cannot read schema");
        if (columns.empty()) return false;
        if (columns != std::vector<std::string>{"key", "kind", "value"})
            Fail("unexpected schema", "table kv does not have columns (key, kind, value)");
        return true;
    }

    void ExpectPragma(const char* sql, const std::string& expected) {
        Statement pragma;
        if (sqlite3_prepare_v2(db, sql, -1, &pragma.stmt, nullptr) != SQLITE_OK ||
            sqlite3_step(pragma.stmt) != SQLITE_ROW)
            Fail(std::string("cannot run ") + sql);
        std::string result = ColumnText(pragma.stmt, 0).value_or("");
        if (result != expected) Fail(std::string("cannot run ") + sql, "got '" + result + "'");
    }

    // Fills the map from the table and throws on the first row whose value does not fit its kind.
    // Loaded keys are not marked dirty, since the file already has them.
    void Load() {
        Statement rows;
        if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &rows.stmt, nullptr) != SQLITE_OK)
            Fail("cannot read");
        int rc;
        while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
            sqlite3_stmt* s = rows.stmt;
            std::optional<std::string> storedKey = ColumnText(s, 0);
            if (!storedKey) Fail("bad row", "a row has no key");
            const std::string& key = *storedKey;
            // Saved before the value is fetched, because the getters convert: a text '12' stored
            // under the int kind would read as 12, and only this type reveals the mismatch.
            int valueType = sqlite3_column_type(s, 2);
            switch (static_cast<Kind>(sqlite3_column_int(s, 1))) {
                case Kind::Int: {
                    sqlite3_int64 stored = sqlite3_column_int64(s, 2);
                    // SQLite integers have 64 bits, so 2147483648 is a valid column value but is
                    // refused here instead of wrapping to a negative int.
                    if (valueType != SQLITE_INTEGER || stored < std::numeric_limits<int>::min() ||
                        stored > std::numeric_limits<int>::max())
                        Fail("bad row", "key '" + key + "' has no int value");
                    values[key] = static_cast<int>(stored);
                    break;
                }
                case Kind::Float:
                    // SQLite stores a NaN as NULL.
                    if (valueType == SQLITE_NULL)
                        values[key] = std::numeric_limits<float>::quiet_NaN();
                    else if (valueType == SQLITE_FLOAT)
                        values[key] = static_cast<float>(sqlite3_column_double(s, 2));
                    else
                        Fail("bad row", "key '" + key + "' has no float value");
                    break;
                case Kind::String:
                    if (valueType != SQLITE_TEXT) Fail("bad row", "key '" + key + "' has no text value");
                    values[key] = *ColumnText(s, 2);
                    break;
                default:
                    Fail("bad row",
                         "key '" + key + "' has unknown kind " + std::to_string(sqlite3_column_int(s, 1)));
            }
        }
        if (rc != SQLITE_DONE) Fail("cannot read");
    }

    // Runs a statement that returns no rows. The reset comes before the check so that the
    // statement can be used again even after a failure.
    void Step(sqlite3_stmt* stmt, const char* what) {
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) Fail(what);
    }

    // Brings one dirty key's row in line with the map: a missing key is deleted, a present one is
    // inserted or replaced. Must run inside Save's transaction, after any pending clear.
    void WriteRow(const std::string& key) {
        auto it = values.find(key);
        if (it == values.end()) {
            if (clearPending) return;  // already gone with the whole table
            sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            Step(remove, "cannot delete");
            return;
        }
        // SQLITE_STATIC makes SQLite read the bytes in place. They belong to `dirty` and `values`,
        // which must not change before Step returns.
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const Value& value = it->second;
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert, 2, static_cast<int>(Kind::Int));
            sqlite3_bind_int(upsert, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(upsert, 2, static_cast<int>(Kind::Float));
            // The `value` column has no declared type, so 2.0 stays a REAL and passes Load's
            // SQLITE_FLOAT check. Widening to double loses nothing, so the cast in Load restores
            // the same float.
            sqlite3_bind_double(upsert, 3, static_cast<double>(*f));
        } else {
            const auto& text = std::get<std::string>(value);
            sqlite3_bind_int(upsert, 2, static_cast<int>(Kind::String));
            sqlite3_bind_text(upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        Step(upsert, "cannot write");
    }

    // After DeleteAll, SetInt("a", 1), SetInt("b", 2) and DeleteKey("b"), this empties the table,
    // writes a and skips b.
    void Save() {
        if (!db || (dirty.empty() && !clearPending)) return;
        // Stays outside the try: if it fails, no transaction was opened and there is nothing to
        // roll back.
        Step(begin, "cannot begin transaction");
        try {
            // Has to precede the rows, or it would wipe the keys set after DeleteAll.
            if (clearPending) Step(clear, "cannot delete all");
            for (const auto& key : dirty) WriteRow(key);
            Step(commit, "cannot commit");
        } catch (...) {
            // Pending changes are kept, so a later Save retries them all.
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Reached only after the commit succeeded, so a failed Save forgets nothing.
        dirty.clear();
        clearPending = false;
    }

    // Marks the key even when the value is unchanged, so the next Save writes it again.
    void Set(const std::string& key, Value value) {
        values[key] = std::move(value);
        if (db) dirty.insert(key);
    }

    // Never converts between kinds: after SetInt("a", 3), GetFloat("a", 1.0f) returns 1.0, just as
    // for a missing key.
    template <typename T>
    T Get(const std::string& key, const T& defaultValue) const {
        auto it = values.find(key);
        if (it == values.end()) return defaultValue;
        const T* stored = std::get_if<T>(&it->second);
        return stored ? *stored : defaultValue;
    }
};

// If Open throws, this destructor does not run, but the finished impl_ member is still destroyed
// and closes the database.
KeyValueStore::KeyValueStore(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    impl_->path = path;
    impl_->Open();
}

KeyValueStore::KeyValueStore() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
KeyValueStore::~KeyValueStore() = default;

int KeyValueStore::GetInt(const std::string& key, int defaultValue) const {
    return impl_->Get(key, defaultValue);
}
float KeyValueStore::GetFloat(const std::string& key, float defaultValue) const {
    return impl_->Get(key, defaultValue);
}
std::string KeyValueStore::GetString(const std::string& key, const std::string& defaultValue) const {
    return impl_->Get(key, defaultValue);
}

void KeyValueStore::SetInt(const std::string& key, int value) {
    impl_->Set(key, value);
}
void KeyValueStore::SetFloat(const std::string& key, float value) {
    impl_->Set(key, value);
}
void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    impl_->Set(key, value);
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return impl_->values.count(key) != 0;
}

void KeyValueStore::DeleteKey(const std::string& key) {
    // An absent key is not marked, so deleting it causes no write. A key set and deleted between
    // Saves is marked, and its DELETE may match no row, which is no error.
    if (impl_->values.erase(key) != 0 && impl_->db) impl_->dirty.insert(key);
}

// Earlier dirty keys can be dropped because emptying the table covers them; keys set afterwards
// are marked anew.
void KeyValueStore::DeleteAll() {
    impl_->values.clear();
    impl_->dirty.clear();
    if (impl_->db) impl_->clearPending = true;
}

void KeyValueStore::Save() {
    impl_->Save();
}

std::map<std::string, KeyValueStore::Value> KeyValueStore::All() const {
    return impl_->values;
}

namespace {

// The error_code form turns a failed creation into a StoreError. An existing directory is no
// error, and without `create` the path is returned unchecked.
std::string InDir(const std::filesystem::path& dir, bool create) {
    std::error_code ec;
    if (create) std::filesystem::create_directories(dir, ec);
    if (ec) throw StoreError("cannot create directory '" + dir.string() + "': " + ec.message());
    return (dir / "prefs.sqlite").string();
}

}  // namespace

std::string KeyValueStore::DefaultPath(bool createDir) {
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory convention asks.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME set to "data" this test fails and HOME decides.
    if (xdg && xdg[0] == '/') return InDir(std::filesystem::path(xdg) / "ironvale", createDir);
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0')
        throw StoreError("cannot place the key-value store: neither XDG_DATA_HOME nor HOME is set");
    return InDir(std::filesystem::path(home) / ".local" / "share" / "ironvale", createDir);
}

std::string KeyValueStore::PathInDir(const std::string& dir, bool createDir) {
    return InDir(dir, createDir);
}

}  // namespace engine
