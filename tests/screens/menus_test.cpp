// The home screen, the paged level selection and the unlock dialog in the real game scene:
// the road from home into a level, the pages for any number of levels, the swipes between
// them, and paying a key for a locked level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/map_manager.hpp"
#include "core/map_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/input/input.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/replay_player.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/animated_button.hpp"
#include "screens/ask_unlock_level_ui.hpp"
#include "screens/home_ui.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/level_ui.hpp"
#include "screens/scroll_center_on_child.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"
#include "support/case_names.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_presses.hpp"

namespace jf {
namespace {

using testing::GameFixture;
using T = InputEvent::Type;

/// The game scene at its home screen, with fingers and keys to press its controls.
struct Menus {
    GameFixture game;

    // Reports a failed load with its first error, but an EXPECT does not stop the test as an
    // ASSERT would, and gtest's ASSERTs cannot be used in a constructor. The helpers below
    // dereference the screens straight away, so they need the load to have worked.
    Menus() { EXPECT_TRUE(game.loaded) << (game.errors.empty() ? "" : game.errors.front().What()); }

    Input& input() { return game.scene->System<Input>(); }
    UiSystem& ui() { return game.scene->System<UiSystem>(); }
    LevelSelectUI& select() { return *UIManager::Instance()->levelSelectUI.Get(); }
    EconomyUI& keys() { return *EconomyUI::Current(); }
    UserConfig& config() { return *UserConfig::Instance(); }
    // Lays the UI out before the lookup, so that a screen opened a moment ago is found and
    // measured where it now stands. A path that leads nowhere fails the test with the reason and
    // yields a newly created object, which lets the caller go on with a valid reference.
    GameObject& Object(const std::string& path) {
        ui().Layout();
        std::string why;
        GameObject* go = ui().FindControl(path, &why);
        EXPECT_NE(go, nullptr) << why;
        return go ? *go : game.scene->CreateObject("missing " + path);
    }
    // A control without a screen point gives a position far outside the window, so a press aimed
    // there does not land on some other control by chance.
    Vec2 At(const std::string& path) { return ui().ScreenPointOf(Object(path)).value_or(Vec2{-1000, -1000}); }
    void Tap(const std::string& path) { testing::TapControl(*game.scene, path, [this] { game.Step(1); }); }
    void Key(jf::Key key) { testing::PressKey(*game.scene, key, [this] { game.Step(1); }); }
    // Counts a frame as 0.02 s and rounds, so that a quotient just under a whole number does not
    // cost a frame: Run(0.3) is 15 frames, Run(0.5) is 25.
    void Run(double seconds) { game.Step(static_cast<int>(std::lround(seconds / 0.02))); }
    // Calls the button's handler directly, for tests that are not about the press itself.
    // SetLevelCount has to come before this, because the buttons are built for the levels there
    // are at that moment.
    void OpenSelection() {
        HomeUI::Current()->PressedPlayBtn();
        game.Step(1);
    }
    // This is the text on the counter, not the stored number: while the counter is still counting,
    // it differs from config().Key().
    std::string Count() { return keys().coinTxt->text; }
    // An empty reference counts as not shown. The object's own switch is read, so a hidden parent
    // makes no difference here.
    bool Shown(const ObjectRef& ref) { return ref.Get() && ref.Get()->activeSelf(); }
    const AudioClipRef& Music() { return SoundAndAudioManager::Instance()->bgSource->GetClip(); }
    /// Gives the game `count` levels, repeating the shipped ones, before the selection is built.
    void SetLevelCount(int count) {
        auto& maps = MapManager::Instance()->prefabMaps;
        // This has to be a copy: `maps` refers to the manager's own list, which is emptied on the
        // next line.
        std::vector<PrefabRef> shipped = maps;
        maps.clear();
        // The index wraps round the shipped list: if four were shipped, a count of six would take
        // 0, 1, 2, 3, 0, 1. At least one shipped level is needed for the remainder to exist.
        for (int i = 0; i < count; ++i) maps.push_back(shipped[static_cast<std::size_t>(i) % shipped.size()]);
    }
};

// --- From home into a level --------------------------------------------------------------

struct RoadCase {
    const char* title;
    // Fingers taps the control at the path, Keys sends Return to whatever is selected, and Replay
    // presses nothing itself because the script does it while the frames run.
    enum { Fingers, Keys, Replay } by;
};
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.title; }

class HomeToLevel : public ::testing::TestWithParam<RoadCase> {};

TEST_P(HomeToLevel, PlayOpensTheSelectionAndLevelOneStartsAtFullBlack) {
    Menus m;
    GameObject& home = HomeUI::Current()->gameObject();
    EXPECT_TRUE(home.activeInHierarchy()) << "a newcomer sees the home screen first";
    EXPECT_FALSE(m.select().gameObject().activeSelf());
    EXPECT_FALSE(m.keys().gameObject().activeSelf()) << "the key counter hides itself at load";
    EXPECT_EQ(MapManager::Instance()->currentMap.Get(), nullptr) << "no level plays behind the home screen";

    // Stays null for fingers and keys, so `step` then simply runs frames.
    std::unique_ptr<ReplayPlayer> replay;
    double clock = 0;
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // The replay is advanced before the frame, so that input due at this time is in place
            // when the frame runs. `clock` starts at 0 and grows by the same 0.02 s that a frame
            // lasts.
            if (replay) replay->Advance(clock, *m.game.scene);
            m.game.Step(1);
            clock += 0.02;
        }
    };
    auto press = [&](const char* path) {
        if (GetParam().by == RoadCase::Fingers) m.Tap(path);
        // Return ignores the path, so this case depends on the right control being selected: the
        // play button at home, then level 1, which the test checks before the second press.
        if (GetParam().by == RoadCase::Keys) m.Key(Key::Return);
    };
    // The first ten frames cover 0 to 0.18 s and contain the click on play. The second ten end at
    // 0.38 s, so the click on the level at 0.4 s comes with the last thirty frames, after the
    // check that no map is there yet. Moving these times or the frame counts means moving both.
    if (GetParam().by == RoadCase::Replay)
        replay = std::make_unique<ReplayPlayer>(ReplayScript::Parse(
            "0.1 click Home:BtnPlay\n0.4 click LevelSelectUI/Pages/Page0/Level1\n", "menus.replay"));

    press("Home:BtnPlay");
    step(10);
    EXPECT_FALSE(home.activeSelf());
    EXPECT_TRUE(m.select().gameObject().activeSelf());
    EXPECT_TRUE(m.keys().gameObject().activeSelf());
    EXPECT_EQ(m.keys().rectTransform->anchoredPosition, EconomyUI::kSelectMapPosition);
    EXPECT_EQ(m.Count(), "0");
    LevelUi* one = m.select().Button(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(m.ui().selected(), &one->gameObject()) << "Enter plays level 1 first";

    press("LevelSelectUI/Pages/Page0/Level1");
    step(10);
    EXPECT_EQ(MapManager::Instance()->currentMap.Get(), nullptr) << "the level waits for the screen to be black";
    step(30);
    ASSERT_NE(MapManager::Instance()->currentMap.Get(), nullptr);
    EXPECT_EQ(m.config().Level(), 1);
    EXPECT_FALSE(m.select().gameObject().activeSelf());
    EXPECT_FALSE(m.keys().gameObject().activeSelf());
    EXPECT_TRUE(UIManager::Instance()->ingameUI->gameObject().activeSelf());
    EXPECT_EQ(m.Music(), SoundAndAudioManager::Instance()->ingameBG1);
    if (replay) {
        // The message is built only when the expectation fails, so front() is reached only with an
        // error in the list.
        EXPECT_TRUE(replay->errors().empty()) << replay->errors().front();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeToLevel,
                         ::testing::Values(RoadCase{"by_finger", RoadCase::Fingers}, RoadCase{"by_enter", RoadCase::Keys},
                                           RoadCase{"by_replay", RoadCase::Replay}),
                         testing::ByTitle{});

TEST(LevelSelection, EveryReturnToItBringsTheHomeMusic) {
    Menus m;
    m.OpenSelection();
    m.Tap("LevelSelectUI/Pages/Page0/Level1");
    m.Run(1.0);
    // An ASSERT, because the check for the home music below would prove nothing if the level's
    // music had not replaced it first.
    ASSERT_EQ(m.Music(), SoundAndAudioManager::Instance()->ingameBG1);
    // Back from the level (as the win screen and the settings do).
    m.select().OnStart();
    EXPECT_EQ(m.Music(), SoundAndAudioManager::Instance()->homeBG);
    EXPECT_EQ(m.keys().rectTransform->anchoredPosition, EconomyUI::kSelectMapPosition);
}

TEST(LevelSelection, BackGoesHomeAndHidesTheKeyCounter) {
    Menus m;
    m.OpenSelection();
    m.Tap("LevelSelectUI:BtnBack");
    EXPECT_FALSE(m.select().gameObject().activeSelf());
    EXPECT_FALSE(m.keys().gameObject().activeSelf());
    EXPECT_TRUE(HomeUI::Current()->gameObject().activeSelf());
}

TEST(LevelSelection, ButtonsShowLockedPlayingAndPlayedLooksAndTheTutorialHand) {
    Menus m;
    m.SetLevelCount(6);
    UserConfig& c = m.config();
    // One win, levels 1 to 3 open (3 through the lose screen's skip), level 2 last started.
    c.WinLevel(1);
    c.UnlockLevel(3);
    c.SetLevel(2);
    m.OpenSelection();
    struct Look {
        int level;
        bool locked, playing, played, hand;
    };
    // Level 2 was the last one started but is not in the unlocked list, so it is expected locked
    // and without the playing look. Level 3 is open without having been won and still has the
    // played look: an open level that is not the last started one gets it.
    for (Look l : {Look{1, false, false, true, false}, Look{2, true, false, false, false}, Look{3, false, false, true, false},
                   Look{4, true, false, false, false}}) {
        LevelUi* b = m.select().Button(l.level);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(m.Shown(b->lockedObj), l.locked) << l.level;
        EXPECT_EQ(b->levelTxt->gameObject().activeSelf(), !l.locked) << l.level;
        EXPECT_EQ(m.Shown(b->playingObj), l.playing) << l.level;
        EXPECT_EQ(m.Shown(b->playedObj), l.played) << l.level;
        EXPECT_EQ(m.Shown(b->handObj), l.hand) << l.level;
    }
    // Unlocking level 2 makes it the opened, level-last-started look; two unlocks left no hand.
    c.SetKey(1);
    // UnlockLevel takes no argument and works on the level named here, so asking has to come
    // first. It returns true when the level was opened, for which the one key set above is enough.
    m.select().AskUnlockLevel(2);
    ASSERT_TRUE(m.select().UnlockLevel());
    LevelUi* two = m.select().Button(2);
    EXPECT_FALSE(m.Shown(two->lockedObj));
    EXPECT_TRUE(m.Shown(two->playingObj));
    EXPECT_EQ(two->levelTxt->text, "2");
}

// --- Pages -------------------------------------------------------------------------------

struct PagesCase {
    const char* title;
    int levels;
    int pages;       // pages of buttons (the coming-soon page follows)
    int lastShown;   // buttons shown on the last page of buttons
};
void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.title; }

class LevelPages : public ::testing::TestWithParam<PagesCase> {};

TEST_P(LevelPages, EveryLevelHasAButtonAndTheLastPageHidesItsFreeSlots) {
    const PagesCase& c = GetParam();
    Menus m;
    m.SetLevelCount(c.levels);
    m.OpenSelection();
    LevelSelectUI& s = m.select();
    EXPECT_EQ(LevelSelectUI::PageCount(c.levels), c.pages);
    // Pages count from 0 and the coming-soon page is the last, so its index equals the number of
    // button pages: 16 levels give button pages 0 and 1, and coming soon is page 2.
    EXPECT_EQ(ScrollCenterOnChild::LastPage(), c.pages);
    EXPECT_EQ(s.buttonCount(), c.levels);
    EXPECT_EQ(s.pageParent->children().size(), static_cast<std::size_t>(c.pages + 1)) << "a dot per page";
    const auto& pages = s.containerParent->children();
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(c.pages + 1));
    EXPECT_EQ(pages.back()->gameObject().name, "ComingSoon");
    for (int p = 0; p < c.pages; ++p) {
        Transform& page = *pages[static_cast<std::size_t>(p)];
        EXPECT_EQ(page.gameObject().name, "Page" + std::to_string(p));
        // Free slots are switched off, not removed: with 16 levels the second page still has 15
        // children, of which one is active.
        ASSERT_EQ(page.children().size(), 15u);
        int shown = 0;
        for (Transform* slot : page.children()) shown += slot->gameObject().activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, p + 1 == c.pages ? c.lastShown : 15) << "page " << p;
    }
    for (int level = 1; level <= c.levels; ++level) {
        LevelUi* b = s.Button(level);
        ASSERT_NE(b, nullptr) << level;
        // The index counts from 0, while the object names and the argument of Button() count from
        // 1.
        EXPECT_EQ(b->levelIndex(), level - 1);
        EXPECT_EQ(b->gameObject().name, "Level" + std::to_string(level));
        // Checks the parents too: pages that are scrolled out of view stay active and are not
        // switched off.
        EXPECT_TRUE(b->gameObject().activeInHierarchy()) << level;
    }
    // The last level's button sits where a full page has it.
    m.ui().Layout();
    Transform& first = *pages[0]->children()[0];
    Vec3 firstAt = first.localPosition();
    Transform& lastSlot = *pages[static_cast<std::size_t>(c.pages - 1)]->children()[static_cast<std::size_t>(c.lastShown - 1)];
    // Slots fill rows of five, so k % 5 is the column and k / 5, in whole numbers, the row. With
    // nine levels k is 8, column 3 of row 1: 3 * 160 = 480 to the right and 124 down. The y
    // difference is taken the other way round because y grows upwards. Local positions count from
    // the slot's own page, so slots of different pages can be compared.
    int k = c.lastShown - 1;
    EXPECT_NEAR(lastSlot.localPosition().x - firstAt.x, (k % 5) * (126 + 34), 0.5f);
    EXPECT_NEAR(firstAt.y - lastSlot.localPosition().y, (k / 5) * (110 + 14), 0.5f);
    // Opening again refreshes the same buttons instead of building more.
    s.PressedBackBtn();
    m.OpenSelection();
    EXPECT_EQ(s.buttonCount(), c.levels);
    EXPECT_EQ(s.containerParent->children().size(), static_cast<std::size_t>(c.pages + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelPages,
                         ::testing::Values(PagesCase{"nine_levels", 9, 1, 9}, PagesCase{"fifteen_levels", 15, 1, 15},
                                           PagesCase{"sixteen_levels", 16, 2, 1}, PagesCase{"thirty_levels", 30, 2, 15}),
                         testing::ByTitle{});

// --- Swipes ------------------------------------------------------------------------------

struct SwipeCase {
    const char* title;
    int fromPage;
    // Negative moves the finger left, towards the later pages.
    float dx;      // pixels, at 1280 x 720
    float y;       // height of the press and the release
    int toPage;
    bool event;    // "Update_Page" is emitted
};
void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.title; }

class Swipe : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(Swipe, SnapsToTheNextPageThePreviousOneOrBack) {
    const SwipeCase& c = GetParam();
    Menus m;
    m.SetLevelCount(30);  // pages 0 and 1 of buttons, page 2 coming soon
    m.OpenSelection();
    auto* scroll = m.select().gameObject().GetComponent<ScrollCenterOnChild>();
    ASSERT_NE(scroll, nullptr);
    RectTransform& strip = *scroll->content.Get();
    const int mouse = MousePointerId(PointerButton::Left);
    // Presses at x = 900, moves in equal parts and releases at the end point, with a frame after
    // each event so that the screen sees a drag and not a jump. With dx = -160 and three moves, x
    // goes 900, 846.7, 793.3, 740 and is released at 740. All events carry the same pointer id,
    // which makes them one gesture.
    auto swipe = [&](float dx, float y, int moves) {
        Vec2 from{900, y};
        m.input().Inject(InputEvent::Pointer(T::PointerDown, mouse, from));
        m.game.Step(1);
        for (int i = 1; i <= moves; ++i) {
            m.input().Inject(InputEvent::Pointer(T::PointerMove, mouse, {from.x + dx * i / moves, y}));
            m.game.Step(1);
        }
        m.input().Inject(InputEvent::Pointer(T::PointerUp, mouse, {from.x + dx, y}));
        m.game.Step(1);
    };
    // The starting page is reached by real swipes, 200 pixels each and so well past the ten that
    // matter below. The wait afterwards lets the strip come to rest at -1210 units per page, which
    // is -2420 for page 2.
    for (int p = 0; p < c.fromPage; ++p) swipe(-200, 400, 4);
    m.Run(0.5);
    ASSERT_EQ(scroll->page(), c.fromPage);
    ASSERT_NEAR(strip.anchoredPosition.x, -1210.0f * c.fromPage, 0.01f);

    std::vector<int> pages;
    // Subscribed only after the swipes that set the page up, since their events would otherwise be
    // counted. The handler reads the page back from the bus, so the new value has to be stored
    // there before subscribers are called.
    Subscription sub = m.game.scene->System<EventBus>().Subscribe(LevelSelectUI::kUpdatePageEvent, [&](const EventValue&) {
        pages.push_back(m.game.scene->System<EventBus>().LastInt(LevelSelectUI::kUpdatePageEvent));
    });
    swipe(c.dx, c.y, 3);
    m.Run(0.5);
    EXPECT_EQ(scroll->page(), c.toPage);
    EXPECT_NEAR(strip.anchoredPosition.x, -1210.0f * c.toPage, 0.01f) << "the strip rests on the page";
    // Compares the whole list: a turned page sends exactly one event with the new page, and a
    // strip that snaps back sends none.
    EXPECT_EQ(pages, c.event ? std::vector<int>{c.toPage} : std::vector<int>{});
    // The marker sits on the dot of the page in view.
    Transform& dot = *m.select().pageParent->children()[static_cast<std::size_t>(c.toPage)];
    Vec3 marker = m.select().pageSelected->position(), at = dot.position();
    EXPECT_NEAR(marker.x, at.x, 0.01f);
    EXPECT_NEAR(marker.y, at.y, 0.01f);
}

// The two directions differ at exactly ten pixels: to the left ten is not enough and eleven is,
// while to the right ten already turns the page. The last two cases move far enough, but their
// height of 200 or 240 keeps the page where it is, unlike the 400 of the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, Swipe,
    ::testing::Values(SwipeCase{"left_eleven_pixels_turns_the_page", 0, -11, 400, 1, true},
                      SwipeCase{"left_nine_pixels_stays", 0, -9, 400, 0, false},
                      SwipeCase{"left_exactly_ten_stays", 1, -10, 400, 1, false},
                      SwipeCase{"right_exactly_ten_goes_back", 1, 10, 400, 0, true},
                      SwipeCase{"right_on_the_first_page_snaps_back", 0, 160, 400, 0, false},
                      SwipeCase{"left_on_the_coming_soon_page_snaps_back", 2, -160, 400, 2, false},
                      SwipeCase{"left_from_the_last_page_of_levels_to_coming_soon", 1, -160, 400, 2, true},
                      SwipeCase{"released_below_the_band_snaps_back", 0, -160, 200, 0, false},
                      SwipeCase{"outside_the_band_on_a_later_page_snaps_back", 1, 160, 240, 1, false}),
    testing::ByTitle{});

TEST(Swipe, TheStripFollowsTheFingerAndLetsGoOfTheButtonUnderIt) {
    Menus m;
    m.SetLevelCount(30);
    m.OpenSelection();
    auto* scroll = m.select().gameObject().GetComponent<ScrollCenterOnChild>();
    RectTransform& strip = *scroll->content.Get();
    LevelUi* one = m.select().Button(1);
    GameObject& button = one->gameObject();
    Vec2 at = m.At("LevelSelectUI/Pages/Page0/Level1");
    const int mouse = MousePointerId(PointerButton::Left);
    m.input().Inject(InputEvent::Pointer(T::PointerDown, mouse, at));
    m.game.Step(1);
    m.input().Inject(InputEvent::Pointer(T::PointerMove, mouse, {at.x + 80, at.y}));
    m.game.Step(1);
    // At 1280 x 720 a pixel is one unit of the strip, so a finger moved 80 pixels to the right
    // takes the strip to 80, even on the first page, which has nothing before it.
    EXPECT_NEAR(strip.anchoredPosition.x, 80.0f, 0.01f);
    EXPECT_FALSE(button.GetComponent<AnimatedButton>()->pressed()) << "a swipe is no press of the button";
    m.input().Inject(InputEvent::Pointer(T::PointerUp, mouse, {at.x + 80, at.y}));
    m.game.Step(1);
    EXPECT_EQ(MapManager::Instance()->currentMap.Get(), nullptr);
    // Back to page 0 at 0.00015 s per unit: 80 units take 0.012 s.
    m.Run(0.04);
    EXPECT_NEAR(strip.anchoredPosition.x, 0.0f, 0.01f);
    // A level appears only some time after its button is pressed, once the screen is black, so the
    // check right after the release is not enough. This second gives a wrongly started level the
    // time to show up.
    m.Run(1.0);
    EXPECT_EQ(MapManager::Instance()->currentMap.Get(), nullptr) << "the swipe started no level";
}

TEST(Swipe, TheArrowKeysBringInThePageOfTheChosenButton) {
    Menus m;
    m.SetLevelCount(30);
    m.OpenSelection();
    auto* scroll = m.select().gameObject().GetComponent<ScrollCenterOnChild>();
    // Button 5 ends the first row of page 0. To the right of it lies button 16, the first of the
    // same row on page 1, and not 6, which starts the next row down.
    m.ui().Select(&m.select().Button(5)->Control());
    m.Key(Key::Right);
    EXPECT_EQ(m.ui().selected(), &m.select().Button(16)->Control()) << m.ui().ControlPath(*m.ui().selected());
    EXPECT_EQ(scroll->page(), 1);
    m.Run(0.5);
    EXPECT_NEAR(scroll->content->anchoredPosition.x, -1210.0f, 0.01f);
}

// --- The unlock dialog -------------------------------------------------------------------

struct UnlockCase {
    const char* title;
    int keys;
    bool unlockedBefore;  // level 4 was opened already (the lose screen's skip)
    int keysAfter;
    // The whole list in the order of unlocking, starting with level 1, which is open from the
    // beginning. It must not be empty, because the test reads its last entry to tell whether level
    // 4 is open.
    std::vector<int> unlockedAfter;
    bool stays;           // the dialog stays open
};
void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.title; }

class UnlockDialog : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(UnlockDialog, PaysOneKeyOnceOrShakesTheCounter) {
    const UnlockCase& c = GetParam();
    Menus m;
    m.config().SetKey(c.keys);
    // The stored number and the text are set separately, so both are needed for the counter to
    // start out in agreement with the config.
    m.keys().SetCoinTxt(c.keys);
    if (c.unlockedBefore) m.config().UnlockLevel(4);
    m.OpenSelection();
    // The dialog is asked for directly here, because the button of an open level, like that of
    // level 1, is there to start the level.
    if (c.unlockedBefore) m.select().AskUnlockLevel(4);
    else m.Tap("LevelSelectUI/Pages/Page0/Level4");
    GameObject& dialog = *m.select().ask.Get();
    ASSERT_TRUE(dialog.activeSelf());
    // On the selection screen levelUnlock is the one level being asked about. The config's member
    // of the same name, compared further down, is the list of open levels.
    EXPECT_EQ(m.select().levelUnlock, 4);
    m.Run(0.3);
    EXPECT_NEAR(m.select().askPopup->localScale().x, 1.0f, 1e-4f) << "the panel has scaled in";

    m.Tap("LevelSelectUI:AskUnlock/Popup/BtnUnlock");
    EXPECT_EQ(m.config().Key(), c.keysAfter) << "stored at the press, before any counting";
    // Pressed again while it closes (or while it stays): never a second payment, and the
    // closing is not started over.
    m.Run(0.06);
    m.Tap("LevelSelectUI:AskUnlock/Popup/BtnUnlock");
    // By now the first press is 0.06 + 0.12 s and the frames of the second tap ago, enough for a
    // closing of 0.2 s. Had the second press started the closing over, the dialog would still be
    // open here.
    m.Run(0.12);
    EXPECT_EQ(m.select().ask.Get()->activeSelf(), c.stays) << "closed 0.2 s after the first press";
    m.Run(0.4);
    EXPECT_EQ(m.config().Key(), c.keysAfter);
    EXPECT_EQ(m.config().levelUnlock, c.unlockedAfter);
    EXPECT_EQ(m.Count(), std::to_string(c.keysAfter));
    EXPECT_EQ(dialog.activeSelf(), c.stays);
    EXPECT_EQ(m.Shown(m.select().Button(4)->lockedObj), c.unlockedAfter.back() != 4);
}

// With two keys, 2 - 1 leaves 1 and level 4 is added behind level 1, although 2 and 3 are still
// locked. Without a key nothing changes and the dialog stays. A level already open closes the
// dialog, leaves all three keys and is not listed twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnlockDialog,
    ::testing::Values(UnlockCase{"two_keys_pay_one", 2, false, 1, {1, 4}, false},
                      UnlockCase{"one_key_opens_out_of_order", 1, false, 0, {1, 4}, false},
                      UnlockCase{"no_key_keeps_the_dialog_open", 0, false, 0, {1}, true},
                      UnlockCase{"a_level_open_already_costs_nothing", 3, true, 3, {1, 4}, false}),
    testing::ByTitle{});

TEST(UnlockDialog, NoKeyShakesTheCounterAndBackClosesWithoutPaying) {
    Menus m;
    m.OpenSelection();
    m.Tap("LevelSelectUI/Pages/Page0/Level2");
    m.Run(0.3);
    // No key was given to this new player, so the press can only be refused.
    m.Tap("LevelSelectUI:AskUnlock/Popup/BtnUnlock");
    m.Run(0.1);
    EXPECT_GT(m.keys().rectTransform->transform().localScale().x, 1.01f) << "the counter shakes";
    m.Tap("LevelSelectUI:AskUnlock/Popup/BtnClose");
    // Long enough both for the dialog to close and for the shake to end, so that the counter is
    // back at its normal size.
    m.Run(0.6);
    EXPECT_FALSE(m.select().ask.Get()->activeSelf());
    EXPECT_EQ(m.config().levelUnlock, std::vector<int>{1});
    EXPECT_NEAR(m.keys().rectTransform->transform().localScale().x, 1.0f, 1e-4f);
}

// --- The key counter ---------------------------------------------------------------------

struct CountCase {
    const char* title;
    int add;
    std::vector<int> shown;  // the texts it shows, in order, after the start
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.title; }

class KeyCounter : public ::testing::TestWithParam<CountCase> {};

TEST_P(KeyCounter, StoresTheTotalAtOnceAndCountsTheTextThere) {
    const CountCase& c = GetParam();
    Menus m;
    m.config().SetKey(20);
    m.keys().SetCoinTxt(20);
    // The counter has to be visible for this test: while hidden it goes straight to the new number
    // and there would be no steps to record.
    m.keys().OnStartSelectMap();
    m.game.Step(1);
    m.keys().AddKey(c.add, true);
    EXPECT_EQ(m.config().Key(), 20 + c.add) << "stored before the first step";
    std::vector<int> shown;
    for (int frame = 0; frame < 25; ++frame) {
        m.game.Step(1);
        int now = std::stoi(m.Count());
        // Notes the text only when it differs from the last one noted, or from the starting 20 if
        // there is none. Adding 0 therefore leaves the list empty. The 25 frames are 0.5 s, in
        // which the count has to finish.
        if (now != (shown.empty() ? 20 : shown.back())) shown.push_back(now);
    }
    EXPECT_EQ(shown, c.shown);
}

// Up to ten keys the text moves one at a time. Beyond that it takes ten steps: nine of a tenth of
// the amount with the fraction dropped, then the rest. For 25 that is nine times 2, from 20 to 38,
// and then 7 to 45; for -15 it is nine times -1, down to 11, and then -6 to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyCounter,
    ::testing::Values(CountCase{"none", 0, {}}, CountCase{"one", 1, {21}}, CountCase{"minus_one", -1, {19}},
                      CountCase{"nine_one_at_a_time", 9, {21, 22, 23, 24, 25, 26, 27, 28, 29}},
                      CountCase{"ten_in_ten_steps", 10, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
                      CountCase{"twenty_five_by_two_then_seven", 25, {22, 24, 26, 28, 30, 32, 34, 36, 38, 45}},
                      CountCase{"minus_fifteen_by_one_then_six", -15, {19, 18, 17, 16, 15, 14, 13, 12, 11, 5}}),
    testing::ByTitle{});

TEST(KeyCounter, HiddenItShowsTheNewCountAtOnceAndCutShortNoKeyIsLost) {
    Menus m;
    m.keys().AddKey(2, false);
    EXPECT_EQ(m.config().Key(), 2);
    EXPECT_EQ(m.Count(), "2");
    // Hidden in the middle of counting: the total is stored already.
    m.keys().OnStartSelectMap();
    m.keys().AddKey(5, false);
    m.game.Step(2);
    // Two frames in, the count is still under way when hiding cuts it off. The total of 2 + 5 = 7
    // does not depend on it, because AddKey stored it at the call.
    m.keys().gameObject().SetActive(false);
    m.Run(0.5);
    EXPECT_EQ(m.config().Key(), 7);
    // Two awards at once: both stored at once; the text ends on the longer count.
    m.keys().OnStartSelectMap();
    m.keys().AddKey(3, false);
    m.keys().AddKey(2, false);
    // Read before another frame runs: 7 + 3 + 2 is stored whatever the text is still showing.
    EXPECT_EQ(m.config().Key(), 12);
    m.Run(0.5);
    EXPECT_EQ(m.Count(), "10");
}

TEST(KeyCounter, ASecondShakeStartsFromTheNormalSize) {
    Menus m;
    m.keys().OnStartSelectMap();
    m.game.Step(1);
    Transform& t = m.keys().rectTransform->transform();
    m.keys().NoticeNotEnoughKey();
    m.Run(0.1);
    ASSERT_GT(t.localScale().x, 1.01f);
    // Called while the first shake has the counter enlarged. The size must be back to normal
    // within the call itself, as no frame runs before the next check; otherwise the new shake
    // would grow from the enlarged size and end up too big.
    m.keys().NoticeNotEnoughKey();
    EXPECT_NEAR(t.localScale().x, 1.0f, 1e-5f);
    m.Run(0.2);
    // The peak of a shake is a tenth above normal size, reached after about 0.2 s. A shake started
    // from a size already enlarged would overshoot it.
    EXPECT_NEAR(t.localScale().x, 1.1f, 0.02f) << "a full grow from the normal size";
    m.Run(0.5);
    EXPECT_NEAR(t.localScale().x, 1.0f, 1e-5f) << "and back to it";
    EXPECT_NEAR(t.localScale().y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace jf
