#include "platform/prefs/sqlite_prefs.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "platform/log/log.hpp"

namespace jf {
namespace {

namespace fs = std::filesystem;

// Marks the file as ours in the database header ("JFST"), so another program's database is
// recognised even when it happens to have a table of the same name.
constexpr int kApplicationId = 0x4A465354;
constexpr int kSchemaVersion = 1;
// How long a write waits for another copy of the game holding the database before it gives up.
constexpr int kBusyTimeoutMs = 1000;

// One row per key. The checks keep kind and value in step, so a row always reads back as the
// kind it claims; a NaN float is stored as NULL (SQLite turns NaN into NULL anyway).
constexpr const char* kCreateTable =
    "CREATE TABLE prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL, "
    "value, "
    "CHECK ((kind = 1 AND typeof(value) = 'integer') OR "
    "(kind = 2 AND typeof(value) IN ('real', 'null')) OR "
    "(kind = 3 AND typeof(value) = 'text'))"
    ") WITHOUT ROWID";

constexpr const char* kSidecarSuffixes[] = {"-wal", "-shm", "-journal"};

// Why a database could not be used: damaged ones are moved aside, the rest are left alone.
struct OpenProblem {
    bool damaged = false;
    std::string reason;
};

bool IsDamageCode(int rc, bool fileExists) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return true;
        case SQLITE_CANTOPEN: return fileExists;
        default: return false;
    }
}

OpenProblem ProblemFrom(sqlite3* db, int rc, const std::string& path) {
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return OpenProblem{IsDamageCode(rc, exists), std::move(reason)};
}

// Runs a statement that returns nothing of interest.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Resets a cached statement when a call is done with it, whatever path the call leaves by.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement;
};

// A one-off statement, finalised when it goes out of scope.
class OneShot {
public:
    OneShot(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~OneShot() { sqlite3_finalize(statement); }
    OneShot(const OneShot&) = delete;
    OneShot& operator=(const OneShot&) = delete;

    int rc = SQLITE_OK;
    sqlite3_stmt* statement = nullptr;
};

// Reads the single integer a query returns, or the failing result code.
int QueryInt(sqlite3* db, const char* sql, long long& out) {
    OneShot query(db, sql);
    if (query.rc != SQLITE_OK) return query.rc;
    const int rc = sqlite3_step(query.statement);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    out = sqlite3_column_int64(query.statement, 0);
    return SQLITE_OK;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// Binds bytes as text; a view without storage binds as the empty text, never as NULL.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

// The UTC time as 20250131T235959Z, for the name of a moved-aside file.
std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    const size_t length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &parts);
    return std::string(text.data(), length);
}

// Moves the database and its side files out of the way. Returns the new name of the database,
// or nothing with `error` set when something could not be moved.
std::optional<std::string> MoveAside(const std::string& path, std::string& error) {
    const std::string stem = path + ".damaged-" + UtcStamp();
    std::string aside = stem;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) {
        aside = stem + "-" + std::to_string(n);
    }
    if (fs::exists(path, ec)) {
        fs::rename(path, aside, ec);
        if (ec) {
            error = "moving it to " + aside + " failed: " + ec.message();
            return std::nullopt;
        }
    }
    for (const char* suffix : kSidecarSuffixes) {
        const std::string sidecar = path + suffix;
        if (!fs::exists(sidecar, ec)) continue;
        fs::rename(sidecar, aside + suffix, ec);
        if (ec) {
            error = "moving " + sidecar + " aside failed: " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

// Names of the tables in the database, for telling what a foreign database holds.
std::string TableNames(sqlite3* db) {
    OneShot query(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
    std::string names;
    if (query.rc != SQLITE_OK) return names;
    while (sqlite3_step(query.statement) == SQLITE_ROW) {
        if (!names.empty()) names += ", ";
        names += ColumnText(query.statement, 0);
    }
    return names.empty() ? "none" : names;
}

// Whether the existing schema is ours. Returns the problem, or nothing when it is.
std::optional<OpenProblem> CheckSchema(sqlite3* db, const std::string& path) {
    long long applicationId = 0;
    long long version = 0;
    if (int rc = QueryInt(db, "PRAGMA application_id", applicationId); rc != SQLITE_OK) {
        return ProblemFrom(db, rc, path);
    }
    if (int rc = QueryInt(db, "PRAGMA user_version", version); rc != SQLITE_OK) {
        return ProblemFrom(db, rc, path);
    }
    if (applicationId != kApplicationId) {
        return OpenProblem{true,
                           "it is another program's SQLite database (tables: " + TableNames(db) + ")"};
    }
    if (version != kSchemaVersion) {
        return OpenProblem{true,
                           "it has settings of an unknown layout (version " + std::to_string(version) + ")"};
    }
    struct Column {
        const char* name;
        const char* type;
        int notNull;
        int primaryKey;
    };
    constexpr Column kColumns[] = {{"key", "TEXT", 1, 1}, {"kind", "INTEGER", 1, 0}, {"value", "", 0, 0}};
    OneShot info(db, "PRAGMA table_info(prefs)");
    if (info.rc != SQLITE_OK) return ProblemFrom(db, info.rc, path);
    size_t count = 0;
    bool matches = true;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(info.statement)) == SQLITE_ROW) {
        if (count < std::size(kColumns)) {
            const Column& want = kColumns[count];
            matches = matches && ColumnText(info.statement, 1) == want.name &&
                      ColumnText(info.statement, 2) == want.type &&
                      sqlite3_column_int(info.statement, 3) == want.notNull &&
                      sqlite3_column_int(info.statement, 5) == want.primaryKey;
        }
        ++count;
    }
    if (rc != SQLITE_DONE) return ProblemFrom(db, rc, path);
    if (count == 0) return OpenProblem{true, "its settings table is missing"};
    if (!matches || count != std::size(kColumns)) {
        return OpenProblem{true, "its settings table has the wrong columns"};
    }
    return std::nullopt;
}

}  // namespace

namespace detail {

// The open database with the statements every call uses.
struct SqliteConnection {
    std::string path;
    bool persistent = false;
    sqlite3* db = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* all = nullptr;

    ~SqliteConnection() {
        for (sqlite3_stmt* statement : {has, get, set, remove, removeAll, all}) sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // Prepares the statements every call uses, once for the store's life.
    int Prepare() {
        const std::pair<sqlite3_stmt**, const char*> statements[] = {
            {&has, "SELECT 1 FROM prefs WHERE key = ?1"},
            {&get, "SELECT kind, value FROM prefs WHERE key = ?1"},
            {&set, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
            {&remove, "DELETE FROM prefs WHERE key = ?1"},
            {&removeAll, "DELETE FROM prefs"},
            {&all, "SELECT key, kind, value FROM prefs ORDER BY key"},
        };
        for (const auto& [slot, sql] : statements) {
            const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
        return SQLITE_OK;
    }

    // Logs a failed call; the caller then answers with its default or false.
    void Report(std::string_view action, std::string_view key) const {
        std::string text = "settings database " + path + ": could not " + std::string(action);
        if (!key.empty()) text += " \"" + std::string(key) + "\"";
        text += ": ";
        text += db ? sqlite3_errmsg(db) : "no database";
        Log::Error(text);
    }

    // Steps a reading statement bound to `key` to its row; false when absent or on failure.
    bool Find(sqlite3_stmt* statement, std::string_view key) const {
        if (!statement || BindText(statement, 1, key) != SQLITE_OK) return false;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Report("read", key);
        return false;
    }

    // Runs a writing statement (bindings set) and tells whether it was committed.
    bool Commit(sqlite3_stmt* statement, std::string_view action, std::string_view key) const {
        if (sqlite3_step(statement) == SQLITE_DONE) return true;
        Report(action, key);
        return false;
    }

    // Binds key and kind of the upsert; the caller binds the value and commits.
    bool BindSet(std::string_view key, PrefKind kind) const {
        return set && BindText(set, 1, key) == SQLITE_OK &&
               sqlite3_bind_int(set, 2, static_cast<int>(kind)) == SQLITE_OK;
    }

    // The row of `key` when it holds `kind`, positioned on the cached read statement.
    bool FindKind(std::string_view key, PrefKind kind) const {
        return Find(get, key) && sqlite3_column_int(get, 0) == static_cast<int>(kind);
    }
};

}  // namespace detail

namespace {

// Opens `name` and makes it a usable settings database, or says why it cannot be; `path` is
// the file named in messages.
std::unique_ptr<detail::SqliteConnection> TryOpen(const std::string& name, const std::string& path,
                                                  OpenProblem& problem) {
    auto impl = std::make_unique<detail::SqliteConnection>();
    impl->path = path;
    impl->persistent = true;
    const int openRc =
        sqlite3_open_v2(name.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3* db = impl->db;
    if (openRc != SQLITE_OK) {
        problem = ProblemFrom(db, openRc, path);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file proves to be ours, closing must not fold its log into it or delete the
    // log: a damaged database is moved aside with its log just as they were.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto fail = [&](int rc) {
        problem = ProblemFrom(db, rc, path);
        return nullptr;
    };

    // Read-only checks first, so nothing is written into a file that turns out not to be ours.
    {
        OneShot check(db, "PRAGMA quick_check");
        if (check.rc != SQLITE_OK) return fail(check.rc);
        const int rc = sqlite3_step(check.statement);
        if (rc != SQLITE_ROW) return fail(rc);
        std::string verdict = ColumnText(check.statement, 0);
        if (verdict != "ok") {
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            problem = OpenProblem{true, "it failed its integrity check: " + verdict};
            return nullptr;
        }
    }
    long long tables = 0;
    if (int rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", tables); rc != SQLITE_OK) return fail(rc);
    if (tables != 0) {
        if (auto wrong = CheckSchema(db, path)) {
            problem = *wrong;
            return nullptr;
        }
    }

    // The write-ahead log syncs once per commit; with full sync a commit that returned is on
    // disk even after a power loss. Where the log cannot be used SQLite keeps its rollback
    // journal, which full sync makes just as safe.
    if (int rc = Exec(db, "PRAGMA journal_mode = WAL"); rc != SQLITE_OK) return fail(rc);
    if (int rc = Exec(db, "PRAGMA synchronous = FULL"); rc != SQLITE_OK) return fail(rc);

    if (tables == 0) {
        if (int rc = Exec(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return fail(rc);
        long long now = 0;
        int rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", now);
        if (rc == SQLITE_OK && now == 0) {
            const std::string setup = std::string(kCreateTable) + "; PRAGMA application_id = " +
                                      std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                                      std::to_string(kSchemaVersion) + ";";
            rc = Exec(db, setup.c_str());
        }
        if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
        if (rc != SQLITE_OK) {
            OpenProblem failed = ProblemFrom(db, rc, path);
            Exec(db, "ROLLBACK");
            problem = failed;
            return nullptr;
        }
        if (now != 0) {
            // Another copy of the game made the database meanwhile: it must be ours too.
            if (auto wrong = CheckSchema(db, path)) {
                problem = *wrong;
                return nullptr;
            }
        }
    }

    if (int rc = impl->Prepare(); rc != SQLITE_OK) return fail(rc);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return impl;
}

}  // namespace

SqlitePrefs::SqlitePrefs(std::unique_ptr<detail::SqliteConnection> connection)
    : impl(std::move(connection)) {}

SqlitePrefs::~SqlitePrefs() = default;

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
    auto inMemory = [&path](const std::string& reason) {
        Log::Error("settings database " + path + ": " + reason +
                   "; this run keeps its settings in memory only and saves none of them");
        OpenProblem ignored;
        std::unique_ptr<detail::SqliteConnection> impl = TryOpen(":memory:", path, ignored);
        if (!impl) {
            impl = std::make_unique<detail::SqliteConnection>();
            impl->path = path;
        }
        impl->persistent = false;
        return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
    };
    auto onDisk = [](std::unique_ptr<detail::SqliteConnection> impl) {
        return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
    };

    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) return inMemory("its folder " + folder.string() + " cannot be made: " + ec.message());
    }

    OpenProblem problem;
    if (auto impl = TryOpen(path, path, problem)) return onDisk(std::move(impl));
    if (!problem.damaged) return inMemory(problem.reason);

    std::string moveError;
    const std::optional<std::string> aside = MoveAside(path, moveError);
    if (!aside) return inMemory("it is damaged (" + problem.reason + ") and " + moveError);
    Log::Error("settings database " + path + " is damaged (" + problem.reason + "); moved it to " +
               *aside + " and starting with fresh settings");

    OpenProblem fresh;
    if (auto impl = TryOpen(path, path, fresh)) return onDisk(std::move(impl));
    return inMemory("a fresh database cannot be made: " + fresh.reason);
}

const std::string& SqlitePrefs::Path() const { return impl->path; }

bool SqlitePrefs::IsPersistent() const { return impl->persistent; }

bool SqlitePrefs::HasKey(std::string_view key) const {
    if (!impl->has) return false;
    StatementUse use(impl->has);
    return impl->Find(impl->has, key);
}

int SqlitePrefs::GetInt(std::string_view key, int def) const {
    if (!impl->get) return def;
    StatementUse use(impl->get);
    if (!impl->FindKind(key, PrefKind::Int)) return def;
    return sqlite3_column_int(impl->get, 1);
}

float SqlitePrefs::GetFloat(std::string_view key, float def) const {
    if (!impl->get) return def;
    StatementUse use(impl->get);
    if (!impl->FindKind(key, PrefKind::Float)) return def;
    if (sqlite3_column_type(impl->get, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(impl->get, 1));
}

std::string SqlitePrefs::GetString(std::string_view key, std::string_view def) const {
    if (!impl->get) return std::string(def);
    StatementUse use(impl->get);
    if (!impl->FindKind(key, PrefKind::Text)) return std::string(def);
    return ColumnText(impl->get, 1);
}

bool SqlitePrefs::SetInt(std::string_view key, int value) {
    if (!impl->set) return false;
    StatementUse use(impl->set);
    if (!impl->BindSet(key, PrefKind::Int) || sqlite3_bind_int(impl->set, 3, value) != SQLITE_OK) {
        impl->Report("store", key);
        return false;
    }
    return impl->Commit(impl->set, "store", key);
}

bool SqlitePrefs::SetFloat(std::string_view key, float value) {
    if (!impl->set) return false;
    StatementUse use(impl->set);
    const int bound = std::isnan(value) ? sqlite3_bind_null(impl->set, 3)
                                        : sqlite3_bind_double(impl->set, 3, static_cast<double>(value));
    if (!impl->BindSet(key, PrefKind::Float) || bound != SQLITE_OK) {
        impl->Report("store", key);
        return false;
    }
    return impl->Commit(impl->set, "store", key);
}

bool SqlitePrefs::SetString(std::string_view key, std::string_view value) {
    if (!impl->set) return false;
    StatementUse use(impl->set);
    if (!impl->BindSet(key, PrefKind::Text) || BindText(impl->set, 3, value) != SQLITE_OK) {
        impl->Report("store", key);
        return false;
    }
    return impl->Commit(impl->set, "store", key);
}

bool SqlitePrefs::DeleteKey(std::string_view key) {
    if (!impl->remove) return false;
    StatementUse use(impl->remove);
    if (BindText(impl->remove, 1, key) != SQLITE_OK) {
        impl->Report("delete", key);
        return false;
    }
    return impl->Commit(impl->remove, "delete", key);
}

bool SqlitePrefs::DeleteAll() {
    if (!impl->removeAll) return false;
    StatementUse use(impl->removeAll);
    return impl->Commit(impl->removeAll, "delete every key", {});
}

std::vector<Prefs::Entry> SqlitePrefs::All() const {
    std::vector<Entry> entries;
    if (!impl->all) return entries;
    StatementUse use(impl->all);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(impl->all)) == SQLITE_ROW) {
        Entry entry{ColumnText(impl->all, 0), 0};
        switch (static_cast<PrefKind>(sqlite3_column_int(impl->all, 1))) {
            case PrefKind::Int: entry.value = sqlite3_column_int(impl->all, 2); break;
            case PrefKind::Float:
                entry.value = sqlite3_column_type(impl->all, 2) == SQLITE_NULL
                                  ? std::numeric_limits<float>::quiet_NaN()
                                  : static_cast<float>(sqlite3_column_double(impl->all, 2));
                break;
            case PrefKind::Text: entry.value = ColumnText(impl->all, 2); break;
        }
        entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) impl->Report("list the keys", {});
    return entries;
}

}  // namespace jf
