#pragma once
// The settings store on disk: one SQLite database file in the user's data directory.

#include <memory>
#include <string>

#include "platform/prefs/prefs.hpp"

namespace jf {

namespace detail {
struct SqliteConnection;
}  // namespace detail

/// The settings store kept in a SQLite database. Every write is committed and synced to disk
/// before the call returns (write-ahead log with full sync), so an acknowledged value survives
/// the process being killed and the machine losing power.
///
/// Opening never fails, and every fault it meets is said in one error line that names the file:
/// - A file that opens but is damaged (not a database, a failed integrity check, the tables of
///   another program) is moved aside to `<file>.damaged-<UTC time>` together with its -wal,
///   -shm and -journal files, and the store starts on a fresh database.
/// - One bad row is not a damaged file: a row whose key, kind or value is wrong (a text where an
///   int belongs, an int too large for an int, an unknown kind) is repaired where its value
///   still says what it was, else dropped, with a warning for each; the other rows are kept.
/// - A file that cannot be written (a read-only file or folder, another user's file) is read
///   where it can be: the store plays on its settings and keeps every change in memory only,
///   leaving the file as it is. One that cannot even be read, or cannot be created, leaves the
///   store with fresh settings in memory only.
class SqlitePrefs final : public Prefs {
public:
    /// Opens or creates the database at `path`, creating its parent folders; never null.
    static std::unique_ptr<SqlitePrefs> Open(const std::string& path);

    /// Reads the database at `path` into a store in memory without changing anything on disk:
    /// no folder or file is made, moved or repaired (bad rows are left out or read repaired in
    /// the copy, with a warning for each). An empty store when there is no file; null with
    /// `error` set (one line naming the file and the fault) when it cannot be read or is damaged.
    static std::unique_ptr<SqlitePrefs> OpenReadOnly(const std::string& path, std::string& error);

    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    /// The database file this store was asked to open.
    const std::string& Path() const;

    /// True when writes reach the database file; false when this run keeps them in memory.
    bool IsPersistent() const;

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int def = 0) const override;
    float GetFloat(std::string_view key, float def = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view def = "") const override;
    bool SetInt(std::string_view key, int value) override;
    bool SetFloat(std::string_view key, float value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;
    bool WriteAll(const std::vector<Entry>& entries) override;
    std::vector<Entry> All() const override;

private:
    explicit SqlitePrefs(std::unique_ptr<detail::SqliteConnection> impl);

    std::unique_ptr<detail::SqliteConnection> impl;
};

}  // namespace jf
