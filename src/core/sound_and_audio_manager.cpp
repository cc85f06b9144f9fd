/*
 * Routes sound requests to three audio sources after asking `UserConfig` for the current switches.
 * Effects and jingles asked for while sound is off are dropped, whereas a music request loads its
 * clip before the switch is checked. The two toggles write the new switch first and then let the
 * matching state method read it back, so that order matters. No switch value is cached here.
 */
#include "core/sound_and_audio_manager.hpp"

#include "core/user_config.hpp"

namespace jf {

// Without a registered `UserConfig` this reads as off, and so does `MusicOn`.
bool SoundAndAudioManager::SoundOn() {
    UserConfig* config = UserConfig::Instance();
    return config && config->Sound() == 1;
}

bool SoundAndAudioManager::MusicOn() {
    UserConfig* config = UserConfig::Instance();
    return config && config->Music() == 1;
}

// If no `UserConfig` has registered by this point, the home clip is only loaded, and a later
// `SetStateMusic` can play it.
void SoundAndAudioManager::Start() { PlayBGAudioSource(homeBG, true); }

void SoundAndAudioManager::PlayAudioEffect(const AudioClipRef& clip, float volume) {
    if (!SoundOn()) return;
    if (IAudioSource* source = shortAudioSource.Get()) {
        source->SetVolume(volume);
        source->PlayOneShot(clip, 1.0f);
    }
}

void SoundAndAudioManager::PlayMediumAudioSource(const AudioClipRef& clip, bool isLoop) {
    if (!SoundOn()) return;
    if (IAudioSource* source = mediumAudioSource.Get()) {
        source->SetLoop(isLoop);
        source->SetClip(clip);
        source->Play();
    }
}

void SoundAndAudioManager::PlayBGAudioSource(const AudioClipRef& clip, bool isLoop) {
    IAudioSource* source = bgSource.Get();
    if (!source) return;
    // The clip is kept even with music off: a level started in silence plays its own track, not
    // the home music, once music is switched on.
    source->SetLoop(isLoop);
    source->SetClip(clip);
    if (MusicOn()) source->Play();
}

void SoundAndAudioManager::StopMediumAudioSource() {
    if (IAudioSource* source = mediumAudioSource.Get()) source->Stop();
}

void SoundAndAudioManager::StopBGAudioSource() {
    if (IAudioSource* source = bgSource.Get()) source->Stop();
}

void SoundAndAudioManager::SetStateMusic() {
    IAudioSource* source = bgSource.Get();
    if (!source) return;
    if (MusicOn()) source->Play();
    else source->Stop();
}

void SoundAndAudioManager::SetStateSoundFx() {
    // Turning sound back on restarts neither source, so a jingle that was cut off stays silent
    // until the next request.
    if (SoundOn()) return;
    StopMediumAudioSource();
    if (IAudioSource* source = shortAudioSource.Get()) source->Stop();
}

void SoundAndAudioManager::ControlMusic() {
    if (UserConfig* config = UserConfig::Instance()) config->SetMusic(config->Music() == 1 ? 0 : 1);
    SetStateMusic();
}

void SoundAndAudioManager::ControlSoundFx() {
    if (UserConfig* config = UserConfig::Instance()) config->SetSound(config->Sound() == 1 ? 0 : 1);
    SetStateSoundFx();
}

void SoundAndAudioManager::PlayIngameMusic() {
    UserConfig* config = UserConfig::Instance();
    // Without a config the music source is left alone and keeps its earlier clip.
    if (!config) return;
    PlayBGAudioSource(config->soundIngame ? ingameBG2 : ingameBG1, true);
    config->soundIngame = !config->soundIngame;
}

}  // namespace jf
