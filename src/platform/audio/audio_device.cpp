/*
 * Plays clips through SDL_mixer for many owners, each known by an id. Open brings up SDL audio and
 * the mixer or falls back to a device whose Impl stays closed; Start then decodes a clip on first
 * use, picks a channel and records who plays there. The voices vector matches the mixer's channels
 * index for index, and Stop, SetPaused and SetVolume find an owner's sounds through it. Music sits
 * outside that vector, with a single owner id. Voices that end by themselves stay recorded until
 * the next search for a channel.
 */
#include "platform/audio/audio_device.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/log/log.hpp"

namespace jf {

struct AudioDevice::Impl {
    // One mixing channel and who plays on it.
    struct Voice {
        // 0 marks the channel as free; NewOwner starts counting at 1.
        OwnerId owner = 0;
        float scale = 1.0f;
        bool main = false;
        std::uint64_t serial = 0;   // start order, for cutting off the oldest one-shot
    };

    bool open = false;
    std::string driver;
    int maxVoices = 64;
    std::vector<Voice> voices;
    std::uint64_t serial = 0;
    std::unordered_map<std::string, Mix_Chunk*> samples;
    std::unordered_map<std::string, Mix_Music*> streams;
    std::unordered_map<std::string, bool> reported;   // files that failed to decode, told once

    ~Impl() {
        // An Impl that is not open has nothing to undo. Otherwise playback stops before the chunks
        // and streams are freed, and these go before the mixer and then SDL audio are shut down.
        if (!open) return;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, chunk] : samples) Mix_FreeChunk(chunk);
        for (auto& [path, stream] : streams) Mix_FreeMusic(stream);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // MIX_MAX_VOLUME is 128: 0.5 becomes 64, and 1.5 is clamped to 128.
    static int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

    void ReportOnce(const std::string& path, const char* what) {
        if (reported[path]) return;
        reported[path] = true;
        Log::Error(std::string("audio: ") + path + " could not be decoded as " + what + ": " + Mix_GetError());
    }

    // Chunks are cached by path and owned by this Impl until it is destroyed. A failed file is not
    // cached, so each request tries it again, while ReportOnce logs it only once.
    Mix_Chunk* Sample(const AudioClip& clip) {
        if (auto it = samples.find(clip.path()); it != samples.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(clip.path().c_str());
        if (!chunk) {
            ReportOnce(clip.path(), "a sound");
            return nullptr;
        }
        samples.emplace(clip.path(), chunk);
        return chunk;
    }

    Mix_Music* Stream(const AudioClip& clip) {
        if (auto it = streams.find(clip.path()); it != streams.end()) return it->second;
        Mix_Music* stream = Mix_LoadMUS(clip.path().c_str());
        if (!stream) {
            ReportOnce(clip.path(), "music");
            return nullptr;
        }
        streams.emplace(clip.path(), stream);
        return stream;
    }

    // Forgets voices whose sound has ended on its own.
    void Reap() {
        // Mix_Playing also counts a paused channel as playing, so paused voices keep their place.
        for (std::size_t i = 0; i < voices.size(); ++i)
            if (voices[i].owner != 0 && !Mix_Playing(static_cast<int>(i))) voices[i] = Voice{};
    }

    // A channel for a new voice: a free one, a new one, or the oldest one-shot's.
    int FreeChannel() {
        Reap();
        for (std::size_t i = 0; i < voices.size(); ++i)
            if (voices[i].owner == 0) return static_cast<int>(i);
        if (static_cast<int>(voices.size()) < maxVoices) {
            // Doubles up to the limit: 16, 32, 64 by default, or 16, 32, 40 with a limit of 40.
            // The mixer and the vector must grow together; the first new index is the old size.
            int grown = std::min(maxVoices, static_cast<int>(voices.size()) * 2);
            int first = static_cast<int>(voices.size());
            Mix_AllocateChannels(grown);
            voices.resize(static_cast<std::size_t>(grown));
            return first;
        }
        // Main voices are passed over; if they fill every channel, the result is -1 and Start
        // gives up.
        int oldest = -1;
        for (std::size_t i = 0; i < voices.size(); ++i)
            if (!voices[i].main && (oldest < 0 || voices[i].serial < voices[static_cast<std::size_t>(oldest)].serial))
                oldest = static_cast<int>(i);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            voices[static_cast<std::size_t>(oldest)] = Voice{};
        }
        return oldest;
    }

    template <class F>
    void ForOwner(OwnerId owner, F&& f) {
        for (std::size_t i = 0; i < voices.size(); ++i)
            if (voices[i].owner == owner) f(static_cast<int>(i), voices[i]);
    }
};

namespace {

// Sound libraries (ALSA, JACK, PulseAudio) write pages of their own messages to stderr while
// SDL tries them one after another; the game says in one line what came of it instead.
class QuietStderr {
public:
    // Points the process's stderr descriptor at /dev/null. The flushes here and in the destructor
    // send buffered text to the target in force when it was written. If dup fails, stderr is left
    // as it was.
    QuietStderr() {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    ~QuietStderr() {
        if (saved < 0) return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }

private:
    int saved = -1;
};

std::weak_ptr<AudioDevice>& OpenDevice() {
    // Weak, so this slot does not keep the device open: the output closes when the last shared_ptr
    // held elsewhere goes.
    static std::weak_ptr<AudioDevice> device;   // the mixer is one per process
    return device;
}
}  // namespace

AudioDevice::AudioDevice(std::unique_ptr<Impl> impl_) : impl(std::move(impl_)) {}

AudioDevice::~AudioDevice() = default;

std::shared_ptr<AudioDevice> AudioDevice::Open(const AudioSettings& settings) {
    // A live device is returned as it is and the new settings are ignored. Silent devices are not
    // registered, so after a failure the next call tries the output again.
    if (auto live = OpenDevice().lock(); live && live->available()) return live;

    auto impl = std::make_unique<Impl>();
    impl->maxVoices = std::max(1, settings.maxVoices);
    // Resetting drops a driver forced by an earlier call, so the environment variable counts
    // again; the override priority puts a named driver above it.
    if (settings.driver.empty())
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    else
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, settings.driver.c_str(), SDL_HINT_OVERRIDE);

    std::string failure;
    bool opened = false;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
        } else if (Mix_OpenAudio(settings.frequency, MIX_DEFAULT_FORMAT, settings.outputChannels,
                                 settings.bufferSamples) != 0) {
            failure = Mix_GetError();
            // Balances the successful init above, because the destructor of an Impl that is not
            // open undoes nothing.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            opened = true;
        }
    }
    if (!opened) {
        if (failure.empty()) failure = "no reason given";
        Log::Warning("audio: no sound device could be opened (" + failure + "); the game runs silent");
        return std::shared_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
    }

    Mix_Init(MIX_INIT_OGG);
    impl->open = true;
    if (const char* name = SDL_GetCurrentAudioDriver()) impl->driver = name;
    int voices = std::clamp(settings.voices, 1, impl->maxVoices);
    Mix_AllocateChannels(voices);
    impl->voices.resize(static_cast<std::size_t>(voices));
    std::shared_ptr<AudioDevice> device(new AudioDevice(std::move(impl)));
    OpenDevice() = device;
    return device;
}

std::shared_ptr<AudioDevice> AudioDevice::Silent() {
    return std::shared_ptr<AudioDevice>(new AudioDevice(std::make_unique<Impl>()));
}

bool AudioDevice::available() const { return impl->open; }

const std::string& AudioDevice::driverName() const { return impl->driver; }

AudioDevice::OwnerId AudioDevice::NewOwner() { return nextOwner++; }

// Stops the old main voice before anything can fail, so a false return still leaves the owner
// without it. A streamed clip started as a one-shot does not go to the music stream but is loaded
// as a sample.
bool AudioDevice::Start(OwnerId owner, const AudioClip& clip, bool loop, float volume, float scale, bool main) {
    if (main) StopMain(owner);
    if (main && clip.streamed()) {
        // Set before the open check so that musicOwner also works on a silent device; it stays set
        // if the stream fails to load or play.
        music = owner;
        if (!impl->open) return false;
        Mix_Music* stream = impl->Stream(clip);
        if (!stream) return false;
        Mix_VolumeMusic(Impl::MixVolume(volume * scale));
        if (Mix_PlayMusic(stream, loop ? -1 : 0) != 0) return false;
        return true;
    }
    if (!impl->open) return false;
    Mix_Chunk* chunk = impl->Sample(clip);
    if (!chunk) return false;
    int channel = impl->FreeChannel();
    if (channel < 0) return false;
    Mix_Volume(channel, Impl::MixVolume(volume * scale));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return false;
    // Recorded only once playback has begun, so a failed start leaves the channel marked free.
    impl->voices[static_cast<std::size_t>(channel)] = Impl::Voice{owner, scale, main, ++impl->serial};
    return true;
}

void AudioDevice::Stop(OwnerId owner) {
    if (music == owner) {
        music = 0;
        if (impl->open) Mix_HaltMusic();
    }
    impl->ForOwner(owner, [](int channel, Impl::Voice& v) {
        Mix_HaltChannel(channel);
        v = Impl::Voice{};
    });
}

void AudioDevice::StopMain(OwnerId owner) {
    if (music == owner) {
        music = 0;
        if (impl->open) Mix_HaltMusic();
    }
    impl->ForOwner(owner, [](int channel, Impl::Voice& v) {
        if (!v.main) return;
        Mix_HaltChannel(channel);
        v = Impl::Voice{};
    });
}

void AudioDevice::SetPaused(OwnerId owner, bool paused) {
    if (!impl->open) return;
    if (music == owner) paused ? Mix_PauseMusic() : Mix_ResumeMusic();
    impl->ForOwner(owner, [paused](int channel, Impl::Voice&) { paused ? Mix_Pause(channel) : Mix_Resume(channel); });
}

void AudioDevice::SetVolume(OwnerId owner, float volume) {
    if (!impl->open) return;
    if (music == owner) Mix_VolumeMusic(Impl::MixVolume(volume));
    // The scale kept from the start is applied anew: volume 0.5 on a voice of scale 0.5 gives a
    // mixer volume of 32.
    impl->ForOwner(owner, [volume](int channel, Impl::Voice& v) { Mix_Volume(channel, Impl::MixVolume(volume * v.scale)); });
}

// The owner id alone is not enough, as ended voices stay recorded until Reap runs. Paused ones
// count as sounding.
int AudioDevice::SoundingVoices(OwnerId owner) const {
    if (!impl->open) return 0;
    int n = 0;
    for (std::size_t i = 0; i < impl->voices.size(); ++i)
        if (impl->voices[i].owner == owner && Mix_Playing(static_cast<int>(i))) ++n;
    if (music == owner && Mix_PlayingMusic()) ++n;
    return n;
}

// Passing -1 asks the mixer for a volume without changing it. Values come back in steps of 1/128,
// so 0.3 set earlier reads as 38/128, about 0.297.
std::vector<float> AudioDevice::VoiceVolumes(OwnerId owner) const {
    std::vector<float> out;
    if (!impl->open) return out;
    for (std::size_t i = 0; i < impl->voices.size(); ++i)
        if (impl->voices[i].owner == owner && Mix_Playing(static_cast<int>(i)))
            out.push_back(static_cast<float>(Mix_Volume(static_cast<int>(i), -1)) / MIX_MAX_VOLUME);
    if (music == owner && Mix_PlayingMusic()) out.push_back(static_cast<float>(Mix_VolumeMusic(-1)) / MIX_MAX_VOLUME);
    return out;
}

}  // namespace jf
