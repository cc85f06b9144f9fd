// The win and lose screens in the real game scene, with the house-ad network in its test mode:
// the first win's award, the character bonus, the death count, the skip to the next level for a
// rewarded advertisement, and the ways back to a level or to the level selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "core/watched_ads.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/content/json_file.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/main_thread_queue.hpp"
#include "platform/input/input.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/house_ad_network.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/lose_ui.hpp"
#include "screens/screen_change.hpp"
#include "screens/ui_manager.hpp"
#include "screens/win_ui.hpp"
#include "core/game_content.hpp"
#include "services/economy_ui.hpp"
#include "support/case_names.hpp"
#include "support/test_ads.hpp"
#include "support/screen_presses.hpp"

namespace jf {
namespace {

using T = InputEvent::Type;

/// The game scene in a level, its advertisements closing by themselves as `autoplay` says.
struct EndGame {
    // Content, prefs and analytics are declared before the scene and outlive it. The tests keep
    // their own hold on prefs and analytics to compare what was stored and logged with what the
    // game's objects say.
    GameContent content;
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::unique_ptr<Scene> scene = std::make_unique<Scene>(1);

    // The services, the content and the test advertisements are installed before the scene loads,
    // so its components find them from their first moment. Autoplay decides whether an
    // advertisement pays (Reward) or is closed early (Close). A constructor cannot use ASSERT_
    // macros, so a failed load is reported as an expectation.
    explicit EndGame(HouseAdAutoplay autoplay = HouseAdAutoplay::Reward, int level = 1) {
        scene->SetService<Prefs>(prefs);
        scene->SetService<AnalyticsService>(analytics);
        content.Provide(*scene);
        testing::InstallTestAds(*scene, content, autoplay);
        std::vector<ContentError> errors;
        EXPECT_TRUE(content.LoadSceneNow(*scene, "game", errors)) << JoinErrors(errors);
        Run(0.5);  // the ad manager loads its two advertisements
        Start(level);
    }
    ~EndGame() {
        // The scene goes first, while the members it was given still exist; diagnostics are then
        // switched on for the next test, whatever this one left.
        scene.reset();
        Log::SetDiagnosticsEnabled(true);
    }

    void Run(double seconds) {
        // Frames last 0.02 s, so 0.5 s is 25 of them. Rounding to the nearest count matters
        // because the division can land just under a whole number, and cutting it off would lose a
        // frame.
        for (int i = static_cast<int>(std::lround(seconds / 0.02)); i > 0; --i) {
            scene->Frame(0.02f);
            // Simulated frames run faster than real time, so the queue of work for the main thread
            // is given its chance after each one.
            scene->System<MainThreadQueue>().WaitForExpected();
        }
    }
    /// Starts level `number` as a level button does at full black.
    void Start(int number) {
        // The order is music, level number, HUD, hiding the other screens, then the map. Tests may
        // call this again on a running game to change or restart the level.
        SoundAndAudioManager::Instance()->PlayIngameMusic();
        config().SetLevel(number);
        UIManager::Instance()->ingameUI->OnStart();
        UIManager::Instance()->levelSelectUI->gameObject().SetActive(false);
        // Home may not be found, and then there is nothing to hide.
        if (GameObject* home = scene->System<UiSystem>().FindControl("Home")) home->SetActive(false);
        // Levels count from 1 and maps from 0: level 4 starts map 3, whose object is named
        // level_04.
        MapManager::Instance()->OnStart(number - 1);
        Run(0.04);
    }
    // The type is written jf::Key because the method's own name hides Key inside this struct. The
    // helper gets a function that plays one frame, so it can let the game see its input.
    void Key(jf::Key key) { testing::PressKey(*scene, key, [this] { Run(0.02); }); }
    void Tap(const std::string& path) { testing::TapControl(*scene, path, [this] { Run(0.02); }, 3); }
    /// Kills the player and waits for the lose screen to land.
    void Die() {
        // The lose screen comes after a delay, unlike the win screen: 1.7 s covers both the delay
        // and the landing.
        player().OnDie();
        Run(1.7);
    }
    /// Wins the level and waits for the win screen to land.
    void Win() {
        // The win screen is open as soon as ShowWinPanel returns, so 0.6 s is for the landing
        // alone.
        player().ShowWinPanel();
        Run(0.6);
    }

    UserConfig& config() { return *UserConfig::Instance(); }
    PlayerController& player() { return *PlayerController::Instance(); }
    WinUI& win() { return *UIManager::Instance()->winUI.Get(); }
    LoseUI& lose() { return *UIManager::Instance()->loseUI.Get(); }
    bool WinOpen() { return win().gameObject().activeSelf(); }
    bool LoseOpen() { return lose().gameObject().activeSelf(); }
    bool SelectionOpen() { return UIManager::Instance()->levelSelectUI->gameObject().activeSelf(); }
    bool HudOpen() { return UIManager::Instance()->ingameUI->gameObject().activeSelf(); }
    // Looks at the object's own flag, not at its parents, and an empty reference counts as not
    // shown.
    static bool Shown(const ObjectRef& ref) { return ref.Get() && ref.Get()->activeSelf(); }
    // Null once the level has been left; MapName then gives "none".
    MapController* Map() { return MapManager::Instance()->currentMap.Get(); }
    std::string MapName() { return Map() ? Map()->gameObject().name : "none"; }
    IAudioSource& Music() { return *SoundAndAudioManager::Instance()->bgSource.Get(); }
    IAudioSource& Jingles() { return *SoundAndAudioManager::Instance()->mediumAudioSource.Get(); }
    // Takes a pointer to a member, so a test names the clip and the live manager supplies it, as
    // in Clip(&SoundAndAudioManager::win).
    const AudioClipRef& Clip(AudioClipRef SoundAndAudioManager::* clip) { return SoundAndAudioManager::Instance()->*clip; }
    int Logged(const std::string& name) {
        // Kept in a local so that begin and end belong to the same vector.
        std::vector<std::string> events = analytics->Events();
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
};

// --- The win screen -------------------------------------------------------------------------

TEST(WinUI, TheFirstWinOfALevelPaysTwoKeysOnceAndALaterWinNothing) {
    EndGame g;
    // No frame is played before the checks, so the award has to be paid and stored within this
    // call.
    g.player().ShowWinPanel();
    ASSERT_TRUE(g.WinOpen());
    EXPECT_FALSE(g.player().gameObject().activeSelf());
    EXPECT_EQ(g.win().keyGotTxt->text, "2");
    EXPECT_EQ(g.config().Key(), 2);
    EXPECT_EQ(g.prefs->GetInt("Key"), 2) << "stored at once";
    EXPECT_EQ(g.config().levelWin, std::vector<int>{1});
    EXPECT_EQ(g.Jingles().GetClip(), g.Clip(&SoundAndAudioManager::win));

    // A second opening while the screen is open: no second award, no jingle from the start.
    g.Jingles().SetClip(nullptr);
    // Both ways in are tried, the screen's own OnStart and the player's ShowWinPanel; a jingle
    // started again would put a clip back in the source.
    g.win().OnStart();
    g.player().ShowWinPanel();
    EXPECT_EQ(g.config().Key(), 2);
    EXPECT_EQ(g.config().levelWin, std::vector<int>{1});
    EXPECT_EQ(g.Jingles().GetClip(), nullptr) << "the jingle is not started again";

    // The replay wins the level again: it was won before, so it pays nothing.
    g.win().PressedReplayBtn();
    // Long enough for the fade to black, the restart and the fade back.
    g.Run(1.0);
    EXPECT_FALSE(g.WinOpen());
    EXPECT_TRUE(g.player().gameObject().activeSelf()) << "the level plays again";
    g.player().ShowWinPanel();
    EXPECT_TRUE(g.WinOpen());
    EXPECT_EQ(g.win().keyGotTxt->text, "0");
    EXPECT_EQ(g.config().Key(), 2);
    EXPECT_EQ(g.config().levelWin, std::vector<int>{1});
}

TEST(WinUI, ADeadPlayerWinsNothingAndTheLoseScreenFollows) {
    EndGame g;
    // Death comes first here, so neither the player nor the win screen may give the award during
    // the wait for the lose screen.
    g.player().OnDie();
    g.player().ShowWinPanel();  // the body falls through the goal
    EXPECT_FALSE(g.WinOpen());
    g.win().OnStart();  // and even asked directly, the screen does nothing
    EXPECT_FALSE(g.WinOpen());
    EXPECT_TRUE(g.config().levelWin.empty());
    EXPECT_EQ(g.config().Key(), 0);
    g.Run(1.1);
    EXPECT_TRUE(g.LoseOpen());
    EXPECT_FALSE(g.WinOpen());
}

TEST(LoseUI, NothingOpensItAfterAWin) {
    EndGame g;
    g.player().ShowWinPanel();
    // The reverse order: after a win a death is not counted and asking the lose screen directly
    // does nothing either. The 1.5 s outlasts the delay after a death, so a late opening would
    // show.
    g.player().OnDie();
    g.lose().OnStart();
    g.Run(1.5);
    EXPECT_FALSE(g.LoseOpen());
    EXPECT_TRUE(g.WinOpen());
    EXPECT_EQ(g.config().AmountDie(), 0);
}

// When shown is false the test stops after checking that, and the remaining fields are not looked
// at.
struct BonusCase {
    const char* title;
    std::vector<int> skins;  // unlocked before the win
    int watched;
    // The bonus before the advertisement, then after one that pays.
    bool shown;
    const char* before;
    float fillBefore;
    const char* after;
    float fillAfter;
    bool claimAfter;
    std::vector<int> skinsAfter;
};
// GoogleTest finds this by the argument's namespace and prints the title in its messages instead
// of the raw bytes.
void PrintTo(const BonusCase& c, std::ostream* os) { *os << c.title; }

class Bonus : public ::testing::TestWithParam<BonusCase> {};

TEST_P(Bonus, ShowsTheCountAndAPaidAdvertisementMovesItOn) {
    const BonusCase& c = GetParam();
    EndGame g;
    // Character 0 is unlocked from the start, so it is listed for the comparison but not unlocked
    // again.
    for (int skin : c.skins)
        if (skin != 0) g.config().UnlockSkin(skin);
    // Set before the win, so the screen opens with this count.
    g.config().SetWatchAds(c.watched);
    g.Win();
    WinUI& w = g.win();
    ASSERT_EQ(EndGame::Shown(w.bonus), c.shown);
    if (!c.shown) return;
    EXPECT_EQ(w.progressTxt->text, c.before);
    EXPECT_FLOAT_EQ(w.progressImg->fillAmount, c.fillBefore);
    EXPECT_TRUE(EndGame::Shown(w.lockObj));
    EXPECT_TRUE(EndGame::Shown(w.watchAdsBtn));
    EXPECT_FALSE(EndGame::Shown(w.claimBtn));
    // offered() counts characters from 1 and the pictures from 0, so character 1 uses the first
    // one.
    EXPECT_EQ(w.avtImg->sprite, w.avtLocks[static_cast<std::size_t>(w.offered() - 1)]);

    g.Tap("WinUI/Popup/Bonus/BtnWatchAds");
    // Time for the advertisement to play itself and pay.
    g.Run(0.2);
    EXPECT_EQ(g.config().WatchAds(), c.watched + 1);
    EXPECT_EQ(g.prefs->GetInt("WatchAds"), c.watched + 1);
    EXPECT_EQ(w.progressTxt->text, c.after);
    EXPECT_FLOAT_EQ(w.progressImg->fillAmount, c.fillAfter);
    // At the full count the claim button takes the place of the watch button and the lock; below
    // it they stay as they were.
    EXPECT_EQ(EndGame::Shown(w.claimBtn), c.claimAfter);
    EXPECT_EQ(EndGame::Shown(w.watchAdsBtn), !c.claimAfter);
    EXPECT_EQ(EndGame::Shown(w.lockObj), !c.claimAfter);
    if (c.claimAfter) {
        EXPECT_EQ(w.avtImg->sprite, w.avtUnlocks[static_cast<std::size_t>(w.offered() - 1)]);
    }
    EXPECT_EQ(g.config().skinUnlock, c.skinsAfter);
    EXPECT_EQ(g.Logged("watch_get_new_character"), 1);
    if (!c.claimAfter) return;
    // Read before the tap, so the comparison does not depend on what the screen offers after the
    // claim.
    int offered = w.offered();
    g.Tap("WinUI/Popup/Bonus/BtnClaim");
    EXPECT_FALSE(EndGame::Shown(w.bonus));
    EXPECT_EQ(g.config().SkinUsing(), offered);
    EXPECT_EQ(g.prefs->GetInt("SkinUsing"), offered);
    EXPECT_EQ(g.config().WatchAds(), c.watched + 1) << "claiming keeps the counter";
}

// The first character takes 1 advertisement and the second 10, and the bar is watched divided by
// needed: 3/10 fills 0.3, one more 0.4. The step from 9 to 10 unlocks character 2. With both
// earned there is nothing to offer and the bonus stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, Bonus,
    ::testing::Values(BonusCase{"first character", {0}, 0, true, "0/1", 0.0f, "1/1", 1.0f, true, {0, 1}},
                      BonusCase{"second character on its way", {0, 1}, 3, true, "3/10", 0.3f, "4/10", 0.4f, false, {0, 1}},
                      BonusCase{"second character last advertisement", {0, 1}, 9, true, "9/10", 0.9f, "10/10", 1.0f, true,
                                {0, 1, 2}},
                      BonusCase{"both earned", {0, 1, 2}, 10, false, "", 0, "", 0, false, {0, 1, 2}}),
    jf::testing::ByTitle{});

// The same tap as in the bonus cases, but with Close no reward arrives: count, text and characters
// stay as on a new game.
TEST(WinUI, AnAdvertisementClosedBeforeItPaysChangesNothing) {
    EndGame g(HouseAdAutoplay::Close);
    g.Win();
    g.Tap("WinUI/Popup/Bonus/BtnWatchAds");
    g.Run(0.5);
    EXPECT_EQ(g.config().WatchAds(), 0);
    EXPECT_EQ(g.win().progressTxt->text, "0/1");
    EXPECT_EQ(g.config().skinUnlock, std::vector<int>{0});
    EXPECT_TRUE(g.WinOpen());
}

TEST(WinUI, NextAndLevelGoBackToTheLevelSelectionWithTheHomeMusic) {
    for (bool next : {true, false}) {
        SCOPED_TRACE(next ? "next (Enter)" : "level button");
        EndGame g;
        g.Win();
        // Starting an in-game track would change this flag, so an equal value afterwards shows
        // that none was started.
        bool trackBefore = g.config().soundIngame;
        if (next) g.Key(Key::Return);  // the next button is the first choice of the keys
        else g.Tap("WinUI/Popup/BtnLevel");
        EXPECT_TRUE(g.WinOpen()) << "the change waits for full black";
        g.Run(1.0);
        EXPECT_FALSE(g.WinOpen());
        EXPECT_FALSE(g.HudOpen());
        EXPECT_TRUE(g.SelectionOpen());
        EXPECT_TRUE(EconomyUI::Current()->gameObject().activeSelf());
        EXPECT_EQ(g.Map(), nullptr) << "the level is left";
        EXPECT_EQ(g.Music().GetClip(), g.Clip(&SoundAndAudioManager::homeBG));
        EXPECT_EQ(g.config().soundIngame, trackBefore) << "no in-game track was started";
        // Next leads to the selection and does not move the level on by itself.
        EXPECT_EQ(g.config().Level(), 1);
    }
}

// --- The lose screen ------------------------------------------------------------------------

TEST(LoseUI, ShowsEveryDeathSoFar) {
    EndGame g;
    g.Die();
    ASSERT_TRUE(g.LoseOpen());
    EXPECT_EQ(g.lose().amountDie->text, "1");
    EXPECT_EQ(g.Jingles().GetClip(), g.Clip(&SoundAndAudioManager::lose));
    // The replay keeps the death count, so the next death shows 2.
    g.Key(Key::Return);  // replay is the first choice of the keys
    g.Run(1.0);
    EXPECT_FALSE(g.LoseOpen());
    EXPECT_TRUE(g.HudOpen());
    EXPECT_TRUE(g.player().gameObject().activeSelf());
    EXPECT_EQ(g.config().Level(), 1);
    g.Die();
    ASSERT_TRUE(g.LoseOpen());
    EXPECT_EQ(g.lose().amountDie->text, "2");
    // A second opening while open plays no second jingle.
    g.Jingles().SetClip(nullptr);
    // With the clip cleared, a jingle started again would be seen as a clip in the source.
    g.lose().OnStart();
    EXPECT_EQ(g.Jingles().GetClip(), nullptr);
}

// Played with level 4 locked and already unlocked: in the first run the list gains one 4 at its
// end, in the second it must stay the same, without a second 4.
TEST(LoseUI, APaidSkipStartsTheNextLevelAndUnlocksItOnce) {
    for (bool unlockedBefore : {false, true}) {
        SCOPED_TRACE(unlockedBefore ? "unlocked before" : "locked before");
        EndGame g(HouseAdAutoplay::Reward, 3);
        if (unlockedBefore) g.config().UnlockLevel(4);
        // Copied after the optional unlock and before the skip, so it is the exact starting list.
        std::vector<int> unlocks = g.config().levelUnlock;
        if (!unlockedBefore) unlocks.push_back(4);
        g.Die();
        ASSERT_TRUE(EndGame::Shown(g.lose().nextBtn));
        g.Tap("LoseUI/Popup/BtnNext");
        g.Run(1.0);
        EXPECT_FALSE(g.LoseOpen());
        EXPECT_EQ(g.config().Level(), 4);
        EXPECT_EQ(g.prefs->GetInt("LevelPlay"), 4);
        EXPECT_EQ(g.MapName(), "level_04");
        EXPECT_EQ(g.config().levelUnlock, unlocks);
        EXPECT_TRUE(g.config().levelWin.empty()) << "a skipped level is not won";
        EXPECT_EQ(g.config().Key(), 0);
        // The skip's advertisement counts towards the characters as well: the first one brings the
        // count to 1, which is the price of character 1.
        EXPECT_EQ(g.config().WatchAds(), 1);
        EXPECT_EQ(g.config().skinUnlock, (std::vector<int>{0, 1})) << "the first advertisement ever earns character 1";
        EXPECT_EQ(g.Logged("watch_next_level"), 1);
    }
}

// Without a reward the level, its map and the count stay, even after the 1.5 s in which a paid
// skip would have changed them.
TEST(LoseUI, ASkipClosedBeforeItPaysStaysOnTheLoseScreen) {
    EndGame g(HouseAdAutoplay::Close, 2);
    g.Die();
    g.Tap("LoseUI/Popup/BtnNext");
    g.Run(1.5);
    EXPECT_TRUE(g.LoseOpen());
    EXPECT_EQ(g.config().Level(), 2);
    EXPECT_EQ(g.config().WatchAds(), 0);
    EXPECT_EQ(g.MapName(), "level_02");
}

TEST(LoseUI, OnTheLastLevelTheSkipIsHiddenAndStartsNothing) {
    for (bool onLast : {false, true}) {
        SCOPED_TRACE(onLast ? "last level" : "the one before");
        EndGame g;
        int last = MapManager::Instance()->levelCount();
        int level = onLast ? last : last - 1;
        // The game already runs level 1 from the constructor; this moves it to the level under
        // test.
        g.Start(level);
        g.Die();
        ASSERT_TRUE(g.LoseOpen());
        EXPECT_EQ(EndGame::Shown(g.lose().nextBtn), level < last);
        if (level < last) continue;
        // A hidden button cannot be tapped, so its handler is called directly. The advertisements
        // are set to pay here, so a count of 0 shows that none ran.
        g.lose().PressedNextBtn();
        g.Run(1.5);
        EXPECT_TRUE(g.LoseOpen());
        EXPECT_EQ(g.config().Level(), last);
        EXPECT_EQ(g.config().WatchAds(), 0) << "no advertisement was asked for";
    }
}

TEST(LoseUI, ADeathWhoseLevelIsRestartedOrLeftDuringTheWaitOpensNothing) {
    {
        SCOPED_TRACE("restarted");
        EndGame g;
        g.player().OnDie();
        // Still within the delay, so the lose screen is pending when the level changes.
        g.Run(0.3);
        // Start runs at full black and captures the game by reference; the 2 s played below let it
        // finish while the game still exists.
        FadeThenRun([&] { g.Start(1); });  // a restart under way when the player died
        g.Run(2.0);
        EXPECT_FALSE(g.LoseOpen());
        EXPECT_TRUE(g.player().gameObject().activeSelf()) << "the new attempt plays";
        // The old death must not take control away from the new attempt either.
        EXPECT_TRUE(g.player().playerHasControl);
    }
    {
        SCOPED_TRACE("left");
        EndGame g;
        g.player().OnDie();
        g.Run(0.3);
        // The level is left by hand: the map goes, then the HUD, then the selection opens, all
        // with the death still pending.
        MapManager::Instance()->DestroyCurrentMap();
        UIManager::Instance()->ingameUI->gameObject().SetActive(false);
        UIManager::Instance()->levelSelectUI->OnStart();
        // 0.3 s and 1.5 s together go well past the delay after a death.
        g.Run(1.5);
        EXPECT_FALSE(g.LoseOpen());
        EXPECT_TRUE(g.SelectionOpen());
    }
}

}  // namespace
}  // namespace jf
