#pragma once
// A stand-in for an audio source that records what it was told: the clip it holds, its loop
// flag and volume, whether its clip plays, and every one-shot with the volume it sounded at.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/component.hpp"

namespace jf::testing {

class RecordingAudioSource final : public Component, public IAudioSource {
public:
    AudioClipRef clip;
    bool loop = false;
    float volume = 1.0f;
    bool playing = false;
    int plays = 0;                     ///< calls of Play that started a clip
    int stops = 0;                     ///< calls of Stop
    std::vector<std::string> shots;    ///< "name@volume" per one-shot, in order

    void SetClip(AudioClipRef c) override { clip = std::move(c); }
    const AudioClipRef& GetClip() const override { return clip; }
    void SetLoop(bool l) override { loop = l; }
    void SetVolume(float v) override { volume = v; }
    void Play() override {
        playing = clip != nullptr;
        if (playing) ++plays;
    }
    void Stop() override {
        playing = false;
        ++stops;
    }
    void PlayOneShot(const AudioClipRef& shot, float volumeScale) override {
        if (shot) shots.push_back(shot->name() + "@" + Number(volume * volumeScale));
    }

    /// The held clip, its loop flag and whether it plays: "homeBG loop playing", "- once stopped".
    std::string Held() const {
        return (clip ? clip->name() : std::string("-")) + (loop ? " loop" : " once") + (playing ? " playing" : " stopped");
    }

    static std::string Number(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

/// A clip that needs no file: the stand-in source never decodes it.
inline AudioClipRef NamedClip(const std::string& name, float seconds = 1.0f) {
    return std::make_shared<AudioClip>(name, name + ".wav", AudioClip::Kind::Sample, seconds);
}

}  // namespace jf::testing
