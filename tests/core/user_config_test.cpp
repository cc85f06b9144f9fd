// The progress record: first-run values, reloading, arrays in their stored form, damage.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "core/user_config.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/prefs/prefs_test_support.hpp"

namespace jf {
namespace {

using namespace std::string_literals;

// Starts the game once on `prefs`: a scene with a UserConfig.
UserConfig& StartOn(Scene& scene, std::shared_ptr<Prefs> prefs) {
    // The store must be in place before the component is added: no step follows, and the callers
    // read the loaded progress straight from the returned reference, which lives only as long as
    // the scene.
    scene.SetService<Prefs>(std::move(prefs));
    return scene.CreateObject("UserConfig").AddComponent<UserConfig>();
}

// The store outlives the scenes, so two scenes started on one fixture are two runs of the game on
// the same saved data.
struct Fixture {
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();

    UserConfig& Start(Scene& scene) { return StartOn(scene, prefs); }
};

// A store on `disk` whose process is killed after `writesLeft` writes: every later write is
// lost, whatever it answers. A write of several keys at once is one write, as the store
// promises.
class KilledStore final : public Prefs {
public:
    // The disk is borrowed, not owned: it must outlive this store, and a test can look at it or
    // start on it again after the kill.
    KilledStore(MemoryPrefs& disk, int writesLeft) : disk(disk), writesLeft(writesLeft) {}

    bool HasKey(std::string_view key) const override { return disk.HasKey(key); }
    int GetInt(std::string_view key, int def) const override { return disk.GetInt(key, def); }
    float GetFloat(std::string_view key, float def) const override { return disk.GetFloat(key, def); }
    std::string GetString(std::string_view key, std::string_view def) const override { return disk.GetString(key, def); }
    // Alive() comes first so that a write attempted after the kill does not reach the disk and
    // answers false; each attempt is counted, even one the disk itself refuses.
    bool SetInt(std::string_view key, int value) override { return Alive() && disk.SetInt(key, value); }
    bool SetFloat(std::string_view key, float value) override { return Alive() && disk.SetFloat(key, value); }
    bool SetString(std::string_view key, std::string_view value) override { return Alive() && disk.SetString(key, value); }
    bool DeleteKey(std::string_view key) override { return Alive() && disk.DeleteKey(key); }
    bool DeleteAll() override { return Alive() && disk.DeleteAll(); }
    // Counts once however many entries it holds, so a kill can fall before or after the batch but
    // not within it.
    bool WriteAll(const std::vector<Entry>& entries) override { return Alive() && disk.WriteAll(entries); }
    std::vector<Entry> All() const override { return disk.All(); }

private:
    // Tests before it counts down: with 2 left the answers are true, true, false, and with 0 the
    // first write is already lost.
    bool Alive() { return writesLeft-- > 0; }

    MemoryPrefs& disk;
    int writesLeft;
};

// The first-run values of a fresh store, as the store lists them.
const std::vector<PrefEntry> kFirstRun = {
    {"IsFirstPlay", 1},          {"LevelPlay", 1},
    {"LevelUnlock", "AQEAAAA="s}, {"LevelWin", "AQ=="s},
    {"Music", 1},                {"SkinUnlock", "AQAAAAA="s},
    {"SoundFx", 1},
};

// The progress a first run leaves in memory.
void ExpectFirstRunProgress(const UserConfig& c) {
    EXPECT_EQ(c.Level(), 1);
    EXPECT_EQ(c.Sound(), 1);
    EXPECT_EQ(c.Music(), 1);
    // Not among the first-run values; with no stored key it reads as 0.
    EXPECT_EQ(c.Key(), 0);
    // Characters are numbered from 0 and levels from 1, so each list holds the first of its kind.
    EXPECT_EQ(c.skinUnlock, std::vector<int>{0});
    EXPECT_EQ(c.levelUnlock, std::vector<int>{1});
    EXPECT_TRUE(c.levelWin.empty());
}

TEST(UserConfig, FirstRunWritesExactlyTheFirstRunValues) {
    Fixture f;
    Scene scene;
    test::LogCapture log;
    ExpectFirstRunProgress(f.Start(scene));
    EXPECT_EQ(f.prefs->All(), kFirstRun);
    EXPECT_FALSE(Log::DiagnosticsEnabled());  // a normal run writes no diagnostics
    EXPECT_TRUE(log.lines.empty());
    // The switch is shared by the whole process and is off after a start, so the tests that start
    // the game turn it back on when they end.
    Log::SetDiagnosticsEnabled(true);
}

TEST(UserConfig, AFirstRunKilledAtAnyWriteLeavesAllOrNoneOfItsValues) {
    // From 0 to 7 writes, one more round than there are values. Were the values written one by
    // one, a kill after 3 writes would leave 3 keys; written as one batch, 0 writes leave none and
    // 1 or more leave all seven.
    for (int writes = 0; writes <= static_cast<int>(kFirstRun.size()); ++writes) {
        SCOPED_TRACE(std::to_string(writes) + " writes before the kill");
        MemoryPrefs disk;
        {
            Scene killed;
            StartOn(killed, std::make_shared<KilledStore>(disk, writes));
        }
        const std::vector<PrefEntry> left = disk.All();
        EXPECT_TRUE(left.empty() || left == kFirstRun) << testing::PrintToString(left.size()) << " keys left";
        // The next start plays with sound and music on and the first level and character open.
        Scene next;
        ExpectFirstRunProgress(StartOn(next, std::make_shared<KilledStore>(disk, 100)));
        EXPECT_EQ(disk.All(), kFirstRun);
    }
    Log::SetDiagnosticsEnabled(true);
}

TEST(UserConfig, AFirstRunTheStoreRefusesPlaysWithItsValuesUnsaved) {
    MemoryPrefs disk;
    test::LogCapture log;
    Scene scene;
    // With 0 writes left the first write is refused, yet the progress in memory must be the same
    // as after a saved first run.
    ExpectFirstRunProgress(StartOn(scene, std::make_shared<KilledStore>(disk, 0)));
    EXPECT_TRUE(disk.All().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, "warning");
    EXPECT_NE(log.lines[0].second.find("refused the first-run values"), std::string::npos) << log.lines[0].second;
    Log::SetDiagnosticsEnabled(true);
}

TEST(UserConfig, AMissingOrDamagedFirstRunKeyKeepsTheProgressBesideIt) {
    struct Case {
        const char* why;
        std::vector<PrefEntry> stored;
        std::vector<PrefEntry> after;  // the whole store after the start
        const char* warning;           // names the keys that were written; empty: no warning
    };
    // Each value differs from its first-run one, so a start that reset a key would be noticed.
    const std::vector<PrefEntry> progress = {
        {"Key", 7},       {"LevelPlay", 5}, {"LevelUnlock", IntArrayFormat::Encode({1, 2, 3, 4, 5})},
        {"LevelWin", IntArrayFormat::Encode({1, 2, 3, 4})},  {"Music", 0}, {"SkinUnlock", IntArrayFormat::Encode({0, 1})},
        {"SoundFx", 0},
    };
    auto with = [&](std::vector<PrefEntry> entries) {
        std::vector<PrefEntry> all = progress;
        all.insert(all.end(), entries.begin(), entries.end());
        return all;
    };
    // The marker counts only as the integer 1: zero or a text "1" is handled as missing and
    // rewritten, with the progress kept. In the fourth row the marker alone is stored, so the six
    // other values are filled in and the warning names them.
    const Case cases[] = {
        {"marker lost", progress, with({{"IsFirstPlay", 1}}), "IsFirstPlay was missing"},
        {"marker zero", with({{"IsFirstPlay", 0}}), with({{"IsFirstPlay", 1}}), "IsFirstPlay was missing"},
        {"marker of another kind", with({{"IsFirstPlay", "1"s}}), with({{"IsFirstPlay", 1}}), "IsFirstPlay was missing"},
        {"a first run cut short by an older version", {{"IsFirstPlay", 1}}, kFirstRun,
         "LevelPlay, Music, SoundFx, SkinUnlock, LevelUnlock, LevelWin were missing"},
        {"a later run", with({{"IsFirstPlay", 1}}), with({{"IsFirstPlay", 1}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        ASSERT_TRUE(f.prefs->WriteAll(c.stored));
        test::LogCapture log;
        Scene scene;
        UserConfig& config = f.Start(scene);
        // The expected entries go through a store too, so both sides come back in the store's own
        // order; the rows put IsFirstPlay last.
        MemoryPrefs expected;
        expected.WriteAll(c.after);
        EXPECT_EQ(f.prefs->All(), expected.All());
        EXPECT_EQ(config.Level(), expected.GetInt("LevelPlay"));
        EXPECT_EQ(config.Key(), expected.GetInt("Key"));
        EXPECT_EQ(config.Sound(), expected.GetInt("SoundFx"));
        EXPECT_EQ(config.levelUnlock,
                  IntArrayFormat::Decode(expected.GetString("LevelUnlock"), "", nullptr).value_or(std::vector<int>{}));
        if (*c.warning) {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].first, "warning");
            EXPECT_NE(log.lines[0].second.find(c.warning), std::string::npos) << log.lines[0].second;
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
    Log::SetDiagnosticsEnabled(true);
}

TEST(UserConfig, SecondRunReadsWhatTheFirstStored) {
    Fixture f;
    {
        Scene first;
        UserConfig& c = f.Start(first);
        c.SetKey(4);
        c.UnlockLevel(2);
        c.WinLevel(3);
        c.WinLevel(3);
        c.SetAmountDie(c.AmountDie() + 1);
    }
    Scene second;
    UserConfig& c = f.Start(second);
    // Unlocking level 2 and winning level 3 do not move the level to play.
    EXPECT_EQ(c.Level(), 1);
    EXPECT_EQ(c.Key(), 4);
    EXPECT_EQ(c.Sound(), 1);
    EXPECT_EQ(c.Music(), 1);
    EXPECT_EQ(c.skinUnlock, std::vector<int>{0});
    EXPECT_EQ(c.levelUnlock, (std::vector<int>{1, 2}));
    EXPECT_EQ(c.levelWin, (std::vector<int>{3, 3}));  // no duplicate test: callers guard
    EXPECT_EQ(c.AmountDie(), 1);
    // The tag byte and two integers of four bytes make 9 bytes, which is 12 Base64 characters with
    // no padding.
    EXPECT_EQ(f.prefs->GetString("LevelUnlock"), "AQEAAAACAAAA");
    Log::SetDiagnosticsEnabled(true);
}

TEST(UserConfig, DamagedArraysReadAsEmptyWithAWarning) {
    struct Case {
        const char* stored;
        const char* why;
        const char* warning;
    };
    const Case cases[] = {
        {"AQIDBAUG", "six bytes: not 1 + 4n", "Corrupt preference file for LevelUnlock"},
        {"AAEAAAA=", "first byte 0: not an integer array", "LevelUnlock is not a Int32 array"},
        {"", "empty text", "Corrupt preference file for LevelUnlock"},
        {"not base64!", "not Base64 at all", "Corrupt preference file for LevelUnlock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        f.prefs->WriteAll(kFirstRun);
        // Only this key is damaged in an otherwise complete first-run store, so no warning about
        // missing keys joins the one expected.
        f.prefs->SetString("LevelUnlock", c.stored);
        test::LogCapture log;
        Scene scene;
        UserConfig& config = f.Start(scene);
        EXPECT_TRUE(config.levelUnlock.empty());
        EXPECT_EQ(f.prefs->GetString("LevelUnlock"), c.stored);  // nothing stored is touched
        // Seen although the diagnostic log is off.
        EXPECT_FALSE(Log::DiagnosticsEnabled());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].first, "warning");
        EXPECT_NE(log.lines[0].second.find(c.warning), std::string::npos) << log.lines[0].second;
    }
    Log::SetDiagnosticsEnabled(true);
}

TEST(UserConfig, AStoredLevelOutsideTheGameStartsTheNearestLevel) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int stored;
        int levelCount;
        int start;
        bool warned;
    };
    // Numbers below 1 give level 1 and numbers above the count give the last level: 11 of 10
    // starts 10. With no levels at all the answer is 1 without a warning. The two extremes of int
    // would show an overflow in the comparison.
    const Case cases[] = {
        {1, 10, 1, false}, {7, 10, 7, false},   {10, 10, 10, false}, {11, 10, 10, true}, {kMax, 10, 10, true},
        {0, 10, 1, true},  {-3, 10, 1, true},   {kMin, 10, 1, true}, {4, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " of " + std::to_string(c.levelCount));
        Fixture f;
        f.prefs->WriteAll(kFirstRun);
        f.prefs->SetInt("LevelPlay", c.stored);
        Scene scene;
        UserConfig& config = f.Start(scene);
        // Captured only after the start, so that just the lines of ValidLevel are counted.
        test::LogCapture log;
        EXPECT_EQ(config.ValidLevel(c.levelCount), c.start);
        EXPECT_EQ(config.Level(), c.stored);  // asking stores nothing
        EXPECT_EQ(f.prefs->GetInt("LevelPlay"), c.stored);
        ASSERT_EQ(log.lines.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(log.lines[0].first, "warning");
            EXPECT_NE(log.lines[0].second.find("LevelPlay is " + std::to_string(c.stored)), std::string::npos)
                << log.lines[0].second;
        }
    }
    Log::SetDiagnosticsEnabled(true);
}

TEST(IntArrayFormat, EncodesLittleEndianWithTheTag) {
    // A tag byte followed by four bytes an integer, lowest first, gives 1 + 4n bytes: one byte for
    // the empty list, 5 for one integer, 9 for two.
    EXPECT_EQ(IntArrayFormat::Encode({}), "AQ==");
    EXPECT_EQ(IntArrayFormat::Encode({0}), "AQAAAAA=");
    EXPECT_EQ(IntArrayFormat::Encode({1}), "AQEAAAA=");
    EXPECT_EQ(IntArrayFormat::Encode({1, 2}), "AQEAAAACAAAA");
    // The extremes of int, -1 with all bits set and 300, which needs two bytes, would show a lost
    // sign or a wrong byte order. The smallest int is written as a subtraction because 2147483648
    // does not fit in an int.
    for (std::vector<int> v : {std::vector<int>{-1, 2147483647, -2147483647 - 1, 300}, std::vector<int>{7}}) {
        auto back = IntArrayFormat::Decode(IntArrayFormat::Encode(v), "k", nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v);
    }
    std::string problem;
    EXPECT_FALSE(IntArrayFormat::Decode("AQIDBAUG", "LevelWin", &problem));
    EXPECT_EQ(problem, "Corrupt preference file for LevelWin");
    // Five bytes is a right length for one integer, so it is the tag that is refused here. The
    // same string takes the new message in place of the old.
    EXPECT_FALSE(IntArrayFormat::Decode("AAEAAAA=", "LevelWin", &problem));
    EXPECT_EQ(problem, "LevelWin is not a Int32 array");
}

}  // namespace
}  // namespace jf
