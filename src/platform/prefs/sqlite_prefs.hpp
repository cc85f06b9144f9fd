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
/// Opening never fails: a database that cannot be opened or is damaged (not a database, a
/// failed integrity check, the tables of another program) is moved aside to
/// `<file>.damaged-<UTC time>` together with its -wal, -shm and -journal files, one error line
/// names the file and the fault, and the store starts on a fresh database. When not even a
/// fresh database can be made (an unwritable folder, the file locked by another program), the
/// store keeps this run's settings in memory only and says so in one error line.
class SqlitePrefs final : public Prefs {
public:
    /// Opens or creates the database at `path`, creating its parent folders; never null.
    static std::unique_ptr<SqlitePrefs> Open(const std::string& path);

    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    /// The database file this store was asked to open.
    const std::string& Path() const;

    /// True when writes reach the database file; false when this run fell back to memory.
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
    std::vector<Entry> All() const override;

private:
    explicit SqlitePrefs(std::unique_ptr<detail::SqliteConnection> impl);

    std::unique_ptr<detail::SqliteConnection> impl;
};

}  // namespace jf
