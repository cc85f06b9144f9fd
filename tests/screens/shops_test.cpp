// The key shop and the character cards in the real game scene, with the house-ad network in its
// test mode: the roads into the shop and back, the free key, the cards' looks and progress, the
// advertisements watched from a card, putting a character in use and wearing it in a level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/character_view.hpp"
#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "platform/content/json_file.hpp"
#include "platform/content/template_library.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/main_thread_queue.hpp"
#include "platform/input/input.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/house_ad_network.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/character_shop_ui.hpp"
#include "screens/home_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/shop_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"
#include "support/case_names.hpp"
#include "support/recording_audio_source.hpp"
#include "support/test_files.hpp"
#include "support/test_ads.hpp"
#include "support/screen_presses.hpp"

namespace jf {
namespace {

using T = InputEvent::Type;
using Look = CharacterShopUI::Look;

/// The game scene at its home screen, its rewarded advertisements closing by themselves as
/// `autoplay` says, with the short effects recorded.
struct ShopGame {
    // Declared before the scene, so that it is built first and outlives it; members are destroyed
    // in reverse order.
    GameContent content;
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::unique_ptr<Scene> scene = std::make_unique<Scene>(1);
    // Not owned: the component belongs to an object in the scene and is gone once the scene is
    // reset.
    testing::RecordingAudioSource* effects = nullptr;

    /// `store`, when given, holds the progress of an earlier run.
    explicit ShopGame(HouseAdAutoplay autoplay = HouseAdAutoplay::Reward, std::shared_ptr<MemoryPrefs> store = nullptr) {
        // An earlier run's store replaces the fresh one before it is registered below, so the
        // scene loads from that progress.
        if (store) prefs = std::move(store);
        // The services are registered before the scene loads, because its components may ask for
        // them as they start.
        scene->SetService<Prefs>(prefs);
        scene->SetService<AnalyticsService>(analytics);
        content.Provide(*scene);
        // Comes after the content has provided its own services, so that the test network is the
        // one in place when the scene loads.
        testing::InstallTestAds(*scene, content, autoplay);
        std::vector<ContentError> errors;
        EXPECT_TRUE(content.LoadSceneNow(*scene, "game", errors)) << JoinErrors(errors);
        Run(0.5);  // the ad manager loads its advertisements
        SoundAndAudioManager& sound = *SoundAndAudioManager::Instance();
        // The recorder takes the place of the short effects' source after loading, so its list
        // starts empty and holds no sound from the start of the game.
        effects = &scene->CreateObject("RecordedEffects").AddComponent<testing::RecordingAudioSource>();
        sound.shortAudioSource = effects->SelfRef<IAudioSource>(effects);
    }
    // The scene goes first, while the content and the services it uses still exist. The log switch
    // is global to the program, so it is turned on again for the tests that follow.
    ~ShopGame() {
        scene.reset();
        Log::SetDiagnosticsEnabled(true);
    }

    void Run(double seconds) {
        // Time passes in frames of 0.02 s, so 0.5 s makes 25 of them. After each frame the loop
        // waits for work expected on the main thread, which ties an advertisement's results to
        // frames and not to the speed of the machine.
        for (int i = static_cast<int>(std::lround(seconds / 0.02)); i > 0; --i) {
            scene->Frame(0.02f);
            scene->System<MainThreadQueue>().WaitForExpected();
        }
    }
    void Tap(const std::string& path) { testing::TapControl(*scene, path, [this] { Run(0.02); }, 5); }
    /// Presses a button and lets its advertisement play out and the next one load.
    void Watch(const std::string& path) {
        Tap(path);
        // Half a second is enough for the advertisement to close as the autoplay mode says and for
        // a new one to load, so that a further press finds one ready.
        Run(0.5);
    }
    void OpenSelection() {
        HomeUI::Current()->PressedPlayBtn();
        Run(0.1);
    }
    void OpenShop(eTypeShop tab) {
        // Opens the shop directly on a tab, whatever screen is underneath; the two frames after it
        // let the screen settle.
        shop().OnStart(tab);
        Run(0.04);
    }

    UserConfig& config() { return *UserConfig::Instance(); }
    ShopUI& shop() { return *UIManager::Instance()->shopUI.Get(); }
    CharacterShopUI& card(int i) { return *shop().Card(i); }
    EconomyUI& keys() { return *EconomyUI::Current(); }
    static bool Shown(const ObjectRef& ref) { return ref.Get() && ref.Get()->activeSelf(); }
    bool ShopOpen() { return shop().gameObject().activeSelf(); }
    // Counts whole names, so an event whose name merely begins the same way is not included.
    int Logged(const std::string& name) {
        std::vector<std::string> events = analytics->Events();
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
    // Takes a pointer to the clip's field, so a test names the clip as the sound manager does.
    // Entries are compared as the clip name followed by "@1", and one recorded with another ending
    // is not counted.
    int Played(const AudioClipRef SoundAndAudioManager::* clip) {
        std::string shot = (SoundAndAudioManager::Instance()->*clip)->name() + "@1";
        return static_cast<int>(std::count(effects->shots.begin(), effects->shots.end(), shot));
    }
    static std::string CardPath(int i) { return "ShopUI:ContentCharacter/Card" + std::to_string(i); }

    /// The look a card shows, checked against all six things a look sets.
    ::testing::AssertionResult HasLook(int i, Look look) {
        CharacterShopUI& c = card(i);
        bool locked = look == Look::Locked;
        int background = locked ? ShopUI::kCardLocked : look == Look::Unlocked ? ShopUI::kCardUnlocked : ShopUI::kCardInUse;
        // Differences are collected and not reported one by one, so a single failure names all the
        // parts of the card that are wrong.
        std::string wrong;
        if (c.baseImg->sprite != shop().cardCharacters[static_cast<std::size_t>(background)]) wrong += " background";
        // A card may have no silhouette, and then this part is skipped. The other references have
        // no such exception: a missing one counts as not shown.
        if (c.hiddenCharacter && Shown(c.hiddenCharacter) != locked) wrong += " silhouette";
        // The picture is the reverse of the silhouette: hidden while the card is locked and shown
        // in the other two looks.
        if (Shown(c.showedCharacter) == locked) wrong += " picture";
        if (Shown(c.buy) != locked) wrong += " watch";
        // The use button belongs to the unlocked look alone; a card in use shows its mark in that
        // place.
        if (Shown(c.equip) != (look == Look::Unlocked)) wrong += " use";
        if (Shown(c.equiped) != (look == Look::InUse)) wrong += " in-use mark";
        if (wrong.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "card " << i << " is off in:" << wrong;
    }
    std::string Mission(int i) { return card(i).mission->text; }
};

// --- Into the shop and back -------------------------------------------------------------

struct RoadCase {
    const char* title;
    // Decides which screen lies under the shop, and so what has to be there again after Back.
    bool fromSelection;
    const char* press;
    eTypeShop tab;
};
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.title; }

class ShopRoads : public ::testing::TestWithParam<RoadCase> {};

TEST_P(ShopRoads, EachButtonOpensItsTabAndBackRestoresTheScreenUnderneath) {
    const RoadCase& c = GetParam();
    ShopGame g;
    if (c.fromSelection) g.OpenSelection();
    g.Tap(c.press);
    ASSERT_TRUE(g.ShopOpen());
    EXPECT_EQ(g.shop().openTab(), c.tab);
    // Three objects per tab must agree: its active picture, its inactive picture and its content.
    // For the open tab the inactive picture is hidden, and for the other tab it is the one shown.
    bool item = c.tab == eTypeShop::Item;
    EXPECT_EQ(ShopGame::Shown(g.shop().tabItemActive), item);
    EXPECT_EQ(ShopGame::Shown(g.shop().tabItemInactive), !item);
    EXPECT_EQ(ShopGame::Shown(g.shop().contentItem), item);
    EXPECT_EQ(ShopGame::Shown(g.shop().tabCharacterActive), !item);
    EXPECT_EQ(ShopGame::Shown(g.shop().tabCharacterInactive), item);
    EXPECT_EQ(ShopGame::Shown(g.shop().contentCharacter), !item);
    EXPECT_TRUE(g.keys().gameObject().activeSelf());
    // The shop and the level selection share one key counter, which is moved between two places.
    EXPECT_EQ(g.keys().rectTransform->anchoredPosition, EconomyUI::kShopPosition);

    g.Tap("ShopUI:BtnBack");
    EXPECT_FALSE(g.ShopOpen());
    // Back resets the tab itself, including after the shop was opened on Character, so the next
    // opening does not depend on the last visit.
    EXPECT_EQ(g.shop().openTab(), eTypeShop::Item) << "the shop opens on Item next time";
    EXPECT_TRUE(ShopGame::Shown(g.shop().contentItem));
    EXPECT_FALSE(ShopGame::Shown(g.shop().contentCharacter));
    // The home screen has no key counter, so it is hidden again there. On the level selection it
    // stays and returns to its old place.
    EXPECT_EQ(g.keys().gameObject().activeSelf(), c.fromSelection);
    if (c.fromSelection) {
        EXPECT_EQ(g.keys().rectTransform->anchoredPosition, EconomyUI::kSelectMapPosition);
        EXPECT_TRUE(UIManager::Instance()->levelSelectUI->gameObject().activeSelf());
    } else {
        EXPECT_TRUE(HomeUI::Current()->gameObject().activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShopRoads,
                         ::testing::Values(RoadCase{"home_shop_button", false, "Home:BtnShop", eTypeShop::Item},
                                           RoadCase{"key_counter", true, "KeyCounter", eTypeShop::Item},
                                           RoadCase{"character_button", true, "LevelSelectUI:BtnCharacter",
                                                    eTypeShop::Character}),
                         testing::ByTitle{});

TEST(ShopUI, TheTabAlreadyOpenChangesNothingAndTheCharacterTabRefreshesAtEveryOpening) {
    ShopGame g;
    g.OpenShop(eTypeShop::Item);
    // Pressing the open tab must not act as a toggle, which would swap the pictures or hide the
    // content.
    g.shop().PressedTab(static_cast<int>(eTypeShop::Item));
    EXPECT_TRUE(ShopGame::Shown(g.shop().tabItemActive));
    EXPECT_FALSE(ShopGame::Shown(g.shop().tabItemInactive));
    EXPECT_TRUE(ShopGame::Shown(g.shop().contentItem));
    EXPECT_FALSE(ShopGame::Shown(g.shop().contentCharacter));

    g.Tap("ShopUI:Tabs/TabCharacter");
    EXPECT_EQ(g.shop().openTab(), eTypeShop::Character);
    // The locked look is established first, so that the change at the second opening is seen to
    // come from that opening.
    EXPECT_TRUE(g.HasLook(1, Look::Locked));
    g.shop().PressedBack();
    // Progress made away from the shop shows at the next opening of the Character tab.
    g.config().SetWatchAds(1);
    // Neither this call nor the one before it touches a card; the cards read the stored progress
    // when the tab opens.
    g.config().UnlockSkin(1);
    g.OpenShop(eTypeShop::Character);
    EXPECT_TRUE(g.HasLook(1, Look::Unlocked));
    g.Tap("ShopUI:Tabs/TabItem");
    EXPECT_EQ(g.shop().openTab(), eTypeShop::Item);
    EXPECT_FALSE(ShopGame::Shown(g.shop().contentCharacter));
}

// --- The free key ----------------------------------------------------------------------

struct FreeKeyCase {
    const char* title;
    // Advertisements already watched before the one in this test, so the count to reach is one
    // higher.
    int watched;
    bool effectsOn;
    // The whole stored list after the reward, including character 0, which is in it from the
    // start.
    std::vector<int> skinsAfter;
};
void PrintTo(const FreeKeyCase& c, std::ostream* os) { *os << c.title; }

class FreeKey : public ::testing::TestWithParam<FreeKeyCase> {};

TEST_P(FreeKey, APaidAdvertisementCountsOneMoreWatchAndAddsOneKeyVisibly) {
    const FreeKeyCase& c = GetParam();
    ShopGame g;
    g.config().SetWatchAds(c.watched);
    g.config().SetSound(c.effectsOn ? 1 : 0);
    g.OpenShop(eTypeShop::Item);
    ASSERT_EQ(g.keys().coinTxt->text, "0");
    g.Tap("ShopUI:ContentItem/FreeKey");
    // The reward is saved before the visible counter changes. The checks in between pin that
    // order, so progress does not hang on the counter's animation.
    g.Run(0.02);  // the advertisement closes and pays
    EXPECT_EQ(g.config().Key(), 1);
    // Read from the store as well as from the config, since the key must be saved at once.
    EXPECT_EQ(g.prefs->GetInt("Key"), 1);
    EXPECT_EQ(g.keys().coinTxt->text, "0") << "the shown counter counts up a step later";
    g.Run(0.1);
    EXPECT_EQ(g.keys().coinTxt->text, "1");
    EXPECT_EQ(g.config().WatchAds(), c.watched + 1);
    EXPECT_EQ(g.prefs->GetInt("WatchAds"), c.watched + 1);
    // Compared as a whole list, so an unlock that comes too early or twice would show.
    EXPECT_EQ(g.config().skinUnlock, c.skinsAfter);
    EXPECT_EQ(g.Logged("watch_get_free_key"), 1);
    EXPECT_EQ(g.Played(&SoundAndAudioManager::rewardSuccess), c.effectsOn ? 1 : 0);
    EXPECT_EQ(g.Played(&SoundAndAudioManager::unlockCharacter), 0) << "no card was watched from";
}

// The count goes from 0 to 1 and adds character 1, or from 9 to 10 and adds character 2. From 4 to
// 5 it adds nothing. The tenth gives {0, 2} without 1, so the reward adds what the new count hits
// exactly and does not catch up on earlier steps.
INSTANTIATE_TEST_SUITE_P(Cases, FreeKey,
                         ::testing::Values(FreeKeyCase{"first_ever_unlocks_nekoshi", 0, true, {0, 1}},
                                           FreeKeyCase{"tenth_unlocks_bruk", 9, true, {0, 2}},
                                           FreeKeyCase{"on_the_way", 4, true, {0}},
                                           FreeKeyCase{"effects_off_play_no_clip", 0, false, {0, 1}}),
                         testing::ByTitle{});

TEST(FreeKey, AnAdvertisementClosedEarlyPaysNothing) {
    // In this mode the advertisement closes before its reward is earned.
    ShopGame g(HouseAdAutoplay::Close);
    g.OpenShop(eTypeShop::Item);
    // Waits longer than the paid case needs, so a late reward would be caught too.
    g.Watch("ShopUI:ContentItem/FreeKey");
    EXPECT_EQ(g.config().Key(), 0);
    EXPECT_EQ(g.config().WatchAds(), 0);
    EXPECT_EQ(g.keys().coinTxt->text, "0");
    EXPECT_EQ(g.Logged("watch_get_free_key"), 0);
    EXPECT_EQ(g.Played(&SoundAndAudioManager::rewardSuccess), 0);
}

// --- The character cards ---------------------------------------------------------------

struct CardsCase {
    const char* title;
    int watched;
    int wins;
    int skinUsing;
    std::vector<int> unlocked;  // stored besides 0
    // The expected look of the four cards, by character index.
    Look looks[4];
    // Compared for locked cards alone; the empty entries belong to cards whose text is not
    // checked.
    const char* missions[4];
};
void PrintTo(const CardsCase& c, std::ostream* os) { *os << c.title; }

class Cards : public ::testing::TestWithParam<CardsCase> {};

TEST_P(Cards, TheTabShowsEachCardFromTheStoredProgress) {
    const CardsCase& c = GetParam();
    ShopGame g;
    // The progress is in place before the tab opens, because that is when the cards read it.
    g.config().SetWatchAds(c.watched);
    for (int level = 1; level <= c.wins; ++level) g.config().WinLevel(level);
    for (int skin : c.unlocked) g.config().UnlockSkin(skin);
    g.config().SetSkinUsing(c.skinUsing);
    g.OpenShop(eTypeShop::Character);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(g.HasLook(i, c.looks[i]));
        if (c.looks[i] == Look::Locked) {
            EXPECT_EQ(g.Mission(i), c.missions[i]) << "card " << i;
        }
    }
}

// In the second case 3 watched advertisements are past the one that card 1 asks for but give card
// 2 just "3/10", while 7 wins give card 3 "PASS 7/20 LEVEL". The third case stands on a limit: 10
// watched unlock card 2, but 19 wins still leave card 3 locked.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cards,
    ::testing::Values(
        CardsCase{"fresh_game", 0, 0, 0, {}, {Look::InUse, Look::Locked, Look::Locked, Look::Locked},
                  {"", "0/1", "0/10", "PASS 0/20 LEVEL"}},
        CardsCase{"some_way_in", 3, 7, 1, {1}, {Look::Unlocked, Look::InUse, Look::Locked, Look::Locked},
                  {"", "", "3/10", "PASS 7/20 LEVEL"}},
        // The counter decides even without the stored list (reached before a card was opened).
        CardsCase{"counter_alone_unlocks", 10, 19, 0, {}, {Look::InUse, Look::Unlocked, Look::Unlocked, Look::Locked},
                  {"", "", "", "PASS 19/20 LEVEL"}},
        // Panda never enters the stored list; worn, its card still shows the in-use mark.
        CardsCase{"panda_in_use", 10, 20, 3, {1, 2}, {Look::Unlocked, Look::Unlocked, Look::Unlocked, Look::InUse},
                  {"", "", "", ""}},
        // A damaged store: a character that does not exist is worn as Gorvin.
        CardsCase{"worn_character_out_of_range", 0, 0, 7, {}, {Look::InUse, Look::Locked, Look::Locked, Look::Locked},
                  {"", "0/1", "0/10", "PASS 0/20 LEVEL"}},
        CardsCase{"worn_character_below_range", 1, 0, -2, {1}, {Look::InUse, Look::Unlocked, Look::Locked, Look::Locked},
                  {"", "", "1/10", "PASS 0/20 LEVEL"}}),
    testing::ByTitle{});

TEST(Cards, WatchingFromBruksCardFirstUnlocksNekoshiWithTheClip) {
    ShopGame g;
    g.OpenShop(eTypeShop::Character);
    // All advertisements feed one counter. Watching from card 2 raises it from 0 to 1, which
    // completes card 1 and brings card 2 to 1 of 10.
    g.Watch(ShopGame::CardPath(2) + "/BtnBuy");
    EXPECT_EQ(g.config().WatchAds(), 1);
    EXPECT_TRUE(g.HasLook(1, Look::Unlocked));
    EXPECT_TRUE(g.HasLook(2, Look::Locked));
    EXPECT_EQ(g.Mission(2), "1/10");
    // The clip plays once, for the card that changed its look, although the button pressed was on
    // another card.
    EXPECT_EQ(g.Played(&SoundAndAudioManager::unlockCharacter), 1);
    EXPECT_EQ(g.Logged("watch_get_new_character"), 1);
    // The reward stores skin 1 and the card stores it again on its unlock.
    EXPECT_EQ(g.config().skinUnlock, (std::vector<int>{0, 1, 1}));
}

TEST(Cards, TheTenthAdvertisementFromACardUnlocksBrukWithTheClip) {
    ShopGame g;
    g.config().SetWatchAds(9);
    g.config().UnlockSkin(1);
    g.OpenShop(eTypeShop::Character);
    ASSERT_EQ(g.Mission(2), "9/10");
    // Watch is used here for its wait: an advertisement started by mistake would have time to pay,
    // and the count would not stay at 9.
    g.Watch(ShopGame::CardPath(1) + "/BtnEquip");  // Nekoshi's card offers no advertisement any more
    EXPECT_EQ(g.config().WatchAds(), 9);
    g.Watch(ShopGame::CardPath(2) + "/BtnBuy");
    EXPECT_EQ(g.config().WatchAds(), 10);
    EXPECT_TRUE(g.HasLook(2, Look::Unlocked));
    // Two entries for character 2, one from the reward and one from the card, as for character 1
    // in the test above. Code that reads this list must cope with duplicates.
    EXPECT_EQ(std::count(g.config().skinUnlock.begin(), g.config().skinUnlock.end(), 2), 2);
    EXPECT_EQ(g.Played(&SoundAndAudioManager::unlockCharacter), 1);
}

TEST(Cards, ReachingTenAwayFromTheCardsChangesNoCardUntilTheTabOpensAgain) {
    ShopGame g;
    g.config().SetWatchAds(9);
    g.config().UnlockSkin(1);
    g.OpenShop(eTypeShop::Character);
    // Leaves the cards hidden, so the tenth advertisement is watched from the Item tab and not
    // from a card.
    g.Tap("ShopUI:Tabs/TabItem");
    g.Watch("ShopUI:ContentItem/FreeKey");
    EXPECT_EQ(g.config().WatchAds(), 10);
    EXPECT_EQ(g.config().skinUnlock, (std::vector<int>{0, 1, 2}));
    // The store is already ahead of the cards: character 2 is in the list while its card still
    // says "9/10". Cards change on a watch from a card or when the tab opens.
    EXPECT_TRUE(g.HasLook(2, Look::Locked));
    EXPECT_EQ(g.Mission(2), "9/10");
    EXPECT_EQ(g.Played(&SoundAndAudioManager::unlockCharacter), 0);
    g.Tap("ShopUI:Tabs/TabCharacter");
    EXPECT_TRUE(g.HasLook(2, Look::Unlocked));
    // Opening the tab refreshes the look silently; the clip belongs to an unlock earned from the
    // cards.
    EXPECT_EQ(g.Played(&SoundAndAudioManager::unlockCharacter), 0);
}

TEST(Cards, UsingPandaAfterTwentyWinsKeepsItMarkedAtTheNextOpening) {
    ShopGame g;
    // Twenty different levels reach this card's limit exactly.
    for (int level = 1; level <= 20; ++level) g.config().WinLevel(level);
    g.OpenShop(eTypeShop::Character);
    ASSERT_TRUE(g.HasLook(3, Look::Unlocked));
    g.Tap(ShopGame::CardPath(3) + "/BtnEquip");
    EXPECT_EQ(g.config().SkinUsing(), 3);
    EXPECT_EQ(g.prefs->GetInt("SkinUsing"), 3);
    EXPECT_TRUE(g.HasLook(3, Look::InUse));
    // Putting one character in use has to take the mark off the previous one, so that two cards do
    // not show it together.
    EXPECT_TRUE(g.HasLook(0, Look::Unlocked));
    g.Tap("ShopUI:BtnBack");
    g.OpenShop(eTypeShop::Character);
    EXPECT_TRUE(g.HasLook(3, Look::InUse));
    EXPECT_TRUE(g.HasLook(0, Look::Unlocked));
    // The next run of the game: Panda's card decides from the wins again, and still shows that
    // Panda is worn.
    std::shared_ptr<MemoryPrefs> store = g.prefs;
    // The first scene ends before the second is built. The store survives because the local
    // pointer shares it, and resetting the scene again in the destructor does nothing.
    g.scene.reset();
    ShopGame next(HouseAdAutoplay::Reward, store);
    next.OpenShop(eTypeShop::Character);
    EXPECT_TRUE(next.HasLook(3, Look::InUse)) << "the player must see that Panda is worn";
    EXPECT_TRUE(next.HasLook(0, Look::Unlocked));
}

TEST(Cards, UseOnTheCardInUseKeepsItMarked) {
    ShopGame g;
    g.OpenShop(eTypeShop::Character);
    ASSERT_TRUE(g.HasLook(0, Look::InUse));
    g.card(0).PressedEquip();  // its use button is hidden; the handler still holds
    EXPECT_TRUE(g.HasLook(0, Look::InUse));
    EXPECT_EQ(g.config().SkinUsing(), 0);
}

TEST(Cards, UseWithAWornCharacterOutOfRangeTakesGorvinsCardOffOnly) {
    ShopGame g;
    g.config().SetWatchAds(1);
    g.config().UnlockSkin(1);
    // With 42 stored, card 0 carries the mark in its place. Equipping card 1 therefore has to
    // clear card 0 and must not use 42 as an index into the cards.
    g.config().SetSkinUsing(42);
    g.OpenShop(eTypeShop::Character);
    g.Tap(ShopGame::CardPath(1) + "/BtnEquip");
    EXPECT_EQ(g.config().SkinUsing(), 1);
    EXPECT_TRUE(g.HasLook(1, Look::InUse));
    EXPECT_TRUE(g.HasLook(0, Look::Unlocked));
    // Taking the mark off must not unlock other cards on the way.
    EXPECT_TRUE(g.HasLook(2, Look::Locked));
}

TEST(Cards, TheCharacterPutInUseIsWornFromTheNextLevelStart) {
    ShopGame g;
    g.OpenSelection();
    g.Tap("LevelSelectUI:BtnCharacter");
    // A new game has card 1 locked without a use button, so it is earned first with the single
    // advertisement it asks for.
    g.Watch(ShopGame::CardPath(1) + "/BtnBuy");
    g.Tap(ShopGame::CardPath(1) + "/BtnEquip");
    ASSERT_EQ(g.config().SkinUsing(), 1);
    g.Tap("ShopUI:BtnBack");
    g.Tap("LevelSelectUI/Pages/Page0/Level1");
    // Gives the level time to load and the player to appear before the looks are read.
    g.Run(1.0);
    ASSERT_NE(MapManager::Instance()->currentMap.Get(), nullptr);
    CharacterView& view = *PlayerController::Instance()->gameObject().GetComponent<CharacterView>();
    // The size is settled before the loop indexes the list, and a failure here ends the test.
    ASSERT_EQ(view.graphics.size(), 4u);
    for (int skin = 0; skin < 4; ++skin) {
        // Exactly one of the four graphics may be visible; a second one would draw two characters
        // over each other.
        EXPECT_EQ(ShopGame::Shown(view.graphics[static_cast<std::size_t>(skin)]), skin == 1) << "skin " << skin;
    }
}

TEST(Cards, AWornCharacterTheGameDoesNotHavePlaysAsGorvin) {
    // The characters are 0 to 3, so 4 is the first number past the end and -1 the one just before
    // the start. 42 is far outside.
    for (int stored : {4, 42, -1}) {
        SCOPED_TRACE(stored);
        ShopGame g;
        g.config().SetSkinUsing(stored);
        g.OpenSelection();
        g.Tap("LevelSelectUI/Pages/Page0/Level1");
        g.Run(1.0);
        ASSERT_NE(MapManager::Instance()->currentMap.Get(), nullptr);
        CharacterView& view = *PlayerController::Instance()->gameObject().GetComponent<CharacterView>();
        ASSERT_EQ(view.graphics.size(), 4u);
        for (int skin = 0; skin < 4; ++skin)
            EXPECT_EQ(ShopGame::Shown(view.graphics[static_cast<std::size_t>(skin)]), skin == 0) << "skin " << skin;
        // The fallback has to deliver a skeleton too, not just a visible object.
        EXPECT_NE(view.SkeletonCharacter(), nullptr);
    }
}

// --- Scene data ------------------------------------------------------------------------

TEST(ShopScene, AMissingCardFieldIsReportedWithItsFileObjectAndField) {
    GameContent content;
    std::string text, problem;
    // Starts from the game's real scene, so the single field removed below is the only difference
    // from a file that loads.
    ASSERT_TRUE(ReadContentFile(content.contentDir() + "/scenes/game.json", text, problem)) << problem;
    // The first card's in-use mark, left out.
    auto at = text.find("\"equiped\": {");
    // If the scene's layout changes and the text is not found, the test stops here and does not go
    // on to erase at a position that does not exist.
    ASSERT_NE(at, std::string::npos);
    auto end = text.find("},", at);
    ASSERT_NE(end, std::string::npos);
    // The 2 takes in the closing brace and its comma, so the fields around it still form valid
    // JSON. With at 100 and end 140, 42 characters go, from 100 to 141.
    text.erase(at, end + 2 - at);
    testing::TempDir dir("shop_scene");
    // A file name of its own shows that the error names the file given to the loader and not the
    // usual scene.
    std::string path = (dir.path / "shop_scene_without_mark.json").string();
    testing::WriteFile(path, text);
    std::vector<ContentError> errors;
    // A scene with a missing field is refused as a whole: the result is null and the reasons are
    // in the list.
    EXPECT_EQ(content.library()->LoadScene(path, errors), nullptr);
    // Has to stop the test on failure, because front() on an empty list is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().file.find("shop_scene_without_mark.json"), std::string::npos);
    // The search found the first mark in the file, which belongs to card 0, so the report must
    // give that card's full path in the scene.
    EXPECT_EQ(errors.front().object, "Canvas/ShopUI/ContentCharacter/Card0");
    EXPECT_EQ(errors.front().component, "CharacterShopUI");
    EXPECT_EQ(errors.front().field, "equiped");
}

}  // namespace
}  // namespace jf
