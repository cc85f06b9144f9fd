// The settings screen and the rate prompt in the real game scene: the two variants and where
// they are opened from, the switches that take effect at once and outlive the run, the level's
// restart and leaving in their order, the stars, and the store page behind the prompt's OK.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/input/input.hpp"
#include "platform/services/link_opener.hpp"
#include "platform/services/store_page.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/home_ui.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/level_select_ui.hpp"
#include "screens/rate_ui.hpp"
#include "screens/setting_ui.hpp"
#include "screens/ui_manager.hpp"
#include "services/economy_ui.hpp"
#include "support/case_names.hpp"
#include "support/game_fixture.hpp"
#include "support/screen_presses.hpp"

namespace jf {
namespace {

using testing::GameFixture;
using T = InputEvent::Type;

/// The game scene with a finger and keys for its controls, and the screens of this file.
struct Game {
    GameFixture game;

    // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed load is
    // noted and the test body still runs. The empty check keeps front() from being called on an
    // empty error list.
    Game() { EXPECT_TRUE(game.loaded) << (game.errors.empty() ? "" : game.errors.front().What()); }
    // The store is shared, so a test that keeps its own pointer can read what the game wrote, or
    // hand the same store to a second Game and act out the next start.
    explicit Game(std::shared_ptr<MemoryPrefs> stored) : game(std::move(stored)) {
        EXPECT_TRUE(game.loaded) << (game.errors.empty() ? "" : game.errors.front().What());
    }

    // This and the accessors beside it look the object up at the moment of the call and
    // dereference it unchecked, so they need a scene that loaded.
    SettingUI& settings() { return *UIManager::Instance()->settingUI; }
    RateUI& rate() { return *UIManager::Instance()->rateUI; }
    UserConfig& config() { return *UserConfig::Instance(); }
    SoundAndAudioManager& sound() { return *SoundAndAudioManager::Instance(); }
    // The cast reaches the concrete source, whose counters and play position the tests read. Its
    // result is dereferenced at once, so the reference must hold an AudioSource and not another
    // implementation of the interface.
    AudioSource& Source(ComponentRef<IAudioSource>& ref) { return *dynamic_cast<AudioSource*>(ref.Get()); }
    AudioSource& Music() { return Source(sound().bgSource); }
    AudioSource& Effects() { return Source(sound().shortAudioSource); }
    AudioSource& Jingles() { return Source(sound().mediumAudioSource); }
    Input& input() { return game.scene->System<Input>(); }
    UiSystem& ui() { return game.scene->System<UiSystem>(); }
    // The callback advances the game by one step whenever the helper asks for it. A tap therefore
    // takes game time, and tests that must see an effect before the next frame call the handler
    // directly instead.
    void Tap(const std::string& path) { testing::TapControl(*game.scene, path, [this] { game.Step(1); }); }
    void Key(jf::Key key) { testing::PressKey(*game.scene, key, [this] { game.Step(1); }); }
    // Converts seconds to steps of 0.02 s: 0.5 becomes 25 and 0.6 becomes 30. Rounding matters
    // because a quotient that lands just under a whole number would lose a step if it were cut
    // off.
    void Run(double seconds) { game.Step(static_cast<int>(std::lround(seconds / 0.02))); }
    // A reference to nothing counts as not shown, so a lost scene link fails the positive checks
    // instead of crashing. It reads the object's own switch and not those of its parents.
    static bool Shown(const ObjectRef& ref) { return ref.Get() && ref.Get()->activeSelf(); }
    static bool Open(Component* screen) { return screen && screen->gameObject().activeSelf(); }
    Vec2 PanelAt() { return settings().popup->anchoredPosition; }
    // Null while no level is loaded, which is how the leaving test recognises the level's end.
    MapController* Map() { return MapManager::Instance()->currentMap.Get(); }
    /// Plays level `number` and opens the in-game settings from the HUD.
    void SettingsInLevel(int number = 1) {
        // The first wait is 25 steps of play before the HUD button is pressed. The second is 30
        // steps, longer than the half second slide, so the panel's buttons stand still when a test
        // taps them.
        game.StartLevel(number);
        Run(0.5);
        Tap("InGameUI/BtnSetting");
        Run(0.6);
        // A failed ASSERT leaves this helper but not the test that called it, so the caller goes
        // on with the panel closed.
        ASSERT_TRUE(settings().isOpen());
    }
    /// Wins level `number` from its start.
    void WinLevel(int number) {
        game.StartLevel(number);
        game.Step(5);
        // The win is triggered on the player directly, so no level has to be played through to its
        // door.
        game.player().ShowWinPanel();
        game.Step(2);
    }
};

// --- The two variants ----------------------------------------------------------------------

struct OpenCase {
    const char* title;
    // Brings the game to the right screen and presses its settings button; the test takes over
    // with the panel just opened.
    std::function<void(Game&)> open;
    bool home;
};
// GoogleTest finds this by the argument's type and prints the title in failure messages, where it
// would otherwise dump the struct's bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.title; }

class Opening : public ::testing::TestWithParam<OpenCase> {};

TEST_P(Opening, SlidesInWithTheStoredSwitchesAndOnlyItsVariantsControls) {
    Game g;
    // The two switches get opposite values, so a panel that mixed them up, or showed a default,
    // would fail. They are set before opening because the panel is checked right after it opens.
    g.config().SetSound(1);
    g.config().SetMusic(0);
    GetParam().open(g);
    SettingUI& s = g.settings();
    ASSERT_TRUE(s.isOpen());
    EXPECT_EQ(s.isIngame(), !GetParam().home);
    EXPECT_EQ(Game::Shown(s.home), GetParam().home);
    EXPECT_EQ(Game::Shown(s.ingame), !GetParam().home);
    EXPECT_TRUE(Game::Shown(s.soundOn));
    EXPECT_FALSE(Game::Shown(s.soundOff));
    EXPECT_FALSE(Game::Shown(s.musicOn));
    EXPECT_TRUE(Game::Shown(s.musicOff));
    // From high above the screen, overshooting on the way, to y 67 after half a second.
    EXPECT_GT(g.PanelAt().y, 1000.0f);
    EXPECT_FLOAT_EQ(g.PanelAt().x, 24.0f);
    // The overshoot lasts a few frames in the middle of the slide, so the lowest point is
    // collected step by step. Looking at the end position alone would miss it.
    float lowest = g.PanelAt().y;
    // 30 steps are 0.6 s, a little more than the half second the slide takes, so the last position
    // read is the resting one.
    for (int i = 0; i < 30; ++i) {
        g.game.Step(1);
        lowest = std::min(lowest, g.PanelAt().y);
    }
    // The landing is at 67, so a value under 66 means the panel went more than one unit too far
    // before it came back.
    EXPECT_LT(lowest, 66.0f) << "OutBack overshoots below its landing";
    EXPECT_NEAR(g.PanelAt().y, 67.0f, 1e-3f);
    EXPECT_FLOAT_EQ(g.PanelAt().x, 24.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Opening,
    ::testing::Values(OpenCase{"home screen", [](Game& g) { g.Tap("Home:BtnSetting"); }, true},
                      OpenCase{"level selection",
                               [](Game& g) {
                                   // The play button's handler is called directly, and one step
                                   // passes before the tap on the screen it opens.
                                   HomeUI::Current()->PressedPlayBtn();
                                   g.game.Step(1);
                                   g.Tap("LevelSelectUI:BtnSetting");
                               },
                               true},
                      OpenCase{"hud",
                               [](Game& g) {
                                   // The level start replaces the home screen with the HUD, and
                                   // the settings opened from there must show the in-game
                                   // controls.
                                   g.game.StartLevel(1);
                                   g.Tap("InGameUI/BtnSetting");
                               },
                               false}),
    testing::ByTitle{});

// --- The switches --------------------------------------------------------------------------

struct SwitchCase {
    const char* title;
    const char* control;
    const char* key;
    // The stored value at the start of the game and the one expected after a single press.
    int before, after;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.title; }

class Switch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(Switch, FlipsByOneRuleAndIsStoredAtOnce) {
    const SwitchCase& c = GetParam();
    auto stored = std::make_shared<MemoryPrefs>();
    { Game first(stored); }  // a first start fills the store
    // Written after the first game is gone, so nothing that game stored at its start or end can
    // replace the value under test.
    stored->SetInt(c.key, c.before);
    Game again(stored);  // the stored value as the next start of the game reads it
    again.Tap("Home:BtnSetting");
    // The panel must have landed before the tap, as its buttons move with it for half a second.
    again.Run(0.6);
    again.Tap(std::string("SettingUI/Popup/") + c.control + "/Btn");
    // Read from the store and not from the config object, with the panel still open: the press
    // itself has to save the value, not the closing.
    EXPECT_EQ(again.game.prefs->GetInt(c.key), c.after);
    SettingUI& s = again.settings();
    // One test body serves both switches; the control's name picks which pair of pictures is
    // looked at.
    const bool sound = std::string(c.control) == "Sound";
    // The on picture belongs to the value 1 and the off picture to the rest, so exactly one of the
    // two may be visible.
    EXPECT_EQ(Game::Shown(sound ? s.soundOn : s.musicOn), c.after == 1);
    EXPECT_EQ(Game::Shown(sound ? s.soundOff : s.musicOff), c.after != 1);
}

// The rule is that 1 becomes 0 and a different value becomes 1. So 7 and -1 count as off and one
// press repairs them to 1; arithmetic such as 1 - value would give -6 and 2.
INSTANTIATE_TEST_SUITE_P(Cases, Switch,
                         ::testing::Values(SwitchCase{"sound on", "Sound", "SoundFx", 1, 0},
                                           SwitchCase{"sound off", "Sound", "SoundFx", 0, 1},
                                           SwitchCase{"sound damaged", "Sound", "SoundFx", 7, 1},
                                           SwitchCase{"music on", "Music", "Music", 1, 0},
                                           SwitchCase{"music off", "Music", "Music", 0, 1},
                                           SwitchCase{"music damaged", "Music", "Music", -1, 1}),
                         testing::ByTitle{});

TEST(SettingUI, SoundOffCutsTheEffectsAndTheJingleAtOnce) {
    Game g;
    g.SettingsInLevel();
    // One short effect and one jingle are started on their separate sources, since the switch has
    // to silence both.
    g.sound().PlayAudioEffect(g.sound().jump, 1.0f);
    g.sound().PlayMediumAudioSource(g.sound().win, false);
    // Without these two checks the silence expected below could pass merely because nothing had
    // been playing.
    ASSERT_EQ(g.Effects().oneShotsPlaying(), 1);
    ASSERT_TRUE(g.Jingles().isPlaying());
    // The handler is called directly because a tap would let steps pass, and the sounds could then
    // have ended by themselves.
    g.settings().PressedSoundBtn();
    EXPECT_EQ(g.Effects().oneShotsPlaying(), 0) << "no frame later";
    EXPECT_FALSE(g.Jingles().isPlaying());
    // A sound asked for while the switch is off must be dropped and not queued, or it would be
    // heard once sound returns.
    g.sound().PlayAudioEffect(g.sound().jump, 1.0f);
    EXPECT_EQ(g.Effects().oneShotsPlaying(), 0) << "nothing sounds while sound is off";
    g.settings().PressedSoundBtn();
    EXPECT_FALSE(g.Jingles().isPlaying()) << "switching sound on again resumes nothing";
    // After the second press a new effect plays, and the count of 1 shows that the one cut off
    // earlier did not come back with it.
    g.sound().PlayAudioEffect(g.sound().jump, 1.0f);
    EXPECT_EQ(g.Effects().oneShotsPlaying(), 1);
}

TEST(SettingUI, MusicOnPlaysTheCurrentClipAgainFromItsStart) {
    Game g;
    g.SettingsInLevel();
    // A copy of the clip reference, kept to prove later that the same track plays and not the
    // other in-game one.
    const AudioClipRef track = g.Music().GetClip();
    ASSERT_EQ(track, g.sound().ingameBG1);
    // Two seconds bring the track well away from its start. Only then can a position under 0.1 s
    // later tell a restart from a resume, which would continue beyond 1.5 s.
    g.Run(2.0);
    ASSERT_TRUE(g.Music().isPlaying());
    ASSERT_GT(g.Music().time(), 1.5f);
    g.Tap("SettingUI/Popup/Music/Btn");
    EXPECT_FALSE(g.Music().isPlaying()) << "music off stops it at once";
    g.Run(1.0);
    g.Tap("SettingUI/Popup/Music/Btn");
    EXPECT_TRUE(g.Music().isPlaying());
    EXPECT_EQ(g.Music().GetClip(), track);
    // The small allowance covers the steps that the tap itself takes after the music has started
    // again.
    EXPECT_LT(g.Music().time(), 0.1f) << "from its start";
}

TEST(SettingUI, SwitchesOutliveTheRun) {
    auto stored = std::make_shared<MemoryPrefs>();
    {
        // The inner block ends the first game before the second is built, so the two runs share
        // nothing but the store.
        Game first(stored);
        ASSERT_TRUE(first.Music().isPlaying()) << "the home music plays on a first start";
        first.Tap("Home:BtnSetting");
        // The switches and the close button are tapped after the slide has ended, when they are at
        // rest on the screen.
        first.Run(0.6);
        first.Tap("SettingUI/Popup/Music/Btn");
        first.Tap("SettingUI/Popup/Sound/Btn");
        first.Tap("SettingUI/Popup/Home/BtnClose");
        first.Run(0.6);
    }
    Game again(stored);
    // These values come from the store through a new config object, so the switches were saved
    // without a separate saving step.
    EXPECT_EQ(again.config().Music(), 0);
    EXPECT_EQ(again.config().Sound(), 0);
    // A second of play gives the home music time to begin, should something start it without
    // asking the switch.
    again.Run(1.0);
    EXPECT_FALSE(again.Music().isPlaying()) << "the home music stays silent";
    again.Tap("Home:BtnSetting");
    EXPECT_TRUE(Game::Shown(again.settings().musicOff));
    EXPECT_TRUE(Game::Shown(again.settings().soundOff));
    // Starting a level changes the track, which is a second place where music could begin in spite
    // of the switch.
    again.game.StartLevel(1);
    again.Run(0.5);
    EXPECT_FALSE(again.Music().isPlaying()) << "nor does a level's";
}

// --- Leaving the panel ---------------------------------------------------------------------

TEST(SettingUI, CloseSlidesOutWhileResumeSwitchesOffAtOnce) {
    // Resume is tried first and read with no extra wait after the tap, because it has no slide.
    // The close button follows, which must still be on its way out after 0.3 s and gone after 0.6
    // s.
    Game g;
    g.SettingsInLevel();
    g.Tap("SettingUI/Popup/Ingame/BtnResume");
    EXPECT_FALSE(g.settings().isOpen());

    // Passing true opens the home variant even though a level is running; its close button is the
    // one that slides the panel out.
    g.settings().OnStart(true);
    g.Run(0.6);
    g.Tap("SettingUI/Popup/Home/BtnClose");
    g.Run(0.3);
    EXPECT_TRUE(g.settings().isOpen()) << "still sliding out";
    EXPECT_GT(g.PanelAt().y, 67.0f);
    g.Run(0.3);
    EXPECT_FALSE(g.settings().isOpen());
    EXPECT_NEAR(g.PanelAt().y, 1500.0f, 1e-3f);
    // Opened again before the slide out is over, it stays open.
    g.settings().OnStart(true);
    // The slide out is interrupted after 0.2 s. If its end were still pending, it would switch the
    // panel off during the following 0.6 s, so reopening has to cancel the old slide along with
    // its closing step.
    g.Run(0.6);
    g.settings().PressedBackBtn();
    g.Run(0.2);
    g.settings().OnStart(true);
    g.Run(0.6);
    EXPECT_TRUE(g.settings().isOpen());
    EXPECT_NEAR(g.PanelAt().y, 67.0f, 1e-3f);
}

TEST(SettingUI, TheKeysGoBackToTheScreenBelowOnceClosed) {
    Game g;
    // The control that has the keys before the panel opens is remembered, because closing must
    // hand them back to this very object.
    GameObject* play = g.ui().selected();
    ASSERT_NE(play, nullptr) << "Enter plays from the home screen";
    g.Tap("Home:BtnSetting");
    g.Run(0.6);
    EXPECT_NE(g.ui().selected(), play) << "the panel's first button has the keys";
    // Return presses the selected control. That it closes the panel shows that the selection had
    // moved to a button which ends the settings.
    g.Key(jf::Key::Return);  // done
    g.Run(0.6);
    ASSERT_FALSE(g.settings().isOpen());
    EXPECT_EQ(g.ui().selected(), play);
    // The same key now presses the home screen's play button again, so the level selection opens.
    g.Key(jf::Key::Return);
    EXPECT_TRUE(Game::Open(UIManager::Instance()->levelSelectUI.Get()));
}

TEST(SettingUI, ThePlayGoesOnUnderTheSettings) {
    Game g;
    g.SettingsInLevel();
    // The position is taken with the panel already open, so the whole distance measured below was
    // walked under it.
    const float x = g.game.player().transform().position().x;
    // The key counts as held until the matching KeyUp, so the player walks for 50 steps. One unit
    // is a loose lower bound that does not depend on the exact speed.
    g.input().Inject(InputEvent::KeyDown(jf::Key::Right));
    g.Run(1.0);
    g.input().Inject(InputEvent::KeyUp(jf::Key::Right));
    EXPECT_TRUE(g.settings().isOpen());
    EXPECT_GT(g.game.player().transform().position().x, x + 1.0f);
}

TEST(SettingUI, ADeathOrAWinClosesTheSettings) {
    {
        // Each half has its own block, so the game with the death is torn down before the one with
        // the win is built.
        Game g;
        g.SettingsInLevel();
        g.game.player().OnDie();
        EXPECT_FALSE(g.settings().isOpen()) << "at once";
        // The settings close in the same call as the death, while the lose screen comes later and
        // needs this wait.
        g.Run(1.2);
        EXPECT_TRUE(GameFixture::LoseScreenOpen());
    }
    {
        Game g;
        g.SettingsInLevel();
        g.game.player().ShowWinPanel();
        EXPECT_FALSE(g.settings().isOpen());
        EXPECT_TRUE(GameFixture::WinScreenOpen());
    }
}

/// Calls `onDisable` when its object is switched off: a look at the game at that moment.
class SwitchOffProbe final : public Component {
public:
    // May stay empty; the check before the call matters because calling an empty std::function
    // throws.
    std::function<void()> onDisable;

protected:
    // Runs inside the switching off itself, so it sees what was done before that moment and
    // nothing that comes after. This is how the tests below learn the order of steps that all
    // happen within one frame.
    void OnDisable() override {
        if (onDisable) onDisable();
    }
};

TEST(SettingUI, RestartPlaysTheLevelAgainAtFullBlackInItsOrder) {
    Game g;
    g.SettingsInLevel(3);
    // The flag chooses the track and flips at a level start: true gives the second track and
    // leaves false, and both are checked below.
    g.config().soundIngame = true;  // the next level start plays the second track
    MapController* before = g.Map();
    InGameUI& hud = *UIManager::Instance()->ingameUI;
    // Shown by hand so that its disappearance proves the HUD's start ran; a button that was hidden
    // already would prove nothing.
    hud.openDoorBtn->SetActive(true);
    // The starting values are the opposite of what is expected, so a field that the probe did not
    // fill in cannot pass by accident.
    struct Seen {
        bool called = false;
        AudioClipRef music;
        bool doorShown = true;
        MapController* map = nullptr;
    } seen;
    // The probe sits on the settings object itself, so the moment it reports is the one at which
    // this screen goes away.
    auto& probe = g.settings().gameObject().AddComponent<SwitchOffProbe>();
    probe.onDisable = [&] {
        seen.called = true;
        seen.music = g.Music().GetClip();
        seen.doorShown = hud.openDoorBtn->activeSelf();
        seen.map = g.Map();
    };
    g.Tap("SettingUI/Popup/Ingame/BtnRestart");
    // At 0.3 s the screen is still darkening and the old level must be untouched. The further 0.4
    // s carry the game past full black.
    g.Run(0.3);
    EXPECT_TRUE(g.settings().isOpen()) << "nothing changes before full black";
    EXPECT_EQ(g.Map(), before);
    g.Run(0.4);
    ASSERT_TRUE(seen.called);
    // The music and the HUD's start come before the screen goes; the level starts after it.
    EXPECT_EQ(seen.music, g.sound().ingameBG2);
    EXPECT_FALSE(seen.doorShown);
    // The probe still saw the old map and a different one is there afterwards, so the new level
    // starts after the settings are gone.
    EXPECT_EQ(seen.map, before);
    EXPECT_NE(g.Map(), before);
    EXPECT_NE(g.Map(), nullptr);
    EXPECT_EQ(g.config().Level(), 3);
    EXPECT_FALSE(g.config().soundIngame) << "the track flag flipped";
    EXPECT_TRUE(Game::Open(&hud));
    EXPECT_FALSE(g.settings().isOpen());
    // Time for the new level to come into view and give the player control, which a restart has to
    // restore.
    g.Run(1.0);
    EXPECT_TRUE(g.game.player().gameObject().activeSelf());
    EXPECT_TRUE(g.game.player().playerHasControl);
}

TEST(SettingUI, LeavingGoesToTheLevelSelectionAtFullBlackInItsOrder) {
    Game g;
    // Level 2 and not the first, so that the level number kept at the end can be told from a reset
    // to 1.
    g.SettingsInLevel(2);
    InGameUI& hud = *UIManager::Instance()->ingameUI;
    LevelSelectUI& select = *UIManager::Instance()->levelSelectUI;
    struct Seen {
        bool called = false;
        AudioClipRef music;
        // Again the opposite of the expected values: the player and HUD should be off by then, the
        // key counter on and the level selection not yet open.
        bool player = true, keys = false, hud = true, select = true;
        MapController* map = nullptr;
    } seen;
    auto& probe = g.settings().gameObject().AddComponent<SwitchOffProbe>();
    probe.onDisable = [&] {
        seen.called = true;
        seen.music = g.Music().GetClip();
        seen.player = g.game.player().gameObject().activeSelf();
        seen.keys = EconomyUI::Current()->gameObject().activeSelf();
        seen.hud = Game::Open(&hud);
        seen.select = Game::Open(&select);
        seen.map = g.Map();
    };
    MapController* before = g.Map();
    g.Tap("SettingUI/Popup/Ingame/BtnLevel");
    g.Run(0.3);
    EXPECT_TRUE(g.settings().isOpen());
    EXPECT_TRUE(Game::Open(&hud));
    g.Run(0.4);
    ASSERT_TRUE(seen.called);
    // Music, player, key counter and HUD before the screen goes; the level selection and the
    // level's end after it.
    EXPECT_EQ(seen.music, g.sound().homeBG);
    EXPECT_FALSE(seen.player);
    EXPECT_TRUE(seen.keys);
    EXPECT_FALSE(seen.hud);
    EXPECT_FALSE(seen.select);
    EXPECT_EQ(seen.map, before);
    EXPECT_TRUE(Game::Open(&select));
    // The map is dropped but the chosen level stays 2: leaving ends the level without forgetting
    // its number.
    EXPECT_EQ(g.Map(), nullptr);
    EXPECT_EQ(g.config().Level(), 2);
}

// --- The rate prompt -----------------------------------------------------------------------

TEST(RateUI, StarsLightUpToThePressedOne) {
    Game g;
    g.rate().OnStart();
    g.Run(0.3);
    // Reads the star pictures anew at each call, in the order of the list, so a wrong order in the
    // scene shows up as a gap in the row.
    auto lit = [&] {
        std::vector<bool> out;
        for (const ObjectRef& star : g.rate().stars) out.push_back(Game::Shown(star));
        return out;
    };
    ASSERT_EQ(g.rate().stars.size(), 5u);
    EXPECT_EQ(lit(), (std::vector<bool>{false, false, false, false, false}));
    g.Tap("RateUI/Popup/Stars/Star3");
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, true, false, false}));
    // Going from three stars to one must also put out stars 2 and 3; a press sets the whole row
    // and does not just add to it.
    g.Tap("RateUI/Popup/Stars/Star1");
    EXPECT_EQ(lit(), (std::vector<bool>{true, false, false, false, false}));
    g.Tap("RateUI/Popup/Stars/Star5");
    EXPECT_EQ(lit(), (std::vector<bool>{true, true, true, true, true}));
}

TEST(RateUI, ScalesInFromWhereItWasLeftAndOutOnEitherButton) {
    // A new game for either button, because the first check needs the scale with which the scene
    // was loaded.
    for (const char* button : {"BtnOk", "BtnNo"}) {
        SCOPED_TRACE(button);
        Game g;
        Transform& panel = *g.rate().popup;
        EXPECT_FLOAT_EQ(panel.localScale().x, 0.0f) << "the scene keeps it folded away";
        g.rate().OnStart();
        g.game.Step(1);
        // After one step the scale has left 0 but is under one half, so the prompt grows and does
        // not jump to full size.
        EXPECT_GT(panel.localScale().x, 0.0f);
        EXPECT_LT(panel.localScale().x, 0.5f);
        g.Run(0.3);
        EXPECT_FLOAT_EQ(panel.localScale().x, 1.0f);
        g.Tap(std::string("RateUI/Popup/") + button);
        // The prompt stays active while it shrinks; switching it off at once would cut the
        // movement short.
        EXPECT_TRUE(Game::Open(&g.rate())) << "shrinking";
        g.Run(0.3);
        EXPECT_FALSE(Game::Open(&g.rate()));
        EXPECT_FLOAT_EQ(panel.localScale().x, 0.0f);
        // After a close it grows from 0 again; from half size it grows from there.
        g.rate().OnStart();
        g.game.Step(1);
        EXPECT_LT(panel.localScale().x, 0.5f);
        g.Run(0.3);
        // The scale is set by hand while the prompt is open. One step from 0 stays under 0.5, as
        // seen above, so a value over 0.6 proves that growth began at the current size.
        panel.SetLocalScale({0.6f, 0.6f, 0.6f});
        g.rate().OnStart();
        g.game.Step(1);
        EXPECT_GT(panel.localScale().x, 0.6f);
        g.Run(0.3);
        EXPECT_FLOAT_EQ(panel.localScale().x, 1.0f);
    }
}

struct RatingCase {
    const char* title;
    // Levels counted as won before the tested win; the count goes by different levels and not by
    // the number of wins.
    std::vector<int> wonBefore;
    int win;
    bool prompt;
};
void PrintTo(const RatingCase& c, std::ostream* os) { *os << c.title; }

class Rating : public ::testing::TestWithParam<RatingCase> {};

TEST_P(Rating, OpensOnTheTenthDistinctWinOnly) {
    const RatingCase& c = GetParam();
    Game g;
    // Earlier wins are written straight to the config, which opens no screens. The last win goes
    // through the player, because that is the path that decides about the prompt.
    for (int level : c.wonBefore) g.config().WinLevel(level);
    g.WinLevel(c.win);
    ASSERT_TRUE(GameFixture::WinScreenOpen());
    EXPECT_EQ(Game::Open(&g.rate()), c.prompt);
    // The remaining steps concern an open prompt, so cases without one end here.
    if (!c.prompt) return;
    g.Run(0.3);
    EXPECT_FLOAT_EQ(g.rate().popup->localScale().x, 1.0f);
    // The win screen's next button lies under the prompt. It must not hold the keys while the
    // prompt is open, and must have them after it closes.
    GameObject* next = g.game.scene->System<UiSystem>().FindControl("WinUI/Popup/BtnNext");
    EXPECT_NE(g.ui().selected(), next) << "OK has the keys";
    g.Tap("RateUI/Popup/BtnNo");
    g.Run(0.3);
    EXPECT_FALSE(Game::Open(&g.rate()));
    EXPECT_TRUE(GameFixture::WinScreenOpen()) << "the win screen stays, independent of the prompt";
    EXPECT_EQ(g.ui().selected(), next) << "and gets the keys back";
}

// In the second case nine different levels plus level 11 make ten, although 17 is the highest, so
// the count matters and not the level number. Winning 9 again leaves nine different levels. The
// eleventh win is past the mark and does not ask again.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rating,
    ::testing::Values(RatingCase{"tenth", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, true},
                      RatingCase{"tenth out of order", {17, 3, 12, 1, 9, 4, 15, 2, 6}, 11, true},
                      RatingCase{"ninth", {1, 2, 3, 4, 5, 6, 7, 8}, 9, false},
                      RatingCase{"a level won before", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9, false},
                      RatingCase{"eleventh", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11, false}),
    testing::ByTitle{});

struct StoreCase {
    const char* title;
    const char* storeUrl;
    const char* button;
    // The exact list of links expected, so an extra opening fails just as a missing one does.
    std::vector<std::string> opened;
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.title; }

class StoreLink : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreLink, OkOpensOnlyAWebStorePage) {
    const StoreCase& c = GetParam();
    Game g;
    // Keeps the links it is asked to open, so no browser starts and the list can be compared.
    auto kept = std::make_shared<KeptLinks>();
    // Both services are replaced after the scene has loaded and before the prompt opens, so the
    // press has to use the ones in place by then.
    g.game.scene->SetService<LinkOpener>(kept);
    g.game.scene->SetService<StorePage>(std::make_shared<StorePage>(StorePage{c.storeUrl}));
    g.rate().OnStart();
    g.Run(0.3);
    g.Tap(std::string("RateUI/Popup/") + c.button);
    // The expected lists hold one link at the most, so this press must not open the page again.
    g.Tap(std::string("RateUI/Popup/") + c.button);  // a second press while it shrinks away
    g.Run(0.3);
    EXPECT_EQ(kept->opened(), c.opened);
    EXPECT_FALSE(Game::Open(&g.rate()));
}

// A page opens for http and https alone; links with other schemes are dropped. The prompt closes
// in these cases too, so a bad link does not keep the player in it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreLink,
    ::testing::Values(StoreCase{"https", "https://store.example/app/jestfall", "BtnOk", {"https://store.example/app/jestfall"}},
                      StoreCase{"http", "http://store.example/jestfall", "BtnOk", {"http://store.example/jestfall"}},
                      StoreCase{"no page", "", "BtnOk", {}},
                      StoreCase{"no button", "https://store.example/app/jestfall", "BtnNo", {}},
                      StoreCase{"app scheme", "market://details?id=jestfall", "BtnOk", {}},
                      StoreCase{"file", "file:///etc/passwd", "BtnOk", {}},
                      StoreCase{"script", "javascript:alert(1)", "BtnOk", {}}),
    testing::ByTitle{});

TEST(RateUI, TheShippedGameHasAWebStorePage) {
    Game g;
    // Here the service is the one that the game's own content provided, unlike in the cases above,
    // so a bad link in the shipped settings fails this test.
    const StorePage* store = g.game.scene->Service<StorePage>();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(IsWebLink(store->storeUrl)) << store->storeUrl;
}

}  // namespace
}  // namespace jf
