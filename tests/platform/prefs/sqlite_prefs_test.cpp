// The SQLite settings store: writes that are on disk when they return, damaged files moved
// aside, and a store that works in memory when the disk refuses it.

#include "platform/prefs/sqlite_prefs.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/prefs/prefs_test_support.hpp"

namespace jf {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a path holds: a file's bytes, or a folder's names and bytes, for telling that a moved
// file still holds everything it held.
std::string Contents(const fs::path& path) {
    if (!fs::is_directory(path)) return ReadBytes(path);
    std::string all;
    for (const auto& entry : fs::directory_iterator(path)) {
        all += entry.path().filename().string() + ":" + ReadBytes(entry.path()) + ";";
    }
    return all;
}

// Runs SQL on a database file directly, as another program would.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The files beside `path` whose name starts with the moved-aside prefix.
std::vector<fs::path> MovedAside(const std::string& path) {
    std::vector<fs::path> found;
    const std::string prefix = fs::path(path).filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SqlitePrefsTest, EachWriteIsVisibleToAnotherConnectionAtOnce) {
    test::ScratchDir dir;
    auto writer = SqlitePrefs::Open(dir / "settings.db");
    auto reader = SqlitePrefs::Open(dir / "settings.db");
    ASSERT_TRUE(writer->IsPersistent());
    ASSERT_TRUE(reader->IsPersistent());
    for (int level = 1; level <= 3; ++level) {
        ASSERT_TRUE(writer->SetInt("LevelPlay", level));
        EXPECT_EQ(reader->GetInt("LevelPlay"), level);
    }
    ASSERT_TRUE(writer->SetFloat("TimeShowAds", 30.0f));
    EXPECT_EQ(reader->GetFloat("TimeShowAds", 45.0f), 30.0f);
}

struct DamageCase {
    const char* name;
    // Puts the damaged thing at the database path.
    std::function<void(const std::string& path)> make;
    const char* reason;  // what the error line must say was wrong
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedDatabaseTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedDatabaseTest, IsMovedAsideAndAFreshStoreWorks) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    GetParam().make(path);
    const std::string before = Contents(path);
    const std::string walBefore = fs::exists(path + "-wal") ? ReadBytes(path + "-wal") : "";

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
    EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];
    EXPECT_EQ(Contents(aside[0]), before);
    if (!walBefore.empty()) {
        EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), walBefore);
    }

    ASSERT_TRUE(prefs->SetInt("Key", 5));
    prefs.reset();
    auto reopened = SqlitePrefs::Open(path);
    EXPECT_EQ(reopened->GetInt("Key"), 5);
    EXPECT_EQ(log.Errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDatabaseTest,
    testing::Values(
        DamageCase{"GarbageBytes",
                   [](const std::string& path) {
                       std::string garbage;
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
                       RunSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT);");
                   },
                   "another program's SQLite database (tables: prefs)"},
        DamageCase{"OurDatabaseWithAnAlteredTable",
                   [](const std::string& path) {
                       ASSERT_TRUE(SqlitePrefs::Open(path)->SetInt("Key", 3));
                       RunSql(path, "ALTER TABLE prefs RENAME COLUMN value TO payload;");
                   },
                   "its settings table has the wrong columns"},
        DamageCase{"OurDatabaseWithABrokenPage",
                   [](const std::string& path) {
                       {
                           auto prefs = SqlitePrefs::Open(path);
                           for (int i = 0; i < 50; ++i) prefs->SetString("Level" + std::to_string(i), "AQEAAAA=");
                       }
                       std::string bytes = ReadBytes(path);
                       ASSERT_GE(bytes.size(), 8192u);
                       for (size_t i = 4096; i < 4196; ++i) bytes[i] = static_cast<char>(0xA5);
                       WriteBytes(path, bytes);
                   },
                   "it failed its integrity check: *** in database main *** Page 2: "},
        DamageCase{"AFolderInItsPlace",
                   [](const std::string& path) {
                       fs::create_directory(path);
                       WriteBytes(fs::path(path) / "note.txt", "kept");
                   },
                   "unable to open"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SqlitePrefsTest, AFolderThatCannotBeMadeFallsBackToMemory) {
    test::ScratchDir dir;
    WriteBytes(dir.path / "blocker", "a file where the data folder should be");
    const std::string path = dir / "blocker/jestfall/settings.db";

    test::LogCapture log;
    auto prefs = SqlitePrefs::Open(path);
    EXPECT_FALSE(prefs->IsPersistent());
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("in memory only"), std::string::npos) << errors[0];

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
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        test::LogCapture log;
        EXPECT_FALSE(prefs->SetInt("Key", 2));
        EXPECT_EQ(prefs->GetInt("Key"), 1);
        const std::vector<std::string> errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path + ": could not store \"Key\""), std::string::npos) << errors[0];
    }
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    EXPECT_TRUE(prefs->SetInt("Key", 3));
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("Key"), 3);
}

// The value the writer child stores as its write number `i`, of a kind that rotates.
PrefValue WrittenValue(int i) {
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
        const bool stored = test::Store(*prefs, "Value" + std::to_string(i), WrittenValue(i)) &&
                            prefs->SetInt("WriteCount", i + 1);
        if (!stored || write(report, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
    }
    _exit(0);
}

TEST(SqlitePrefsTest, AcknowledgedWritesSurviveTheProcessBeingKilled) {
    test::ScratchDir dir;
    const std::string path = dir / "settings.db";
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        RunWriter(path, pipeEnds[1]);
    }
    close(pipeEnds[1]);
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
    int32_t acknowledged = -1;
    int32_t number = 0;
    while (acknowledged < kKillAfter && read(pipeEnds[0], &number, sizeof number) == sizeof number) {
        acknowledged = number;
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    reaper.pid = 0;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";
    while (read(pipeEnds[0], &number, sizeof number) == sizeof number) acknowledged = number;
    close(pipeEnds[0]);
    ASSERT_GE(acknowledged, kKillAfter);

    test::LogCapture log;
    auto prefs = SqlitePrefs::Open(path);
    ASSERT_TRUE(prefs->IsPersistent());
    EXPECT_TRUE(log.Errors().empty());
    for (int i = 0; i <= acknowledged; ++i) {
        const std::string key = "Value" + std::to_string(i);
        const PrefValue value = WrittenValue(i);
        EXPECT_TRUE(prefs->HasKey(key)) << key;
        EXPECT_TRUE(test::SameValue(test::ReadAs(*prefs, key, KindOf(value)), value)) << key;
    }
    const int count = prefs->GetInt("WriteCount");
    EXPECT_TRUE(count == acknowledged + 1 || count == acknowledged + 2) << count;
}

}  // namespace
}  // namespace jf
