// The progress record: first-run values, reloading, arrays in their stored form, damage.

#include <gtest/gtest.h>

#include <memory>

#include "core/user_config.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"

namespace jf {
namespace {

struct Fixture {
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();

    // Starts the game once on the store: a scene with a UserConfig.
    UserConfig& Start(Scene& scene) {
        scene.SetService<Prefs>(prefs);
        return scene.CreateObject("UserConfig").AddComponent<UserConfig>();
    }
};

TEST(UserConfig, FirstRunWritesExactlyTheFirstRunValues) {
    Fixture f;
    Scene scene;
    f.Start(scene);
    std::vector<PrefEntry> expected = {
        {"IsFirstPlay", 1},          {"LevelPlay", 1},
        {"LevelUnlock", std::string("AQEAAAA=")}, {"LevelWin", std::string("AQ==")},
        {"Music", 1},                {"SkinUnlock", std::string("AQAAAAA=")},
        {"SoundFx", 1},
    };
    EXPECT_EQ(f.prefs->All(), expected);
    EXPECT_FALSE(Log::DiagnosticsEnabled());  // a normal run writes no diagnostics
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
    EXPECT_EQ(c.Level(), 1);
    EXPECT_EQ(c.Key(), 4);
    EXPECT_EQ(c.Sound(), 1);
    EXPECT_EQ(c.Music(), 1);
    EXPECT_EQ(c.skinUnlock, std::vector<int>{0});
    EXPECT_EQ(c.levelUnlock, (std::vector<int>{1, 2}));
    EXPECT_EQ(c.levelWin, (std::vector<int>{3, 3}));  // no duplicate test: callers guard
    EXPECT_EQ(c.AmountDie(), 1);
    EXPECT_EQ(f.prefs->GetString("LevelUnlock"), "AQEAAAACAAAA");
    Log::SetDiagnosticsEnabled(true);
}

TEST(UserConfig, DamagedArraysReadAsEmpty) {
    struct Case {
        const char* stored;
        const char* why;
    };
    const Case cases[] = {
        {"AQIDBAUG", "six bytes: not 1 + 4n"},
        {"AAEAAAA=", "first byte 0: not an integer array"},
        {"", "empty text"},
        {"not base64!", "not Base64 at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Fixture f;
        f.prefs->SetInt("IsFirstPlay", 1);
        f.prefs->SetString("LevelUnlock", c.stored);
        Scene scene;
        UserConfig& config = f.Start(scene);
        EXPECT_TRUE(config.levelUnlock.empty());
        EXPECT_EQ(f.prefs->GetString("LevelUnlock"), c.stored);  // nothing stored is touched
    }
    Log::SetDiagnosticsEnabled(true);
}

TEST(IntArrayFormat, EncodesLittleEndianWithTheTag) {
    EXPECT_EQ(IntArrayFormat::Encode({}), "AQ==");
    EXPECT_EQ(IntArrayFormat::Encode({0}), "AQAAAAA=");
    EXPECT_EQ(IntArrayFormat::Encode({1}), "AQEAAAA=");
    EXPECT_EQ(IntArrayFormat::Encode({1, 2}), "AQEAAAACAAAA");
    for (std::vector<int> v : {std::vector<int>{-1, 2147483647, -2147483647 - 1, 300}, std::vector<int>{7}}) {
        auto back = IntArrayFormat::Decode(IntArrayFormat::Encode(v), "k", nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, v);
    }
    std::string problem;
    EXPECT_FALSE(IntArrayFormat::Decode("AQIDBAUG", "LevelWin", &problem));
    EXPECT_EQ(problem, "Corrupt preference file for LevelWin");
    EXPECT_FALSE(IntArrayFormat::Decode("AAEAAAA=", "LevelWin", &problem));
    EXPECT_EQ(problem, "LevelWin is not a Int32 array");
}

}  // namespace
}  // namespace jf
