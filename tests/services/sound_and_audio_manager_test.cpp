// The sound manager against recording stand-ins for its three sources: which request reaches
// which source under which stored switch, what each source then holds and plays, and the two
// in-game tracks taking turns at level starts, also while music is off.

#include <gtest/gtest.h>

#include <functional>

#include "core/user_config.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "support/recording_audio_source.hpp"

namespace jf {
namespace {

using testing::NamedClip;
using testing::RecordingAudioSource;

/// The progress record and the sound manager with stand-in sources, after its first frame.
/// `sound` and `music` are the switches stored by an earlier run.
struct SoundScene {
    // The test keeps its own handle to the store, so it can read back what was written without
    // going through the config object.
    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    Scene scene;
    // Non-owning pointers to components created in `scene`, filled in by the constructor; they are
    // good only as long as this struct lives.
    UserConfig* config = nullptr;
    SoundAndAudioManager* sound = nullptr;
    RecordingAudioSource* bg = nullptr;
    RecordingAudioSource* effects = nullptr;
    RecordingAudioSource* jingles = nullptr;

    // The order matters. The store is registered before the config whose setters write to it, and
    // both switches are written before the manager is added, so on its first frame the manager
    // meets them as values that were already there.
    explicit SoundScene(int soundSwitch = 1, int musicSwitch = 1) {
        scene.SetService<Prefs>(prefs);
        config = &scene.CreateObject("UserConfig").AddComponent<UserConfig>();
        config->SetSound(soundSwitch);
        config->SetMusic(musicSwitch);
        GameObject& go = scene.CreateObject("SoundAndAudioManager");
        sound = &go.AddComponent<SoundAndAudioManager>();
        bg = &Source(go, "Music");
        effects = &Source(go, "Effects");
        jingles = &Source(go, "Jingles");
        // The manager gets each source through the `IAudioSource` interface, while `bg`, `effects`
        // and `jingles` keep the recording type, whose log the checks read.
        sound->bgSource = bg->SelfRef<IAudioSource>(bg);
        sound->shortAudioSource = effects->SelfRef<IAudioSource>(effects);
        sound->mediumAudioSource = jingles->SelfRef<IAudioSource>(jingles);
        // Each clip is named after the field that holds it, so a recorded string such as
        // "ingameBG1 loop playing" tells which field was used. Only the first entry spells out
        // `std::pair`: it fixes the element type for the whole list, so a field added here must
        // have the same type as the others.
        for (auto [field, name] : {std::pair{&SoundAndAudioManager::homeBG, "homeBG"},
                                   {&SoundAndAudioManager::ingameBG1, "ingameBG1"},
                                   {&SoundAndAudioManager::ingameBG2, "ingameBG2"},
                                   {&SoundAndAudioManager::win, "win"},
                                   {&SoundAndAudioManager::lose, "lose"},
                                   {&SoundAndAudioManager::jump, "jump"},
                                   {&SoundAndAudioManager::getCoin, "getCoin"}})
            sound->*field = NamedClip(name);
        // Runs only once the sources and clips are in place, because the home music requested
        // earlier reaches the music source through them.
        scene.Frame(0.02f);  // before its first frame the manager asks for the home music
    }
    // The diagnostics switch is static and outlasts the scene, so it is set back to on for
    // whichever test runs next in the same process.
    ~SoundScene() { Log::SetDiagnosticsEnabled(true); }

    // Puts a recording source on its own child object under the manager and returns it for the
    // constructor to wire up.
    RecordingAudioSource& Source(GameObject& manager, const char* name) {
        return scene.CreateObject(name, &manager.transform()).AddComponent<RecordingAudioSource>();
    }
};

TEST(SoundAndAudioManager, EachRequestFollowsTheSwitchStoredAtThatMoment) {
    using Op = std::function<void(SoundAndAudioManager&, UserConfig&)>;
    struct Case {
        const char* what;
        // Any integer may be stored, but only 1 counts as on; rows with 2, 3 and 7 pin that down.
        int sound;   // the switches the settings screen stored (and applied) before the request
        int music;
        Op op;
        // Expected `Held()` text: clip name, "loop" or "once", then "playing" or "stopped". A
        // source that was never given a clip reads "- once stopped".
        std::string bg;
        std::string jingle;
        // One-shot effects in the order played, each as clip@volume.
        std::vector<std::string> shots;
        // Stops of the effects source caused by the operation alone; those from the setup are
        // cleared first.
        int effectStops;
        int storedSound;
        int storedMusic;
    };
    // Builds an operation that plays one effect. The clip is looked up when the operation runs,
    // since no manager exists yet while the table is built. Any name other than "jump" selects
    // `getCoin`.
    const auto effect = [](const char* clip, float volume) {
        return [=](SoundAndAudioManager& s, UserConfig&) {
            s.PlayAudioEffect(std::string(clip) == "jump" ? s.jump : s.getCoin, volume);
        };
    };
    const Case cases[] = {
        {"effect, sound on", 1, 1, effect("jump", 0.5f), "homeBG loop playing", "- once stopped", {"jump@0.5"}, 0, 1, 1},
        {"effect, sound off", 0, 1, effect("jump", 1), "homeBG loop playing", "- once stopped", {}, 0, 0, 1},
        {"effect, sound 2 counts as off", 2, 1, effect("jump", 1), "homeBG loop playing", "- once stopped", {}, 0, 2, 1},
        {"effects overlap", 1, 1,
         [](SoundAndAudioManager& s, UserConfig&) {
             // Both shots must be logged with their own volumes and no stop between them, so the
             // second does not cut the first.
             s.PlayAudioEffect(s.getCoin, 0.3f);
             s.PlayAudioEffect(s.jump, 1.0f);
         },
         "homeBG loop playing", "- once stopped", {"getCoin@0.3", "jump@1"}, 0, 1, 1},
        {"win jingle after the music stops", 1, 1,
         [](SoundAndAudioManager& s, UserConfig&) {
             s.StopBGAudioSource();
             s.PlayMediumAudioSource(s.win, false);
         },
         "homeBG loop stopped", "win once playing", {}, 0, 1, 1},
        {"jingle, sound off: not even assigned", 0, 1,
         [](SoundAndAudioManager& s, UserConfig&) { s.PlayMediumAudioSource(s.lose, false); },
         "homeBG loop playing", "- once stopped", {}, 0, 0, 1},
        {"jingle, music off does not matter", 1, 0,
         [](SoundAndAudioManager& s, UserConfig&) { s.PlayMediumAudioSource(s.lose, true); },
         "homeBG loop stopped", "lose loop playing", {}, 0, 1, 0},
        {"music, music on", 1, 1,
         [](SoundAndAudioManager& s, UserConfig&) { s.PlayBGAudioSource(s.ingameBG1, true); },
         "ingameBG1 loop playing", "- once stopped", {}, 0, 1, 1},
        {"music, music off: kept, silent", 1, 0,
         [](SoundAndAudioManager& s, UserConfig&) { s.PlayBGAudioSource(s.ingameBG1, true); },
         "ingameBG1 loop stopped", "- once stopped", {}, 0, 1, 0},
        {"music, music 2 counts as off", 1, 2,
         [](SoundAndAudioManager& s, UserConfig&) { s.PlayBGAudioSource(s.ingameBG2, false); },
         "ingameBG2 once stopped", "- once stopped", {}, 0, 1, 2},
        {"music asked for while off plays once music is on", 1, 0,
         [](SoundAndAudioManager& s, UserConfig& c) {
             // With music off the request still assigns clip and loop flag but does not play.
             // `SetStateMusic` then reads the stored 1 and starts the clip that was kept.
             s.PlayBGAudioSource(s.ingameBG2, true);
             c.SetMusic(1);
             s.SetStateMusic();
         },
         "ingameBG2 loop playing", "- once stopped", {}, 0, 1, 1},
        {"stops work whatever the switches say", 0, 0,
         [](SoundAndAudioManager& s, UserConfig& c) {
             // Sound has to be on first, or the jingle would not even be assigned. The switches
             // then go back to 0 without a `SetState` call, so the silence at the end can only
             // come from the two stop methods.
             c.SetSound(1);
             c.SetMusic(1);
             s.SetStateMusic();
             s.PlayMediumAudioSource(s.win, false);
             c.SetSound(0);
             c.SetMusic(0);
             s.StopBGAudioSource();
             s.StopMediumAudioSource();
         },
         "homeBG loop stopped", "win once stopped", {}, 0, 0, 0},
        {"sound switched off cuts the jingle and the effects", 1, 1,
         [](SoundAndAudioManager& s, UserConfig& c) {
             // The jump stays in the expected shots because that list is a log of what was
             // started; the cut shows up as one stop of the effects source.
             s.PlayMediumAudioSource(s.win, false);
             s.PlayAudioEffect(s.jump, 1.0f);
             c.SetSound(0);
             s.SetStateSoundFx();
         },
         "homeBG loop playing", "win once stopped", {"jump@1"}, 1, 0, 1},
        {"sound switched on resumes nothing", 1, 1,
         [](SoundAndAudioManager& s, UserConfig&) {
             s.PlayMediumAudioSource(s.win, false);
             s.SetStateSoundFx();
         },
         "homeBG loop playing", "win once playing", {}, 0, 1, 1},
        {"ControlMusic from on", 1, 1, [](SoundAndAudioManager& s, UserConfig&) { s.ControlMusic(); },
         "homeBG loop stopped", "- once stopped", {}, 0, 1, 0},
        {"ControlMusic from off", 1, 0, [](SoundAndAudioManager& s, UserConfig&) { s.ControlMusic(); },
         "homeBG loop playing", "- once stopped", {}, 0, 1, 1},
        {"ControlMusic from 7 writes 1", 1, 7, [](SoundAndAudioManager& s, UserConfig&) { s.ControlMusic(); },
         "homeBG loop playing", "- once stopped", {}, 0, 1, 1},
        {"ControlSoundFx from on", 1, 1,
         [](SoundAndAudioManager& s, UserConfig&) {
             // Toggling stores 0 and applies it at once: the jingle ends and the effects source is
             // stopped, with no separate `SetStateSoundFx` call.
             s.PlayMediumAudioSource(s.win, false);
             s.ControlSoundFx();
         },
         "homeBG loop playing", "win once stopped", {}, 1, 0, 1},
        {"ControlSoundFx from 3 writes 1", 3, 1,
         [](SoundAndAudioManager& s, UserConfig&) {
             // 3 is not 1, so the toggle treats it as off and writes 1; the coin effect that
             // follows is therefore heard.
             s.ControlSoundFx();
             s.PlayAudioEffect(s.getCoin, 1.0f);
         },
         "homeBG loop playing", "- once stopped", {"getCoin@1"}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundScene s;
        // The scene starts with both switches on, so the home music is already playing. Storing
        // the row's values and applying them mimics the settings screen, and a row with music off
        // begins with "homeBG loop stopped".
        s.config->SetSound(c.sound);
        s.config->SetMusic(c.music);
        s.sound->SetStateSoundFx();
        s.sound->SetStateMusic();
        // Applying a sound switch that is off already stops the effects source once, which would
        // otherwise be counted against the row's operation.
        s.effects->stops = 0;
        c.op(*s.sound, *s.config);
        EXPECT_EQ(s.bg->Held(), c.bg);
        EXPECT_EQ(s.jingles->Held(), c.jingle);
        EXPECT_EQ(s.effects->shots, c.shots);
        EXPECT_EQ(s.effects->stops, c.effectStops);
        // Read straight from the store, so an odd value such as 2 must still be there unchanged
        // unless the operation wrote a new one.
        EXPECT_EQ(s.prefs->GetInt("SoundFx"), c.storedSound);
        EXPECT_EQ(s.prefs->GetInt("Music"), c.storedMusic);
    }
}

TEST(SoundAndAudioManager, HomeMusicBeforeTheFirstFrameWaitsWhileMusicIsStoredOff) {
    struct Case {
        int music;
        std::string bg;
    };
    for (const Case& c : {Case{1, "homeBG loop playing"}, Case{0, "homeBG loop stopped"}}) {
        SCOPED_TRACE(c.music);
        // Here music is off from before the manager's first frame, unlike the table above, where
        // it is switched off after the home music has started.
        SoundScene s(1, c.music);
        EXPECT_EQ(s.bg->Held(), c.bg);
        // A single toggle from off must start the home track that was only assigned, with no new
        // request for it.
        s.sound->ControlMusic();
        EXPECT_EQ(s.bg->Held(), c.music == 1 ? "homeBG loop stopped" : "homeBG loop playing");
    }
}

TEST(SoundAndAudioManager, LevelStartsTakeTurnsWithTheTwoTracksAlsoWhileMusicIsOff) {
    SoundScene s;
    std::vector<std::string> heard;
    // Three starts give tracks 1, 2, 1, which shows both which track comes first and that the turn
    // wraps around.
    for (int start = 0; start < 3; ++start) {
        s.sound->PlayIngameMusic();
        heard.push_back(s.bg->Held());
    }
    s.sound->ControlMusic();  // off
    for (int start = 0; start < 2; ++start) {
        s.sound->PlayIngameMusic();
        heard.push_back(s.bg->Held());
    }
    // Switched on after a start in silence: that start's track, not the home music.
    s.sound->ControlMusic();
    heard.push_back(s.bg->Held());
    // The last silent start took track 1, so this one must take track 2; switching music back on
    // does not use up a turn.
    s.sound->PlayIngameMusic();
    heard.push_back(s.bg->Held());
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "ingameBG1 loop playing", "ingameBG2 loop playing", "ingameBG1 loop playing",
                         "ingameBG2 loop stopped", "ingameBG1 loop stopped",  // the flag flips in silence too
                         "ingameBG1 loop playing", "ingameBG2 loop playing"}));
    // 1 + 3 + 1 + 1 = 6: the two starts made while music was off assign a clip without playing it,
    // so they add nothing.
    EXPECT_EQ(s.bg->plays, 6);  // home music, three starts, the switch back on, the last start
}

}  // namespace
}  // namespace jf
