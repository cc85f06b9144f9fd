// Behaviour every settings store shares, checked on the in-memory store and on the SQLite
// store (whose values must also come back after reopening the file).

#include "platform/prefs/prefs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/prefs/memory_prefs.hpp"
#include "platform/prefs/sqlite_prefs.hpp"
#include "platform/prefs/prefs_test_support.hpp"

namespace jf {
namespace {

using namespace std::string_literals;

enum class Store { Memory, Sqlite };

void PrintTo(Store store, std::ostream* out) { *out << (store == Store::Memory ? "Memory" : "Sqlite"); }

class PrefsTest : public testing::TestWithParam<Store> {
protected:
    void SetUp() override { Reopen(); }

    // A new store on the same data: the same object in memory, the same file on disk.
    Prefs& Reopen() {
        if (GetParam() == Store::Memory) {
            if (!prefs) prefs = std::make_unique<MemoryPrefs>();
        } else {
            prefs.reset();
            prefs = SqlitePrefs::Open(dir / "settings.db");
        }
        return *prefs;
    }

    test::ScratchDir dir;
    test::LogCapture log;
    std::unique_ptr<Prefs> prefs;
};

// Checks that `key` reads back as `value` and as the default under every other kind.
void ExpectStored(const Prefs& prefs, const std::string& key, const PrefValue& value) {
    SCOPED_TRACE("key \"" + key + "\"");
    EXPECT_TRUE(prefs.HasKey(key));
    const PrefKind kind = KindOf(value);
    EXPECT_EQ(prefs.GetInt(key, -77), kind == PrefKind::Int ? std::get<int>(value) : -77);
    const float f = prefs.GetFloat(key, -7.5f);
    EXPECT_TRUE(test::SameValue(f, kind == PrefKind::Float ? std::get<float>(value) : -7.5f)) << f;
    EXPECT_EQ(prefs.GetString(key, "none"), kind == PrefKind::Text ? std::get<std::string>(value) : "none");
}

TEST_P(PrefsTest, EveryKindRoundTripsAndSurvivesReopening) {
    const std::vector<PrefEntry> cases = {
        {"Key", 3},
        {"LevelPlay", std::numeric_limits<int>::min()},
        {"AmountDie", std::numeric_limits<int>::max()},
        {"TimeShowAds", 45.0f},
        {"Third", 1.0f / 3.0f},
        {"Smallest", std::numeric_limits<float>::denorm_min()},
        {"Lowest", std::numeric_limits<float>::lowest()},
        {"Infinite", std::numeric_limits<float>::infinity()},
        {"NotANumber", std::numeric_limits<float>::quiet_NaN()},
        {"LevelWin", "AQ=="s},
        {"Empty", ""s},
        {"Accents", "h\xC3\xA9llo \xE2\x9C\x93"s},
        {"Zero byte", "a\0b"s},
        {"it's \"quoted\"); DROP TABLE prefs; --", "kept"s},
        {"k\0ey"s, 9},
        {"", "empty key"s},
    };
    for (const PrefEntry& entry : cases) EXPECT_TRUE(test::Store(*prefs, entry.key, entry.value)) << entry.key;

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written" : "after reopening");
        for (const PrefEntry& entry : cases) ExpectStored(*prefs, entry.key, entry.value);
        EXPECT_FALSE(prefs->HasKey("k"));

        std::vector<PrefEntry> sorted = cases;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        const std::vector<PrefEntry> all = prefs->All();
        ASSERT_EQ(all.size(), sorted.size());
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].key, sorted[i].key);
            EXPECT_TRUE(test::SameValue(all[i].value, sorted[i].value)) << sorted[i].key;
        }
        Reopen();
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_P(PrefsTest, WritingAnotherKindReplacesTheValue) {
    const std::vector<PrefValue> steps = {7, 2.5f, "seven"s, 0, -0.25f, ""s, 45};
    for (const PrefValue& value : steps) {
        SCOPED_TRACE(testing::PrintToString(value.index()));
        ASSERT_TRUE(test::Store(*prefs, "CanShowAd", value));
        ExpectStored(*prefs, "CanShowAd", value);
        ASSERT_EQ(prefs->All().size(), 1u);
    }
    ExpectStored(Reopen(), "CanShowAd", 45);
}

TEST_P(PrefsTest, AbsentAndDeletedKeysGiveTheDefault) {
    EXPECT_FALSE(prefs->HasKey("IsFirstPlay"));
    EXPECT_EQ(prefs->GetInt("IsFirstPlay"), 0);
    EXPECT_EQ(prefs->GetInt("CanShowAd", 1), 1);
    EXPECT_EQ(prefs->GetFloat("TimeShowAds"), 0.0f);
    EXPECT_EQ(prefs->GetFloat("TimeShowAds", 45.0f), 45.0f);
    EXPECT_EQ(prefs->GetString("LevelWin"), "");
    EXPECT_EQ(prefs->GetString("LevelWin", "AQ=="), "AQ==");
    EXPECT_TRUE(prefs->All().empty());

    ASSERT_TRUE(prefs->SetInt("Key", 4));
    ASSERT_TRUE(prefs->SetInt("Music", 1));
    ASSERT_TRUE(prefs->SetString("SkinUnlock", "AQAAAAA="));
    EXPECT_TRUE(prefs->DeleteKey("Key"));
    EXPECT_TRUE(prefs->DeleteKey("Key"));
    EXPECT_FALSE(prefs->HasKey("Key"));
    EXPECT_EQ(prefs->GetInt("Key", 9), 9);
    EXPECT_EQ(Reopen().GetInt("Music"), 1);

    EXPECT_TRUE(prefs->DeleteAll());
    EXPECT_TRUE(prefs->All().empty());
    EXPECT_TRUE(Reopen().All().empty());
}

TEST_P(PrefsTest, WriteAllStoresEveryEntryInOrder) {
    ASSERT_TRUE(prefs->SetString("Key", "was a text"));
    ASSERT_TRUE(prefs->SetInt("AmountDie", 3));
    const std::vector<PrefEntry> batch = {
        {"IsFirstPlay", 1}, {"Key", 2}, {"TimeShowAds", 45.0f}, {"LevelWin", "AQ=="s}, {"Key", 7},
    };
    ASSERT_TRUE(prefs->WriteAll(batch));
    EXPECT_TRUE(prefs->WriteAll({}));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written" : "after reopening");
        ExpectStored(*prefs, "IsFirstPlay", 1);
        ExpectStored(*prefs, "Key", 7);  // the later entry wins, and replaces the text
        ExpectStored(*prefs, "TimeShowAds", 45.0f);
        ExpectStored(*prefs, "LevelWin", "AQ=="s);
        ExpectStored(*prefs, "AmountDie", 3);
        EXPECT_EQ(prefs->All().size(), 5u);
        Reopen();
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_P(PrefsTest, PrintsAsOneJsonObject) {
    ASSERT_TRUE(prefs->SetInt("Key", 12));
    ASSERT_TRUE(prefs->SetFloat("TimeShowAds", 30.5f));
    ASSERT_TRUE(prefs->SetFloat("Tenth", 0.1f));
    ASSERT_TRUE(prefs->SetFloat("Broken", std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(prefs->SetString("LevelWin", "AQ=="));
    ASSERT_TRUE(prefs->SetString("Quote", "say \"hi\"\n"));
    EXPECT_EQ(PrefsToJson(*prefs),
              R"({"Broken":null,"Key":12,"LevelWin":"AQ==","Quote":"say \"hi\"\n","Tenth":0.1,"TimeShowAds":30.5})");
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsTest, testing::Values(Store::Memory, Store::Sqlite),
                         [](const auto& param) { return param.param == Store::Memory ? "Memory" : "Sqlite"; });

}  // namespace
}  // namespace jf
