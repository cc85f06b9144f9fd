/*
 * Turns play, pause and volume calls into commands for the scene's audio device, and records
 * playback as timestamps on the unscaled clock. Queries compare those timestamps with the clock,
 * so they answer without a device too; a streamed clip also depends on who holds the device's
 * music stream. Commands fetch the device through Device(), which keeps the owner id matched to
 * it.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene.hpp"

namespace jf {

AudioDevice* AudioSource::Device() {
    AudioDevice* device = scene().Service<AudioDevice>();
    // An owner id belongs to the device that issued it, so a change of device needs a new one.
    if (device != ownerDevice) {
        ownerDevice = device;
        owner = device ? device->NewOwner() : 0;
    }
    return device;
}

double AudioSource::Now() const { return scene().time().unscaledTime; }

// While paused the clock stands still at pausedAt.
double AudioSource::Elapsed() const { return (paused ? pausedAt : Now()) - startedAt; }

float AudioSource::EffectiveVolume() const { return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Play() {
    // Must run before paused is cleared below, or surviving one-shots would lose the time they
    // were held.
    UnPause();
    AudioDevice* device = Device();
    if (device) device->StopMain(owner);
    playing = false;
    paused = false;
    if (!clip) return;
    playingClip = clip;
    playingLoop = loop;
    playing = true;
    startedAt = Now();
    if (device) {
        device->Start(owner, *clip, loop, EffectiveVolume(), 1.0f, true);
        device->SetVolume(owner, EffectiveVolume());
        appliedVolume = EffectiveVolume();
    }
}

void AudioSource::Stop() {
    if (AudioDevice* device = Device()) device->Stop(owner);
    playing = false;
    paused = false;
    playingClip.reset();
    oneShotEnds.clear();
}

void AudioSource::Pause() {
    if (!playing && oneShotEnds.empty()) return;
    if (paused) return;
    if (AudioDevice* device = Device()) device->SetPaused(owner, true);
    paused = true;
    pausedAt = Now();
}

void AudioSource::UnPause() {
    if (!paused) return;
    if (AudioDevice* device = Device()) device->SetPaused(owner, false);
    const double held = Now() - pausedAt;
    // Moving the start hides the pause: started at 10, paused at 12 and resumed at 15 gives a
    // start of 13, so 2 seconds have elapsed as before.
    startedAt += held;
    for (double& end : oneShotEnds) end += held;
    paused = false;
}

void AudioSource::PlayOneShot(const AudioClipRef& shot, float volumeScale) {
    if (!shot) return;
    const double now = Now();
    // Dropping ended entries here keeps the list from growing with each shot.
    std::erase_if(oneShotEnds, [now](double end) { return end <= now; });
    oneShotEnds.push_back(now + shot->length());
    if (AudioDevice* device = Device()) {
        device->Start(owner, *shot, false, EffectiveVolume(), std::clamp(volumeScale, 0.0f, 1.0f), false);
        device->SetVolume(owner, EffectiveVolume());
        appliedVolume = EffectiveVolume();
    }
}

bool AudioSource::isPlaying() const {
    if (!playing || paused || !playingClip) return false;
    // Another source may have taken the music stream since, which ends this clip.
    if (playingClip->streamed() && ownerDevice && ownerDevice->musicOwner() != owner) return false;
    return playingLoop || Elapsed() < playingClip->length();
}

float AudioSource::time() const {
    if (!playing || !playingClip) return 0.0f;
    const double t = Elapsed();
    const double length = playingClip->length();
    if (playingLoop && length > 0.0) return static_cast<float>(std::fmod(t, length));
    return static_cast<float>(std::min(t, length));
}

int AudioSource::oneShotsPlaying() const {
    const double now = paused ? pausedAt : Now();
    return static_cast<int>(std::count_if(oneShotEnds.begin(), oneShotEnds.end(), [now](double end) { return end > now; }));
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::LateUpdate() {
    // Catches direct writes to volume and mute, which send nothing themselves.
    if (appliedVolume == EffectiveVolume()) return;
    if (AudioDevice* device = Device()) device->SetVolume(owner, EffectiveVolume());
    appliedVolume = EffectiveVolume();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace jf
