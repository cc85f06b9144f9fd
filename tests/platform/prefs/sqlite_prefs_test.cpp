// The SQLite settings store: writes that are on disk when they return, damaged files moved
// aside, and a store that works in memory when the disk refuses it.

#include "platform/prefs/sqlite_prefs.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

#include "platform/prefs/prefs_test_support.hpp"

namespace jf {
namespace {

namespace fs = std::filesystem;

// A path that cannot be opened gives an empty string rather than a failure, so callers cannot tell
// a missing file from an empty one by the result alone.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are in the file before the next step opens it. Bytes already at the path are replaced,
    // not appended to.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a path holds: a file's bytes, or a folder's names and contents, for telling that a
// moved file still holds everything it held and that a folder was left as it was.
std::string Contents(const fs::path& path) {
    // A folder's entries come back through this function, so nested folders are spelled out in
    // full. A path with nothing at it takes this branch too and counts as empty.
    if (!fs::is_directory(path)) return ReadBytes(path);
    std::vector<fs::path> entries(fs::directory_iterator(path), fs::directory_iterator{});
    // The order in which a folder lists its entries is unspecified. Without the sort, two
    // snapshots of an unchanged folder could differ.
    std::sort(entries.begin(), entries.end());
    std::string all;
    // Names are part of the text, so a file added, removed or renamed changes it even when no
    // bytes changed. A folder holding only `note.txt` with the bytes "kept" gives
    // "note.txt:kept;".
    for (const fs::path& entry : entries) all += entry.filename().string() + ":" + Contents(entry) + ";";
    return all;
}

// Runs SQL on a database file directly, as another program would.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it. The test is still
    // marked as failed, but its next lines run.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // `error` stays null when the SQL succeeds, and a null pointer must not be streamed as text,
    // hence the empty string in its place.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The files beside `path` whose name starts with the moved-aside prefix.
std::vector<fs::path> MovedAside(const std::string& path) {
    std::vector<fs::path> found;
    // For `settings.db` the prefix is "settings.db.damaged-". What follows it is left open, so the
    // tests do not depend on how the store picks the rest of the name.
    const std::string prefix = fs::path(path).filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    // A name sorts before the same name with "-wal" added, so after one move the first entry is
    // the database itself and its log comes later. The damage test relies on this when it takes
    // `aside[0]`.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SqlitePrefsTest, EachWriteIsVisibleToAnotherConnectionAtOnce) {
    test::ScratchDir dir;
    // Both stores stay open for the whole test. What the reader sees therefore cannot come from a
    // flush made when the writer closes.
    auto writer = SqlitePrefs::Open(dir / "settings.db");
    auto reader = SqlitePrefs::Open(dir / "settings.db");
    ASSERT_TRUE(writer->IsPersistent());
    ASSERT_TRUE(reader->IsPersistent());
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(writer->SetInt("LevelPlay", level));
        EXPECT_EQ(reader->GetInt("LevelPlay"), level);
    }
    ASSERT_TRUE(writer->SetFloat("TimeShowAds", 30.0f));
    // The default differs from the stored number, so a key the reader missed would show up as 45
    // instead of passing by accident.
    EXPECT_EQ(reader->GetFloat("TimeShowAds", 45.0f), 30.0f);
}

// One way to spoil the file at the database path. `make` builds the damage, `reason` is searched
// for as a part of the error line, and `name` becomes the last part of the test's name.
struct DamageCase {
    const char* name;
    // Puts the damaged thing at the database path.
    std::function<void(const std::string& path)> make;
    const char* reason;  // what the error line must say was wrong
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter.
// Without it, a failure would show the struct as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedDatabaseTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedDatabaseTest, IsMovedAsideAndAFreshStoreWorks) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    GetParam().make(path);
    // Taken before the store sees the file, for comparison with the moved copy. An empty
    // `walBefore` means there is no log content to compare later.
    const std::string before = Contents(path);
    const std::string walBefore = fs::exists(path + "-wal") ? ReadBytes(path + "-wal") : "";

    // The capture starts only after `make`, because some cases open a healthy store first and
    // lines from that must not count towards the single error expected below.
    test::LogCapture log;
    auto prefs = SqlitePrefs::Open(path);
    ASSERT_TRUE(prefs->IsPersistent());
    EXPECT_TRUE(prefs->All().empty());

    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path + " is damaged"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().reason), std::string::npos) << errors[0];

    const std::vector<fs::path> aside = MovedAside(path);
    ASSERT_FALSE(aside.empty());
    // The error line has to name the new location, so that a player's old settings can be found
    // again from the log.
    EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];
    EXPECT_EQ(Contents(aside[0]), before);
    if (!walBefore.empty()) {
        // SQLite looks for a write-ahead log under the database's name plus "-wal". The log must
        // move under the matching name, or the moved pair would no longer belong together.
        EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), walBefore);
    }

    ASSERT_TRUE(prefs->SetInt("Key", 5));
    // The store is closed before the path is opened again, so the 5 read below has to come from
    // the fresh file and not from this object's memory.
    prefs.reset();
    auto reopened = SqlitePrefs::Open(path);
    EXPECT_EQ(reopened->GetInt("Key"), 5);
    // Still the one line from the first start: the replacement file must not be taken for a
    // damaged one in its turn.
    EXPECT_EQ(log.Errors().size(), 1u);
}

// The last lambda turns each case's name into the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDatabaseTest,
    testing::Values(
        DamageCase{"GarbageBytes",
                   [](const std::string& path) {
                       std::string garbage;
                       // A fixed pattern keeps the test repeatable. Its first bytes are 11, 48 and
                       // 85, which is not the text an SQLite file starts with, so the header is
                       // refused.
                       for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 37 + 11) & 0xff);
                       WriteBytes(path, garbage);
                       WriteBytes(path + "-wal", "not a log either");
                   },
                   "file is not a database"},
        DamageCase{"AnotherProgramsDatabase",
                   [](const std::string& path) {
                       RunSql(path, "CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('ann');");
                   },
                   "another program's SQLite database (tables: users)"},
        DamageCase{"SameTableNameWithoutOurMark",
                   [](const std::string& path) {
                       // A table with the right name does not make the file the store's own. The
                       // expected reason is that of a foreign database, not the one about wrong
                       // columns.
                       RunSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT);");
                   },
                   "another program's SQLite database (tables: prefs)"},
        DamageCase{"OurDatabaseWithAnAlteredTable",
                   [](const std::string& path) {
                       // The store here is a temporary that is destroyed, and so closed, at the
                       // end of this statement. The table is altered only after that.
                       ASSERT_TRUE(SqlitePrefs::Open(path)->SetInt("Key", 3));
                       RunSql(path, "ALTER TABLE prefs RENAME COLUMN value TO payload;");
                   },
                   "its settings table has the wrong columns"},
        DamageCase{"OurDatabaseWithABrokenPage",
                   [](const std::string& path) {
                       {
                           // The inner block closes the store before the file's bytes are read and
                           // edited from outside.
                           auto prefs = SqlitePrefs::Open(path);
                           for (int i = 0; i < 50; ++i) prefs->SetString("Level" + std::to_string(i), "AQEAAAA=");
                       }
                       std::string bytes = ReadBytes(path);
                       // The edit below reaches into the second 4096 bytes, so the file must hold
                       // at least two pages of that size.
                       ASSERT_GE(bytes.size(), 8192u);
                       // SQLite counts pages from 1, so with 4096-byte pages offset 4096 is the
                       // start of page 2. Page 1, with the file header and the schema, stays
                       // intact: the file still opens as a database and the damage only shows in
                       // the integrity check, whose message names page 2.
                       for (size_t i = 4096; i < 4196; ++i) bytes[i] = static_cast<char>(0xA5);
                       WriteBytes(path, bytes);
                   },
                   "it failed its integrity check: *** in database main *** Page 2: "}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SqlitePrefsTest, AFolderThatCannotBeMadeFallsBackToMemory) {
    test::ScratchDir dir;
    WriteBytes(dir.path / "blocker", "a file where the data folder should be");
    // `blocker` is a regular file, so no folder can be made beneath it, whoever runs the test.
    // Permission bits would not stop root in the same way.
    const std::string path = dir / "blocker/jestfall/settings.db";

    test::LogCapture log;
    auto prefs = SqlitePrefs::Open(path);
    EXPECT_FALSE(prefs->IsPersistent());
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("in memory only"), std::string::npos) << errors[0];

    // A setter's true means the value was accepted, not that it is on disk. In this state
    // `IsPersistent` is what tells the two apart.
    EXPECT_TRUE(prefs->SetInt("Key", 2));
    EXPECT_TRUE(prefs->SetString("LevelWin", "AQ=="));
    EXPECT_EQ(prefs->GetInt("Key"), 2);
    EXPECT_EQ(prefs->GetString("LevelWin"), "AQ==");
    EXPECT_EQ(ReadBytes(dir.path / "blocker"), "a file where the data folder should be");
}

TEST(SqlitePrefsTest, AWriteTheDatabaseRefusesIsNotReportedAsStored) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    auto prefs = SqlitePrefs::Open(path);
    ASSERT_TRUE(prefs->SetInt("Key", 1));

    // Another program holds the write lock past the store's patience.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would wait until its first
    // write, and the store's own write would then go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        test::LogCapture log;
        EXPECT_FALSE(prefs->SetInt("Key", 2));
        // The refused 2 must not be visible through the store either, or the game would run on a
        // value that is gone at the next start.
        EXPECT_EQ(prefs->GetInt("Key"), 1);
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path + ": could not store \"Key\""), std::string::npos) << errors[0];
    }
    // The other connection changed nothing, so the commit only gives the lock back.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The same store object must work again once the lock is free, with no reopening. The second
    // store on the next line then checks that the 3 reached the file.
    EXPECT_TRUE(prefs->SetInt("Key", 3));
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("Key"), 3);
}

// The value the writer child stores as its write number `i`, of a kind that rotates.
PrefValue WrittenValue(int i) {
    // The value depends on `i` alone, so the parent can work out what the child stored without
    // being sent it: 0 gives the int -3, 1 the float 0.25 and 2 the text "level 2". Quarters of
    // such small numbers are exact in a float, so comparing for equality is sound.
    switch (i % 3) {
        case 0: return i * 7 - 3;
        case 1: return static_cast<float>(i) * 0.25f;
        default: return "level " + std::to_string(i);
    }
}

// Writes values one after another, reporting the number of each write on `report` as soon as
// the store acknowledged it. Never returns.
[[noreturn]] void RunWriter(const std::string& path, int report) {
    auto prefs = SqlitePrefs::Open(path);
    for (int32_t i = 0; i < 1'000'000; ++i) {
        // The order matters: first the value, then the counter, and the report only after both
        // succeeded. The range the parent accepts for `WriteCount` follows from it.
        const bool stored = test::Store(*prefs, "Value" + std::to_string(i), WrittenValue(i)) &&
                            prefs->SetInt("WriteCount", i + 1);
        // The number goes out as four raw bytes. A pipe takes so small a write in one piece, so
        // the parent reads whole numbers even if the child is killed right after. `_exit` skips
        // the exit handlers and buffered output inherited from the test process.
        if (!stored || write(report, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
    }
    _exit(0);
}

TEST(SqlitePrefsTest, AcknowledgedWritesSurviveTheProcessBeingKilled) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The parent has no store on this file open at this point. An SQLite connection must not be
    // carried across a fork, so the child opens its own and the parent opens one only after the
    // child is gone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        RunWriter(path, pipeEnds[1]);
    }
    // While the parent held this end open, reading would never reach the end of the pipe once the
    // child is dead, and the loop that drains it after the kill would hang.
    close(pipeEnds[1]);
    // Stops and collects the child when an ASSERT leaves the test early. A `pid` of 0 disarms it;
    // the check matters because `kill` with 0 would signal the test's whole process group.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{child};

    // Kill the writer the moment its 40th write is acknowledged, likely in the middle of the next.
    constexpr int32_t kKillAfter = 40;
    // Write numbers start at 0, so -1 stands for nothing acknowledged yet.
    int32_t acknowledged = -1;
    int32_t number = 0;
    // Also ends when the child closes the pipe by exiting early. The check of its exit status
    // below then reports that.
    while (acknowledged < kKillAfter && read(pipeEnds[0], &number, sizeof number) == sizeof number) {
        acknowledged = number;
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child has been collected and its process id may be given to another process, so the
    // reaper must be disarmed before the next ASSERT can return.
    reaper.pid = 0;
    // Had the child ended before the signal, the status would show a normal exit and the test
    // would prove nothing about a kill. Reports still in the pipe are read next, since those
    // writes were acknowledged too.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";
    while (read(pipeEnds[0], &number, sizeof number) == sizeof number) acknowledged = number;
    close(pipeEnds[0]);
    ASSERT_GE(acknowledged, kKillAfter);

    test::LogCapture log;
    auto prefs = SqlitePrefs::Open(path);
    ASSERT_TRUE(prefs->IsPersistent());
    // A file left by a killed writer is a normal start: it must not be reported as damaged.
    EXPECT_TRUE(log.Errors().empty());
    for (int i = 0; i <= acknowledged; ++i) {
        const std::string key = "Value" + std::to_string(i);
        const PrefValue value = WrittenValue(i);
        EXPECT_TRUE(prefs->HasKey(key)) << key;
        EXPECT_TRUE(test::SameValue(test::ReadAs(*prefs, key, KindOf(value)), value)) << key;
    }
    const int count = prefs->GetInt("WriteCount");
    // The child stores the counter before it reports, so the kill can fall between the two. If the
    // last report was 57, the counter is 58, or 59 when write 58 was stored in full but not yet
    // reported.
    EXPECT_TRUE(count == acknowledged + 1 || count == acknowledged + 2) << count;
}

TEST(SqlitePrefsTest, ABatchThatFailsPartWayStoresNoneOfIt) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    auto prefs = SqlitePrefs::Open(path);
    ASSERT_TRUE(prefs->SetInt("Key", 4));
    // Another program refuses the third key of the batch, after two went in.
    RunSql(path, "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'Music' "
                 "BEGIN SELECT RAISE(ABORT, 'no music'); END;");
    // `IsFirstPlay` is new and `Key` overwrites a stored 4, so undoing the batch has to both
    // remove a row and restore an old value.
    const std::vector<PrefEntry> batch = {{"IsFirstPlay", 1}, {"Key", 1}, {"Music", 1}, {"SoundFx", 1}};
    {
        test::LogCapture log;
        EXPECT_FALSE(prefs->WriteAll(batch));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(path + ": could not store \"Music\""), std::string::npos) << log.Errors()[0];
    }
    // Checked in the open store and, on the next line, in a second one, since the memory and the
    // file must both be back at the state before the batch.
    EXPECT_EQ(prefs->All(), (std::vector<PrefEntry>{{"Key", 4}}));
    EXPECT_EQ(SqlitePrefs::Open(path)->All(), (std::vector<PrefEntry>{{"Key", 4}}));
    RunSql(path, "DROP TRIGGER refuse;");
    // The same batch passes once the trigger is gone, so the failed attempt left no open
    // transaction behind. `Key` is overwritten, not added, which leaves four rows.
    EXPECT_TRUE(prefs->WriteAll(batch));
    EXPECT_EQ(SqlitePrefs::Open(path)->All().size(), 4u);
}

// A row another program or a faulty disk left in the settings table, and what the next start
// must make of it.
struct BadRowCase {
    const char* name;
    std::vector<std::string> sql;    // puts the bad row in, each step on a connection of its own
    const char* key;                 // the key the row is kept under
    std::optional<PrefValue> after;  // its value after the start; nothing: dropped
    const char* warning;             // what the warning says
};

void PrintTo(const BadRowCase& c, std::ostream* out) { *out << c.name; }

// The database of a player with some progress, a bad row added behind the checks' back.
void MakeDatabaseWithBadRow(const std::string& path, const std::vector<std::string>& steps) {
    {
        // The block closes the store before the steps below change the file through connections of
        // their own.
        auto prefs = SqlitePrefs::Open(path);
        ASSERT_TRUE(prefs->SetInt("Key", 4));
        ASSERT_TRUE(prefs->SetString("LevelWin", "AQEAAAA="));
    }
    for (const std::string& step : steps) RunSql(path, ("PRAGMA ignore_check_constraints = ON; " + step).c_str());
}

// Must match what `MakeDatabaseWithBadRow` stores, in keys and values: the test compares against
// these rows and counts from their number.
const std::vector<PrefEntry> kGoodRows = {{"Key", 4}, {"LevelWin", std::string("AQEAAAA=")}};

class BadRowTest : public testing::TestWithParam<BadRowCase> {};

TEST_P(BadRowTest, CostsOnlyThatRowAndIsRepairedInTheFile) {
    const BadRowCase& c = GetParam();
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    MakeDatabaseWithBadRow(path, c.sql);

    test::LogCapture log;
    {
        auto prefs = SqlitePrefs::Open(path);
        ASSERT_TRUE(prefs->IsPersistent());
        // The streamed part is evaluated only when the check fails, so indexing the first error is
        // fine while the list is empty.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
        // Counts lines of every level: one bad row gives one warning and nothing else.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, "warning");
        EXPECT_NE(log.lines[0].second.find("settings database " + path + ": "), std::string::npos) << log.lines[0].second;
        EXPECT_NE(log.lines[0].second.find(c.warning), std::string::npos) << log.lines[0].second;
        for (const PrefEntry& good : kGoodRows) {
            // In one case the bad row repeats a good key as bytes. SQLite holds a blob and a text
            // to be different keys, so both rows fit in the table. That key is checked through
            // `c.after` instead.
            if (good.key != c.key) {
                EXPECT_TRUE(test::SameValue(test::ReadAs(*prefs, good.key, good.Kind()), good.value)) << good.key;
            }
        }
        EXPECT_EQ(prefs->HasKey(c.key), c.after.has_value());
        if (c.after) {
            EXPECT_TRUE(test::SameValue(test::ReadAs(*prefs, c.key, KindOf(*c.after)), *c.after));
        }
        // A repaired row adds one to the two good ones, as with the digits '7', giving 3. A
        // dropped row leaves 2, and so does the repeated `Key`, whose good row was already
        // counted.
        EXPECT_EQ(prefs->All().size(), kGoodRows.size() + (c.after && c.key != std::string("Key") ? 1 : 0));
    }
    // A bad row does not condemn the file: it is repaired in place, not moved aside.
    EXPECT_TRUE(MovedAside(path).empty());

    // The repair is in the file: the next start finds nothing to say.
    log.lines.clear();
    auto reopened = SqlitePrefs::Open(path);
    EXPECT_TRUE(log.lines.empty()) << log.lines[0].second;
    if (c.after) {
        EXPECT_TRUE(test::SameValue(test::ReadAs(*reopened, c.key, KindOf(*c.after)), *c.after));
    }
}

// Rows are key, kind and value; in these cases kind 1 is an int, 2 a float and 3 a text. A value
// that converts without loss is kept, such as '7' or 2.0 for an int. A number out of range becomes
// the nearest limit: 5000000000 turns into 2147483647, and 1e300 into infinity as a float. What
// has no such reading is dropped, such as 'loud' or 2.5 for an int. With an unknown or absent
// kind, the value's own type decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRowTest,
    testing::Values(
        BadRowCase{"IntStoredAsDigits", {"INSERT INTO prefs VALUES ('LevelPlay', 1, '7');"}, "LevelPlay", 7,
                   "key \"LevelPlay\" holds the text \"7\" where an int belongs; stored it as the int 7"},
        BadRowCase{"IntStoredAsWords", {"INSERT INTO prefs VALUES ('Music', 1, 'loud');"}, "Music", std::nullopt,
                   "key \"Music\" holds the text \"loud\" where an int belongs; dropped that row"},
        BadRowCase{"IntTooLarge", {"INSERT INTO prefs VALUES ('AmountDie', 1, 5000000000);"}, "AmountDie",
                   std::numeric_limits<int>::max(),
                   "holds the whole number 5000000000, which does not fit in an int; stored it as the int 2147483647"},
        BadRowCase{"IntTooSmall", {"INSERT INTO prefs VALUES ('WatchAds', 1, -5000000000);"}, "WatchAds",
                   std::numeric_limits<int>::min(), "does not fit in an int; stored it as the int -2147483648"},
        BadRowCase{"IntDigitsTooLarge", {"INSERT INTO prefs VALUES ('LevelPlay', 1, '99999999999999999999');"},
                   "LevelPlay", std::numeric_limits<int>::max(), "stored it as the int 2147483647"},
        BadRowCase{"IntStoredAsWholeReal", {"INSERT INTO prefs VALUES ('SkinUsing', 1, 2.0);"}, "SkinUsing", 2,
                   "holds the number 2 where an int belongs; stored it as the int 2"},
        BadRowCase{"IntStoredAsFraction", {"INSERT INTO prefs VALUES ('SkinUsing', 1, 2.5);"}, "SkinUsing", std::nullopt,
                   "holds the number 2.5 where an int belongs; dropped that row"},
        BadRowCase{"FloatStoredAsInt", {"INSERT INTO prefs VALUES ('TimeShowAds', 2, 30);"}, "TimeShowAds", 30.0f,
                   "where a float belongs; stored it as the float 30"},
        BadRowCase{"FloatTooLarge", {"INSERT INTO prefs VALUES ('TimeShowAds', 2, 1e300);"}, "TimeShowAds",
                   std::numeric_limits<float>::infinity(), "which does not fit in a float"},
        BadRowCase{"TextStoredAsInt", {"INSERT INTO prefs VALUES ('Name', 3, 12);"}, "Name", std::string("12"),
                   "stored it as the text \"12\""},
        BadRowCase{"TextWithNoValue", {"INSERT INTO prefs VALUES ('SkinUnlock', 3, NULL);"}, "SkinUnlock", std::nullopt,
                   "holds no value where a text belongs; dropped that row"},
        BadRowCase{"UnknownKind", {"INSERT INTO prefs VALUES ('CanShowAd', 9, 1);"}, "CanShowAd", 1,
                   "has the unknown kind 9; stored it as the int 1"},
        BadRowCase{"UnknownKindWithoutValue", {"INSERT INTO prefs VALUES ('CanShowAd', 9, NULL);"}, "CanShowAd",
                   std::nullopt, "has the unknown kind 9 and no value; dropped that row"},
        BadRowCase{"KeyStoredAsBytes", {"INSERT INTO prefs VALUES (CAST('Music' AS BLOB), 1, 0);"}, "Music", 0,
                   "key \"Music\" is stored as bytes instead of text; stored it as the int 0"},
        BadRowCase{"KeyStoredTwice", {"INSERT INTO prefs VALUES (CAST('Key' AS BLOB), 1, 9);"}, "Key", 4,
                   "key \"Key\" is stored a second time, as bytes instead of text; dropped that row"},
        BadRowCase{"KindMissing",
                   // Only a table whose rules were edited can hold a row without a kind.
                   {"PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                    "'kind INTEGER NOT NULL', 'kind INTEGER') WHERE name = 'prefs';",
                    "INSERT INTO prefs VALUES ('HaveRate', NULL, 1);",
                    "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                    "'kind INTEGER,', 'kind INTEGER NOT NULL,') WHERE name = 'prefs';"},
                   "HaveRate", 1, "key \"HaveRate\" has no kind; stored it as the int 1"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SqlitePrefsTest, ARowThatCannotBeRepairedInTheFileIsRepairedInMemory) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    MakeDatabaseWithBadRow(path, {"INSERT INTO prefs VALUES ('LevelPlay', 1, '7');"});
    // Another copy of the game holds the write lock for longer than the store waits.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // The lock is taken before the store opens. Reading still works under it, so the store can
    // load the rows, but writing the repair back cannot.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    test::LogCapture log;
    auto prefs = SqlitePrefs::Open(path);
    EXPECT_FALSE(prefs->IsPersistent());
    // The repair still counts for this run, though the file keeps the text '7'.
    EXPECT_EQ(prefs->GetInt("LevelPlay"), 7);
    EXPECT_EQ(prefs->GetInt("Key"), 4);
    // Only error lines are counted here; warnings about the row itself are left out.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("cannot be written: its bad rows cannot be repaired: "), std::string::npos)
        << log.Errors()[0];
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST(SqlitePrefsTest, AFolderInPlaceOfTheFileIsLeftAlone) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    // A folder is not a damaged database: the expected message is that it cannot be opened, and
    // the checks at the end make sure it was neither moved aside nor emptied.
    fs::create_directory(path);
    WriteBytes(fs::path(path) / "note.txt", "kept");

    test::LogCapture log;
    auto prefs = SqlitePrefs::Open(path);
    EXPECT_FALSE(prefs->IsPersistent());
    EXPECT_TRUE(prefs->All().empty());
    EXPECT_TRUE(prefs->SetInt("Key", 2));
    EXPECT_EQ(prefs->GetInt("Key"), 2);
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path + " cannot be opened"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("in memory only"), std::string::npos) << errors[0];
    EXPECT_EQ(ReadBytes(fs::path(path) / "note.txt"), "kept");
    EXPECT_TRUE(MovedAside(path).empty());
}

// Runs `body` in a child process that permission bits apply to: as root (which passes every
// permission check) the child becomes the unprivileged user nobody; any other user stays who
// it is. `body` returns what it found wrong, empty when all was as expected. Nothing: the
// child could not give up its privileges.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body) {
    int ends[2];
    // Text in the result makes the calling test fail, whereas an absent result makes it skip. A
    // failure to set up the pipe or the child is therefore returned as text.
    if (pipe(ends) != 0) return "no pipe: " + std::string(std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) return "no child: " + std::string(std::strerror(errno));
    if (child == 0) {
        close(ends[0]);
        constexpr uid_t kNobody = 65534;
        // Groups go first and the user id last, because a process that is no longer root may not
        // change its groups. Setting the real, effective and saved ids together leaves no way back
        // to root.
        const bool dropped = geteuid() != 0 || (setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
                                               setresuid(kNobody, kNobody, kNobody) == 0);
        // GoogleTest failures recorded in the child would stay in its copy of the memory, so
        // `body` returns its findings as text to be sent through the pipe.
        const std::string found = dropped ? body() : std::string();
        const ssize_t written = write(ends[1], found.data(), found.size());
        // Exit code 2 means the privileges could not be dropped, 0 that the whole text was sent
        // and 1 that it was not. Leaving by `_exit` also keeps the child from running destructors
        // on its copies of the caller's objects, which would unlock and delete the parent's
        // scratch folder.
        _exit(!dropped ? 2 : written == static_cast<ssize_t>(found.size()) ? 0 : 1);
    }
    close(ends[1]);
    std::string found;
    char buffer[512];
    // The pipe is read to its end before waiting for the child. The other way round, a text larger
    // than the pipe's buffer would block the child while the parent waits for it.
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) found.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
    // A child that crashed may have sent nothing, and an empty text means success, so the failure
    // is added to the text.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) found += " (the child failed)";
    return found;
}

// Collects what a child found wrong.
struct Findings {
    std::string text;
    // Failures are collected rather than stopping at the first one, so a single run of the child
    // reports them all.
    void Expect(bool holds, const std::string& what) {
        if (!holds) text += what + "; ";
    }
};

// A data folder the store may not write, and what a start on it must do.
struct LockedCase {
    const char* name;
    fs::perms folder;             // the data folder's permission bits
    std::optional<fs::perms> file;  // the database's; nothing: there is none
    bool playsOnStored;           // the stored settings are read; otherwise the start is fresh
    const char* says;             // in the error line
};

void PrintTo(const LockedCase& c, std::ostream* out) { *out << c.name; }

class LockedFolderTest : public testing::TestWithParam<LockedCase> {};

TEST_P(LockedFolderTest, PlaysOnInMemoryAndLeavesTheFileAsItIs) {
    const LockedCase& c = GetParam();
    test::ScratchDir dir;
    // The scratch folder is created for its owner only. The unprivileged child has to pass through
    // it to reach the data folder, so others get read and search permission.
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const fs::path folder = dir.path / "data";
    fs::create_directory(folder);
    const std::string path = (folder / "settings.db").string();
    if (c.file) {
        // The settings are stored while the folder is still writable, and the store is closed
        // before the permissions change.
        auto prefs = SqlitePrefs::Open(path);
        ASSERT_TRUE(prefs->SetInt("Key", 5));
        ASSERT_TRUE(prefs->SetString("LevelWin", "AQEAAAA="));
    }
    // Declared after `dir`, so it is destroyed before it and gives the permissions back in time
    // for the scratch folder to be removed. The error codes are ignored because one case has no
    // database file to change.
    struct Unlock {
        fs::path folder;
        std::string path;
        ~Unlock() {
            std::error_code ec;
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        }
    } unlock{folder, path};
    if (c.file) fs::permissions(path, *c.file);
    fs::permissions(folder, c.folder);
    // Read by the parent after the permissions are set and compared again at the end. File names
    // are included, so a log or journal left beside the database would show.
    const std::string before = Contents(folder);

    // Capturing by reference works across the fork because the child has its own copy of this
    // stack.
    const std::optional<std::string> found = RunUnprivileged([&] {
        Findings f;
        test::LogCapture log;
        auto prefs = SqlitePrefs::Open(path);
        f.Expect(!prefs->IsPersistent(), "the store claims to write the file");
        const std::vector<std::string> errors = log.Errors();
        f.Expect(errors.size() == 1, std::to_string(errors.size()) + " error lines");
        for (const std::string& e : errors) {
            f.Expect(e.find("settings database " + path + " " + c.says) != std::string::npos &&
                         e.find("in memory only") != std::string::npos,
                     "the error line says: " + e);
        }
        if (c.playsOnStored) {
            f.Expect(prefs->GetInt("Key") == 5, "the stored Key is " + std::to_string(prefs->GetInt("Key")));
            f.Expect(prefs->GetString("LevelWin") == "AQEAAAA=", "the stored LevelWin is lost");
        } else {
            f.Expect(prefs->All().empty(), "a fresh start holds settings");
        }
        // Setting 6 over a stored 5 shows that changes win over the values loaded from the file,
        // while the comparison at the end shows that the file did not take them.
        f.Expect(prefs->SetInt("Key", 6) && prefs->GetInt("Key") == 6, "a change is not kept in memory");
        f.Expect(prefs->WriteAll({{"Music", 1}, {"SoundFx", 1}}) && prefs->GetInt("SoundFx") == 1,
                 "a batch is not kept in memory");
        return f.text;
    });
    if (!found) GTEST_SKIP() << "cannot run a child as an unprivileged user here";
    EXPECT_EQ(*found, "");
    EXPECT_EQ(Contents(folder), before);  // nothing made, moved or changed
}

// These masks cover owner, group and others alike, since the child may be a user who is neither
// the owner nor in the group.
constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kReadWrite = kReadOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
// On a folder, execute permission is what allows reaching the names inside it. Each case keeps it,
// so what is refused is reading or writing, not finding the file.
constexpr fs::perms kExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// A writable file in a read-only folder still counts as not writable, because SQLite needs to
// create its journal or log beside the database.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockedFolderTest,
    testing::Values(LockedCase{"ReadOnlyFile", kReadWrite | kExec, kReadOnly, true, "cannot be written"},
                    LockedCase{"ReadOnlyFolder", kReadOnly | kExec, kReadWrite, true, "cannot be written"},
                    LockedCase{"ReadOnlyFolderAndFile", kReadOnly | kExec, kReadOnly, true, "cannot be written"},
                    LockedCase{"UnreadableFile", kReadWrite | kExec, fs::perms::none, false, "cannot be opened"},
                    LockedCase{"NoFileInAReadOnlyFolder", kReadOnly | kExec, std::nullopt, false, "cannot be created"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SqlitePrefsReadOnlyTest, ReadsWithoutMakingOrChangingAnyFile) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    {
        auto prefs = SqlitePrefs::Open(path);
        ASSERT_TRUE(prefs->SetInt("Key", 5));
        ASSERT_TRUE(prefs->SetFloat("TimeShowAds", 30.0f));
    }
    // Covers the whole folder, not just the database, so a side file left behind by reading would
    // count as a change.
    const std::string before = Contents(dir.path);
    test::LogCapture log;
    std::string error;
    {
        auto prefs = SqlitePrefs::OpenReadOnly(path, error);
        ASSERT_TRUE(prefs) << error;
        EXPECT_FALSE(prefs->IsPersistent());
        EXPECT_EQ(prefs->All(), (std::vector<PrefEntry>{{"Key", 5}, {"TimeShowAds", 30.0f}}));
    }
    EXPECT_EQ(Contents(dir.path), before);
    EXPECT_TRUE(log.lines.empty());

    // While the game runs, what it stored a moment ago is read too.
    auto game = SqlitePrefs::Open(path);
    // `game` stays open while the second store reads, so the 9 must be found without the writer
    // having closed first.
    ASSERT_TRUE(game->SetInt("Key", 9));
    auto prefs = SqlitePrefs::OpenReadOnly(path, error);
    ASSERT_TRUE(prefs) << error;
    EXPECT_EQ(prefs->GetInt("Key"), 9);
}

TEST(SqlitePrefsReadOnlyTest, ANoFileIsAnEmptyStoreAndNoFolderIsMade) {
    test::ScratchDir dir;
    // Two folder levels are missing. The check at the end looks at the upper one, so making either
    // would be noticed.
    const std::string path = dir / "never/made/settings.db";
    std::string error;
    auto prefs = SqlitePrefs::OpenReadOnly(path, error);
    ASSERT_TRUE(prefs) << error;
    EXPECT_TRUE(prefs->All().empty());
    EXPECT_FALSE(fs::exists(dir.path / "never"));
}

// `Open` moves a damaged file aside and starts afresh; the read-only way returns no store, fills
// `error` and leaves everything in place.
TEST(SqlitePrefsReadOnlyTest, ADamagedOrUnreadableFileIsAnErrorAndStaysAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        const char* says;
    };
    const Case cases[] = {
        {"garbage", [](const std::string& path) { WriteBytes(path, std::string(3000, 'x')); },
         " is damaged: file is not a database"},
        {"another program's", [](const std::string& path) { RunSql(path, "CREATE TABLE users (name TEXT);"); },
         " is damaged: it is another program's SQLite database (tables: users)"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, " cannot be read: disk I/O error (Is a directory)"},
    };
    for (const Case& c : cases) {
        // The cases share one test, so the trace is what tells which of them a failure belongs to.
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const std::string path = dir / "settings.db";
        c.make(path);
        // Taken of the parent folder, so moving the file aside would show as well as changing it.
        const std::string before = Contents(dir.path);
        std::string error;
        EXPECT_FALSE(SqlitePrefs::OpenReadOnly(path, error));
        EXPECT_NE(error.find("settings database " + path + c.says), std::string::npos) << error;
        EXPECT_EQ(Contents(dir.path), before);
    }
}

TEST(SqlitePrefsReadOnlyTest, ABadRowIsReadRepairedButNotRepairedInTheFile) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    MakeDatabaseWithBadRow(path, {"INSERT INTO prefs VALUES ('LevelPlay', 1, '7');"});
    const std::string before = Contents(dir.path);
    test::LogCapture log;
    std::string error;
    auto prefs = SqlitePrefs::OpenReadOnly(path, error);
    ASSERT_TRUE(prefs) << error;
    EXPECT_EQ(prefs->GetInt("LevelPlay"), 7);
    EXPECT_EQ(prefs->GetInt("Key"), 4);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, "warning");
    // The wording differs from the "stored it as" of a normal start, because here the repair lasts
    // only for this run.
    EXPECT_NE(log.lines[0].second.find("this run reads it as the int 7"), std::string::npos) << log.lines[0].second;
    // The store is closed before the folder is compared, so files that exist only while a
    // connection is open do not count as changes.
    prefs.reset();
    EXPECT_EQ(Contents(dir.path), before);
}

}  // namespace
}  // namespace jf
