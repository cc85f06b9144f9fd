// The sounds of the shipped game scene: every clip field bound to a real sound of its own, the
// in-game tracks taking turns at level starts, the jingles playing once, and the jump sound.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/game_fixture.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/content/registry.hpp"
#include "platform/input/input.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "support/recording_audio_source.hpp"

namespace jf {
namespace {

using testing::GameFixture;
using testing::RecordingAudioSource;
using S = SoundAndAudioManager;

// Pairs a field's registered name with a pointer to that member, so one loop can compare the name
// with the registry and also read the clip the live manager holds in the same field.
struct ClipField {
    const char* name;
    AudioClipRef S::*member;
};

// Every sound of the game, in the manager's declared order.
const ClipField kClipFields[] = {
    {"homeBG", &S::homeBG}, {"ingameBG1", &S::ingameBG1}, {"ingameBG2", &S::ingameBG2},
    {"btn_Click", &S::btn_Click}, {"win", &S::win}, {"lose", &S::lose},
    {"unlockCharacter", &S::unlockCharacter}, {"rewardSuccess", &S::rewardSuccess}, {"getReward", &S::getReward},
    {"stoneBreak", &S::stoneBreak}, {"jump", &S::jump}, {"fall", &S::fall},
    {"enemyGetHit", &S::enemyGetHit}, {"bossDie", &S::bossDie}, {"getCoin", &S::getCoin},
    {"gunShot", &S::gunShot}, {"teleportActive", &S::teleportActive}, {"getItem", &S::getItem},
    {"blockBreak", &S::blockBreak}, {"blockSwitch", &S::blockSwitch}, {"anvilAppear", &S::anvilAppear},
    {"bombActive", &S::bombActive}, {"bombEnd", &S::bombEnd}, {"springActived", &S::springActived},
    {"thunderAppear", &S::thunderAppear}, {"ballRun", &S::ballRun}, {"rocketAppear", &S::rocketAppear},
};

// The manager keeps its sources as references to the IAudioSource interface, while these tests
// read clip, loop and play position from the concrete AudioSource, hence the downcast.
AudioSource& Source(const ComponentRef<IAudioSource>& ref) {
    auto* source = dynamic_cast<AudioSource*>(ref.Get());
    EXPECT_NE(source, nullptr) << "the scene gives the manager real audio sources";
    return *source;
}

// First compares the registry's clip fields with the table, then walks the table through the
// member pointers to inspect what the loaded scene bound to each one.
TEST(GameSounds, EveryClipFieldInItsOrderHasARealSoundOfItsOwn) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    const ComponentType* type = game.content.registry().FindComponent("SoundAndAudioManager");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> registered, expected;
    // Keeps the asset fields whose type name is "clip", in registry order, so fields of other
    // kinds do not disturb the comparison.
    for (const FieldInfo& f : type->fields)
        if (f.type.kind == ValueKind::Asset && f.type.name == "clip") registered.push_back(f.name);
    for (const ClipField& c : kClipFields) expected.push_back(c.name);
    // Vector equality checks order and length too, so a clip field added, dropped or moved in the
    // registration fails here until kClipFields is changed to match.
    EXPECT_EQ(registered, expected);

    S* sound = S::Registered();
    ASSERT_NE(sound, nullptr);
    std::set<std::string> files;
    for (const ClipField& c : kClipFields) {
        SCOPED_TRACE(c.name);
        const AudioClipRef& clip = sound->*c.member;
        ASSERT_NE(clip, nullptr);
        // The clip's own name must equal the field name, which catches two sounds swapped between
        // fields even though both files exist.
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_TRUE(std::filesystem::is_regular_file(clip->path()));
        EXPECT_GT(clip->length(), 0.0f);
        files.insert(clip->path());
    }
    // The set merges equal paths, so it reaches the table's 27 entries only when all paths differ.
    EXPECT_EQ(files.size(), std::size(kClipFields)) << "no two fields share a sound";
    EXPECT_TRUE(sound->homeBG->streamed());
    EXPECT_TRUE(sound->ingameBG1->streamed());
    EXPECT_FALSE(sound->win->streamed());
}

TEST(GameSounds, LevelStartsAlternateTheTracksAndASilentStartKeepsItsTrack) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    S& sound = *S::Registered();
    AudioSource& music = Source(sound.bgSource);
    // The home track is already playing before the first level start, so the entries collected
    // below come from the level starts and the two switches.
    EXPECT_EQ(music.clip, sound.homeBG);
    EXPECT_TRUE(music.isPlaying());
    std::vector<std::string> tracks;
    for (int level : {1, 2, 1}) {
        game.StartLevel(level);
        // Joining the track name and the play state into one text lets the single list comparison
        // at the end check both for each step.
        tracks.push_back(music.clip->name() + (music.isPlaying() ? " playing" : " silent"));
    }
    sound.ControlMusic();  // music off, as the settings screen does
    // A start with the music off must still move on to the next track without sounding it, which
    // gives the "ingameBG2 silent" entry.
    game.StartLevel(2);
    tracks.push_back(music.clip->name() + (music.isPlaying() ? " playing" : " silent"));
    // Steps pass while the music is off; a position that crept forward meanwhile would fail the
    // check for time zero below.
    game.Step(25);
    sound.ControlMusic();  // on again: the level in play has its own track, from its start
    tracks.push_back(music.clip->name() + (music.isPlaying() ? " playing" : " silent"));
    EXPECT_NEAR(music.time(), 0.0f, 1e-4f);
    EXPECT_TRUE(music.loop);
    EXPECT_EQ(tracks, (std::vector<std::string>{"ingameBG1 playing", "ingameBG2 playing", "ingameBG1 playing",
                                                "ingameBG2 silent", "ingameBG2 playing"}));
}

TEST(GameSounds, JinglesPlayOnceAndTheMusicStaysStopped) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    S& sound = *S::Registered();
    game.StartLevel(1);
    for (AudioClipRef S::*jingle : {&S::win, &S::lose}) {
        // The music is stopped before the jingle, so the last check of the loop proves that
        // nothing starts it again when the jingle ends.
        sound.StopBGAudioSource();
        sound.PlayMediumAudioSource(sound.*jingle, false);
        AudioSource& medium = Source(sound.mediumAudioSource);
        EXPECT_TRUE(medium.isPlaying());
        // Turns the clip length into steps of 0.02 s. The cast drops the fraction and the 2 makes
        // up for it: a clip of 1.25 s gives 62.5, cut to 62, plus 2 is 64 steps or 1.28 s.
        game.Step(static_cast<int>((sound.*jingle)->length() / 0.02f) + 2);
        EXPECT_FALSE(medium.isPlaying()) << (sound.*jingle)->name() << " ends after one play";
        EXPECT_FALSE(Source(sound.bgSource).isPlaying());
    }
}

TEST(GameSounds, TakingOffPlaysTheJumpSoundOncePerJump) {
    GameFixture game;
    ASSERT_TRUE(game.loaded) << JoinErrors(game.errors);
    S& sound = *S::Registered();
    auto& effects = game.scene->CreateObject("RecordedEffects").AddComponent<RecordingAudioSource>();
    // The recorder takes the place of the manager's short-sound source before the level starts, so
    // the sounds the game sends there end up in its shots list.
    sound.shortAudioSource = effects.SelfRef<IAudioSource>(&effects);
    game.StartLevel(1);
    game.Step(50);  // settled on the ground
    // Sounds recorded before the first press are set aside here, so they do not count as jumps.
    std::vector<std::string> before = effects.shots;
    Input& input = game.scene->System<Input>();
    for (int jumpNumber = 0; jumpNumber < 2; ++jumpNumber) {
        // The key stays down for ten steps, so a sound repeated while it is held would add an
        // entry.
        input.Inject(InputEvent::KeyDown(Key::Space));
        game.Step(10);
        input.Inject(InputEvent::KeyUp(Key::Space));
        game.Step(70);  // up, down and landed again: one sound for the whole jump
    }
    // Skips the earlier entries: with 2 recorded before and 4 now, the last 2 remain.
    std::vector<std::string> jumps(effects.shots.begin() + static_cast<long>(before.size()), effects.shots.end());
    EXPECT_EQ(jumps, (std::vector<std::string>{"jump@1", "jump@1"}));
}

}  // namespace
}  // namespace jf
