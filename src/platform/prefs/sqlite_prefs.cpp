#include "platform/prefs/sqlite_prefs.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <utility>

#include "platform/log/log.hpp"
#include "platform/prefs/sqlite_prefs_rows.hpp"

namespace jf {
namespace {

namespace fs = std::filesystem;
using sqlite_rows::BadRows;
using sqlite_rows::ClampToInt;
using sqlite_rows::ToFloat;
using sqlite_rows::CheckRow;
using sqlite_rows::Printable;
using sqlite_rows::RawRow;
using sqlite_rows::RowVerdict;
using sqlite_rows::WarnAboutRow;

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

// Why a database could not be used: a file that opens and fails its checks is damaged and is
// moved aside; one that cannot be opened or written is left alone.
struct OpenProblem {
    bool damaged = false;
    std::string reason;
};

bool IsDamageCode(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return true;
        default: return false;
    }
}

// SQLite's message, with the system's reason where a file could not be opened.
std::string Reason(sqlite3* db, int rc) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int error = db ? sqlite3_system_errno(db) : 0;
    const int primary = rc & 0xff;
    if ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) && error != 0) {
        reason += " (" + std::string(std::strerror(error)) + ")";
    }
    return reason;
}

OpenProblem ProblemFrom(sqlite3* db, int rc) { return OpenProblem{IsDamageCode(rc), Reason(db, rc)}; }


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

// Binds a value of any kind; a NaN float binds as NULL.
int BindValue(sqlite3_stmt* statement, int index, const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return sqlite3_bind_int(statement, index, *i);
    if (const float* f = std::get_if<float>(&value)) {
        return std::isnan(*f) ? sqlite3_bind_null(statement, index)
                              : sqlite3_bind_double(statement, index, static_cast<double>(*f));
    }
    return BindText(statement, index, std::get<std::string>(value));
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
std::optional<OpenProblem> CheckSchema(sqlite3* db) {
    long long applicationId = 0;
    long long version = 0;
    if (int rc = QueryInt(db, "PRAGMA application_id", applicationId); rc != SQLITE_OK) {
        return ProblemFrom(db, rc);
    }
    if (int rc = QueryInt(db, "PRAGMA user_version", version); rc != SQLITE_OK) {
        return ProblemFrom(db, rc);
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
    if (info.rc != SQLITE_OK) return ProblemFrom(db, info.rc);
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
    if (rc != SQLITE_DONE) return ProblemFrom(db, rc);
    if (count == 0) return OpenProblem{true, "its settings table is missing"};
    if (!matches || count != std::size(kColumns)) {
        return OpenProblem{true, "its settings table has the wrong columns"};
    }
    return std::nullopt;
}

// SQLite's own check of the file's structure. A bad row is not a damaged file: the row check
// drops or repairs it alone, so the rows' CHECK constraint is left out here and a NULL in a
// column of the settings table is left to the row check too.
std::optional<OpenProblem> CheckStructure(sqlite3* db) {
    if (int rc = Exec(db, "PRAGMA ignore_check_constraints = ON"); rc != SQLITE_OK) return ProblemFrom(db, rc);
    std::string faults;
    int rc = SQLITE_OK;
    {
        OneShot check(db, "PRAGMA quick_check");
        rc = check.rc;
        while (check.rc == SQLITE_OK && (rc = sqlite3_step(check.statement)) == SQLITE_ROW) {
            std::string line = ColumnText(check.statement, 0);
            if (line == "ok" || line.starts_with("NULL value in prefs.")) continue;
            std::replace(line.begin(), line.end(), '\n', ' ');
            if (!faults.empty()) faults += " ";
            faults += line;
        }
    }
    // The check's own report says more than the error code it may end with.
    std::optional<OpenProblem> problem;
    if (!faults.empty()) {
        problem = OpenProblem{true, "it failed its integrity check: " + faults};
    } else if (rc != SQLITE_DONE) {
        problem = ProblemFrom(db, rc);
    }
    if (int off = Exec(db, "PRAGMA ignore_check_constraints = OFF"); off != SQLITE_OK && !problem) {
        problem = ProblemFrom(db, off);
    }
    return problem;
}

// A URI that opens `path` for reading only. Without a write-ahead log beside it the file is
// opened as immutable, which reads it without making a log or lock file in its folder.
std::string ReadOnlyUri(const std::string& path, bool immutable) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    std::string uri = "file://";
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : absolute.string()) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::strchr("/-._~", c)) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 15];
        }
    }
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

// Every row of the settings table, or nothing with `rc` set when they cannot be read.
std::optional<std::vector<RawRow>> ReadRows(sqlite3* db, int& rc) {
    OneShot query(db, "SELECT key, kind, value FROM prefs");
    rc = query.rc;
    if (rc != SQLITE_OK) return std::nullopt;
    std::vector<RawRow> rows;
    while ((rc = sqlite3_step(query.statement)) == SQLITE_ROW) {
        sqlite3_stmt* q = query.statement;
        RawRow row;
        row.keyType = sqlite3_column_type(q, 0);
        if (row.keyType != SQLITE_NULL) {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(q, 0));
            row.key.assign(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(q, 0)));
        }
        row.kindType = sqlite3_column_type(q, 1);
        row.kind = sqlite3_column_int64(q, 1);
        row.valueType = sqlite3_column_type(q, 2);
        row.integer = sqlite3_column_int64(q, 2);
        row.real = sqlite3_column_double(q, 2);
        if (row.valueType == SQLITE_TEXT || row.valueType == SQLITE_BLOB) {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(q, 2));
            row.bytes.assign(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(q, 2)));
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return std::nullopt;
    rc = SQLITE_OK;
    return rows;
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
        if (!key.empty()) text += " \"" + Printable(key) + "\"";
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

    // The row of `key` when it holds a value of `kind`, positioned on the cached read
    // statement. A row whose value does not match its kind (written by another program after
    // the row check) reads as holding no kind of ours.
    bool FindKind(std::string_view key, PrefKind kind) const {
        if (!Find(get, key) || sqlite3_column_int64(get, 0) != static_cast<int>(kind)) return false;
        const int type = sqlite3_column_type(get, 1);
        switch (kind) {
            case PrefKind::Int: return type == SQLITE_INTEGER;
            case PrefKind::Float: return type == SQLITE_FLOAT || type == SQLITE_NULL;
            default: return type == SQLITE_TEXT;
        }
    }

    // Stores `value` under `key` without a transaction of its own; false when refused, with
    // the refusal logged.
    bool Upsert(std::string_view key, const PrefValue& value) const {
        if (!set) return false;
        StatementUse use(set);
        int bound = BindText(set, 1, key);
        if (bound == SQLITE_OK) bound = sqlite3_bind_int(set, 2, static_cast<int>(KindOf(value)));
        if (bound == SQLITE_OK) bound = BindValue(set, 3, value);
        if (bound == SQLITE_OK && sqlite3_step(set) == SQLITE_DONE) return true;
        Report("store", key);
        return false;
    }

    // Runs a writing statement (bindings set) and tells whether it was committed.
    bool Commit(sqlite3_stmt* statement, std::string_view action, std::string_view key) const {
        if (sqlite3_step(statement) == SQLITE_DONE) return true;
        Report(action, key);
        return false;
    }
};

}  // namespace detail

namespace {

enum class Access { ReadWrite, ReadOnly };

// Why `folder` may not be written, or nothing when it may.
std::optional<std::string> FolderRefusal(const fs::path& folder) {
    const fs::path shown = folder.empty() ? fs::path(".") : folder;
    if (access(shown.c_str(), W_OK | X_OK) == 0) return std::nullopt;
    return "its folder " + shown.string() + " may not be written (" + std::strerror(errno) + ")";
}

// Drops or repairs the bad rows of the settings table in the file, all in one transaction,
// with a warning for each; the problem when the file refuses the repair.
std::optional<OpenProblem> RepairRows(sqlite3* db, const std::string& path) {
    int rc = SQLITE_OK;
    const std::optional<std::vector<RawRow>> rows = ReadRows(db, rc);
    if (!rows) return ProblemFrom(db, rc);
    const auto bad = BadRows(*rows);
    if (bad.empty()) return std::nullopt;

    auto failed = [&](int code) {
        OpenProblem problem = ProblemFrom(db, code);
        problem.damaged = false;
        problem.reason = "its bad rows cannot be repaired: " + problem.reason;
        Exec(db, "ROLLBACK");
        return problem;
    };
    if (rc = Exec(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return failed(rc);
    OneShot remove(db, "DELETE FROM prefs WHERE key IS ?1");
    OneShot insert(db, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    if (remove.rc != SQLITE_OK) return failed(remove.rc);
    if (insert.rc != SQLITE_OK) return failed(insert.rc);
    for (const auto& [row, verdict] : bad) {
        sqlite3_reset(remove.statement);
        if (row.keyType == SQLITE_NULL) {
            rc = sqlite3_bind_null(remove.statement, 1);
        } else if (row.keyType == SQLITE_TEXT) {
            rc = BindText(remove.statement, 1, row.key);
        } else {
            rc = sqlite3_bind_blob64(remove.statement, 1, row.key.data(), row.key.size(), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK || (rc = sqlite3_step(remove.statement)) != SQLITE_DONE) return failed(rc);
        if (verdict.action == RowVerdict::Action::Drop) continue;
        sqlite3_reset(insert.statement);
        rc = BindText(insert.statement, 1, verdict.key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(insert.statement, 2, static_cast<int>(KindOf(verdict.value)));
        if (rc == SQLITE_OK) rc = BindValue(insert.statement, 3, verdict.value);
        if (rc != SQLITE_OK || (rc = sqlite3_step(insert.statement)) != SQLITE_DONE) return failed(rc);
    }
    if (rc = Exec(db, "COMMIT"); rc != SQLITE_OK) return failed(rc);
    for (const auto& [row, verdict] : bad) WarnAboutRow(path, row, verdict, true);
    return std::nullopt;
}

// Opens `name` and checks that it is a usable settings database, or says why it is not;
// `path` is the file named in messages. Read-write, it also makes an empty file ours and
// repairs bad rows; read-only, it changes nothing and prepares no statements (the caller
// copies the rows out).
std::unique_ptr<detail::SqliteConnection> TryOpen(const std::string& name, const std::string& path,
                                                  Access access, OpenProblem& problem) {
    auto impl = std::make_unique<detail::SqliteConnection>();
    impl->path = path;
    impl->persistent = true;
    const int flags = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                  : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    const int openRc = sqlite3_open_v2(name.c_str(), &impl->db, flags, nullptr);
    sqlite3* db = impl->db;
    if (openRc != SQLITE_OK) {
        problem = ProblemFrom(db, openRc);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file proves to be ours, closing must not fold its log into it or delete the
    // log: a damaged database is moved aside with its log just as they were.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto fail = [&](int rc) {
        problem = ProblemFrom(db, rc);
        return nullptr;
    };
    // SQLite opens a file it may not write for reading only, and would say so only at the first
    // write; reading it here could leave a log and lock file behind in the folder.
    if (access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 1) {
        problem = OpenProblem{false, "the file may be read but not written"};
        return nullptr;
    }

    // Read-only checks first, so nothing is written into a file that turns out not to be ours.
    if (auto wrong = CheckStructure(db)) {
        problem = *wrong;
        return nullptr;
    }
    long long tables = 0;
    if (int rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", tables); rc != SQLITE_OK) return fail(rc);
    if (tables != 0) {
        if (auto wrong = CheckSchema(db)) {
            problem = *wrong;
            return nullptr;
        }
    }
    if (access == Access::ReadOnly) return impl;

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
            OpenProblem failed = ProblemFrom(db, rc);
            Exec(db, "ROLLBACK");
            problem = failed;
            return nullptr;
        }
        if (now != 0) {
            // Another copy of the game made the database meanwhile: it must be ours too.
            if (auto wrong = CheckSchema(db)) {
                problem = *wrong;
                return nullptr;
            }
        }
    }
    if (auto refused = RepairRows(db, path)) {
        problem = *refused;
        return nullptr;
    }

    if (int rc = impl->Prepare(); rc != SQLITE_OK) return fail(rc);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return impl;
}

// A store in memory only, empty; `path` is the file named in messages.
std::unique_ptr<detail::SqliteConnection> MemoryConnection(const std::string& path) {
    OpenProblem ignored;
    std::unique_ptr<detail::SqliteConnection> impl = TryOpen(":memory:", path, Access::ReadWrite, ignored);
    if (!impl) {
        impl = std::make_unique<detail::SqliteConnection>();
        impl->path = path;
    }
    impl->persistent = false;
    return impl;
}

// Reads the file at `path` without changing anything on disk into a store in memory, with
// its bad rows left out or repaired in the copy (a warning for each); null with `problem` set
// when the file cannot be read or is damaged.
std::unique_ptr<detail::SqliteConnection> ReadCopy(const std::string& path, OpenProblem& problem) {
    std::error_code ec;
    const bool withLog = fs::exists(path + "-wal", ec);
    std::unique_ptr<detail::SqliteConnection> file =
        TryOpen(ReadOnlyUri(path, !withLog), path, Access::ReadOnly, problem);
    if (!file) return nullptr;
    long long tables = 0;
    if (int rc = QueryInt(file->db, "SELECT count(*) FROM sqlite_schema", tables); rc != SQLITE_OK) {
        problem = ProblemFrom(file->db, rc);
        return nullptr;
    }
    std::vector<RawRow> rows;
    if (tables != 0) {
        int rc = SQLITE_OK;
        std::optional<std::vector<RawRow>> read = ReadRows(file->db, rc);
        if (!read) {
            problem = ProblemFrom(file->db, rc);
            return nullptr;
        }
        rows = std::move(*read);
    }
    file.reset();

    std::unique_ptr<detail::SqliteConnection> copy = MemoryConnection(path);
    if (!copy->set) {
        problem = OpenProblem{false, "no memory for a copy of its settings"};
        return nullptr;
    }
    std::set<std::string, std::less<>> textKeys;
    for (const RawRow& row : rows) {
        if (row.keyType == SQLITE_TEXT) textKeys.insert(row.key);
    }
    for (const RawRow& row : rows) {
        const RowVerdict verdict = CheckRow(row, textKeys);
        if (verdict.action != RowVerdict::Action::Keep) WarnAboutRow(path, row, verdict, false);
        if (verdict.action != RowVerdict::Action::Drop) copy->Upsert(verdict.key, verdict.value);
    }
    return copy;
}

}  // namespace

SqlitePrefs::SqlitePrefs(std::unique_ptr<detail::SqliteConnection> connection)
    : impl(std::move(connection)) {}

SqlitePrefs::~SqlitePrefs() = default;

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
    auto store = [](std::unique_ptr<detail::SqliteConnection> impl) {
        return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
    };
    auto fresh = [&](const std::string& why, bool fileLeft) {
        Log::Error("settings database " + path + " " + why +
                   "; this run starts with fresh settings, keeps them in memory only and saves none of them" +
                   (fileLeft ? "; the file is left as it is" : ""));
        return store(MemoryConnection(path));
    };

    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            return fresh("cannot be created: its folder " + folder.string() + " cannot be made: " + ec.message(), false);
        }
    }

    OpenProblem problem;
    if (auto impl = TryOpen(path, path, Access::ReadWrite, problem)) return store(std::move(impl));
    if (problem.damaged) {
        std::string moveError;
        const std::optional<std::string> aside = MoveAside(path, moveError);
        if (!aside) return fresh("is damaged (" + problem.reason + ") and " + moveError, true);
        Log::Error("settings database " + path + " is damaged (" + problem.reason + "); moved it to " +
                   *aside + " and starting with fresh settings");
        OpenProblem again;
        if (auto impl = TryOpen(path, path, Access::ReadWrite, again)) return store(std::move(impl));
        return fresh("cannot be made afresh: " + again.reason, false);
    }

    // The file cannot be opened for writing: play on what it holds, where it can be read. SQLite
    // often says only that some file could not be made; a folder that may not be written says why.
    const std::string why = FolderRefusal(folder).value_or(problem.reason);
    if (!fs::exists(fs::symlink_status(path, ec))) return fresh("cannot be created: " + why, false);
    OpenProblem reading;
    if (auto copy = ReadCopy(path, reading)) {
        Log::Error("settings database " + path + " cannot be written: " + why +
                   "; this run plays on the settings stored in it and keeps every change in memory only, "
                   "so changes are lost when the game closes; the file is left as it is");
        return store(std::move(copy));
    }
    if (reading.damaged) return fresh("is damaged (" + reading.reason + ") and cannot be written: " + why, true);
    return fresh("cannot be opened: " + reading.reason, true);
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::OpenReadOnly(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) {
        auto impl = MemoryConnection(path);
        if (!impl->set) {
            error = "settings database " + path + ": no memory for an empty store";
            return nullptr;
        }
        return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(impl)));
    }
    OpenProblem problem;
    if (auto copy = ReadCopy(path, problem)) return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(copy)));
    error = "settings database " + path + (problem.damaged ? " is damaged: " : " cannot be read: ") + problem.reason;
    return nullptr;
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
    return ClampToInt(sqlite3_column_int64(impl->get, 1));
}

float SqlitePrefs::GetFloat(std::string_view key, float def) const {
    if (!impl->get) return def;
    StatementUse use(impl->get);
    if (!impl->FindKind(key, PrefKind::Float)) return def;
    if (sqlite3_column_type(impl->get, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return ToFloat(sqlite3_column_double(impl->get, 1));
}

std::string SqlitePrefs::GetString(std::string_view key, std::string_view def) const {
    if (!impl->get) return std::string(def);
    StatementUse use(impl->get);
    if (!impl->FindKind(key, PrefKind::Text)) return std::string(def);
    return ColumnText(impl->get, 1);
}

bool SqlitePrefs::SetInt(std::string_view key, int value) { return impl->Upsert(key, value); }

bool SqlitePrefs::SetFloat(std::string_view key, float value) { return impl->Upsert(key, value); }

bool SqlitePrefs::SetString(std::string_view key, std::string_view value) {
    return impl->Upsert(key, std::string(value));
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

bool SqlitePrefs::WriteAll(const std::vector<Entry>& entries) {
    if (!impl->set) return false;
    if (entries.empty()) return true;
    sqlite3* db = impl->db;
    if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        impl->Report("store", entries.front().key);
        return false;
    }
    for (const Entry& entry : entries) {
        if (!impl->Upsert(entry.key, entry.value)) {
            Exec(db, "ROLLBACK");
            return false;
        }
    }
    if (Exec(db, "COMMIT") != SQLITE_OK) {
        impl->Report("store", entries.front().key);
        Exec(db, "ROLLBACK");
        return false;
    }
    return true;
}

std::vector<Prefs::Entry> SqlitePrefs::All() const {
    std::vector<Entry> entries;
    if (!impl->all) return entries;
    StatementUse use(impl->all);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(impl->all)) == SQLITE_ROW) {
        sqlite3_stmt* row = impl->all;
        const int type = sqlite3_column_type(row, 2);
        Entry entry{ColumnText(row, 0), 0};
        // A row whose value does not match its kind reads as no value of ours (see FindKind).
        switch (sqlite3_column_int64(row, 1)) {
            case static_cast<int>(PrefKind::Int):
                if (type != SQLITE_INTEGER) continue;
                entry.value = ClampToInt(sqlite3_column_int64(row, 2));
                break;
            case static_cast<int>(PrefKind::Float):
                if (type == SQLITE_NULL) {
                    entry.value = std::numeric_limits<float>::quiet_NaN();
                } else if (type == SQLITE_FLOAT) {
                    entry.value = ToFloat(sqlite3_column_double(row, 2));
                } else {
                    continue;
                }
                break;
            case static_cast<int>(PrefKind::Text):
                if (type != SQLITE_TEXT) continue;
                entry.value = ColumnText(row, 2);
                break;
            default: continue;
        }
        entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) impl->Report("list the keys", {});
    return entries;
}

}  // namespace jf
