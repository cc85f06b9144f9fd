#pragma once
// The test ground of the head-hit blocks: the game scene of `LevelFixture` with one log of what
// a player would notice, in the order it happens: the short sounds, graphics and blocks that
// switch off or go, each line with the number of box-break effects showing at that moment.
//
//   BlockWorld w;
//   GameObject& brick = w.Spawn("brick", {0, 3});
//   w.Watch(brick, "brick");                       // "brick off", "brick destroyed"
//   brick.GetComponent<BoxBreak>()->Activation();
//   EXPECT_EQ(w.log, (Lines{"blockBreak, 0 effects", "brick/Graphic off, 1 effect", ...}));

#include <functional>
#include <string>
#include <vector>

#include "core/map_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/transform.hpp"
#include "services/fragment_shower.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "support/level_fixture.hpp"

namespace jf::testing {

using Lines = std::vector<std::string>;

/// Tells a log every short sound it is asked to play.
class LoggedSource final : public Component, public IAudioSource {
public:
    std::function<void(const std::string&)> note;
    AudioClipRef clip;

    void SetClip(AudioClipRef c) override { clip = std::move(c); }
    const AudioClipRef& GetClip() const override { return clip; }
    void SetLoop(bool) override {}
    void SetVolume(float) override {}
    void Play() override {}
    void Stop() override {}
    void PlayOneShot(const AudioClipRef& shot, float) override {
        if (shot && note) note(shot->name());
    }
};

/// Tells a log when its object switches off or is destroyed.
class Watcher final : public Component {
public:
    std::string what;
    std::function<void(const std::string&)> note;

protected:
    void OnDisable() override {
        if (note) note(what + " off");
    }
    void OnDestroy() override {
        if (note) note(what + " destroyed");
        note = nullptr;
    }
};

struct BlockWorld : LevelFixture {
    Lines log;

    BlockWorld() {
        auto& source = scene->CreateObject("LoggedEffects").AddComponent<LoggedSource>();
        source.note = [this](const std::string& s) { Note(s); };
        SoundAndAudioManager::Instance()->shortAudioSource = source.SelfRef<IAudioSource>(&source);
    }
    // The scene goes first, while the log its watchers write to still exists.
    ~BlockWorld() {
        closing = true;
        scene.reset();
    }

    /// Box-break effects showing now.
    int Effects() const { return static_cast<int>(scene->FindObjectsOfType<FragmentShower>().size()); }
    void Note(const std::string& s) {
        if (closing) return;
        const int n = Effects();
        log.push_back(s + ", " + std::to_string(n) + (n == 1 ? " effect" : " effects"));
    }
    /// Logs `go` (named `what`) and its first child (`what`/Graphic) switching off and going.
    void Watch(GameObject& go, const std::string& what) {
        Add(go, what);
        if (go.transform().childCount() > 0) Add(go.transform().GetChild(0).gameObject(), what + "/Graphic");
    }
    /// The sounds of the log, without the effect counts.
    Lines Sounds() const {
        static const std::vector<std::string> clips = {"stoneBreak", "blockBreak", "blockSwitch", "getCoin"};
        Lines out;
        for (const std::string& line : log) {
            const std::string name = line.substr(0, line.find(','));
            for (const std::string& c : clips)
                if (name == c) out.push_back(name);
        }
        return out;
    }
    /// The objects released under the map's pool so far.
    std::vector<GameObject*> Released() const {
        std::vector<GameObject*> out;
        if (GameObject* pool = MapManager::Instance()->mapPool.Get())
            for (Transform* child : pool->transform().children()) out.push_back(&child->gameObject());
        return out;
    }

private:
    bool closing = false;

    void Add(GameObject& go, const std::string& what) {
        auto& w = go.AddComponent<Watcher>();
        w.what = what;
        w.note = [this](const std::string& s) { Note(s); };
    }
};

}  // namespace jf::testing
