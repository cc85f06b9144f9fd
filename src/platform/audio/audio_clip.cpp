/*
 * Finds audio clips by name under a content folder and measures their length without opening a
 * sound device. AudioClips::Find tries a fixed list of paths and hands the first existing file to
 * AudioClip::Load, which picks a WAV or Ogg reader by the file's ending. Results, including
 * failures, are kept in a cache guarded by a mutex, so later requests for a name do not touch the
 * disk.
 */
#include "platform/audio/audio_clip.hpp"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/log/log.hpp"

namespace jf {
namespace {

// Assembles the bytes little-endian, as Ogg and Vorbis headers store them, whatever the machine's
// own order.
std::uint32_t ReadU32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t ReadU64(const unsigned char* p) {
    return std::uint64_t(ReadU32(p)) | std::uint64_t(ReadU32(p + 4)) << 32;
}

// The length of a WAV file, read with SDL's wave parser (which needs no open device).
std::optional<float> WavLength(const std::string& path, std::string& why) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &bytes)) {
        why = SDL_GetError();
        return std::nullopt;
    }
    SDL_FreeWAV(buffer);
    int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(spec.format)) / 8 * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0) {
        why = "the sample format has no size";
        return std::nullopt;
    }
    // 16-bit stereo has 4 bytes per frame, so 176400 bytes at 44100 Hz last 1 second.
    return static_cast<float>(static_cast<double>(bytes) / frameBytes / spec.freq);
}

// The length of an Ogg Vorbis file: the last page's granule position (the number of the last
// sample) divided by the sample rate of the identification header on the first page.
std::optional<float> OggLength(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    std::vector<unsigned char> head(static_cast<std::size_t>(std::min<std::streamoff>(size, 4096)));
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    if (head.size() < 28 || std::memcmp(head.data(), "OggS", 4) != 0) {
        why = "is not an Ogg file";
        return std::nullopt;
    }
    // Byte 26 of an Ogg page header is the number of entries in the segment table that follows the
    // 27 fixed bytes; with one entry the packet starts at byte 28 and its sample rate at byte 40.
    const std::size_t packet = 27 + head[26];
    if (head.size() < packet + 16 || head[packet] != 1 || std::memcmp(&head[packet + 1], "vorbis", 6) != 0) {
        why = "holds no Vorbis stream";
        return std::nullopt;
    }
    const std::uint32_t rate = ReadU32(&head[packet + 12]);
    if (rate == 0) {
        why = "has a sample rate of 0";
        return std::nullopt;
    }
    // An Ogg page is at most 65307 bytes, so in a file that ends with its last page this window
    // reaches back to that page's start.
    const std::streamoff tailSize = std::min<std::streamoff>(size, 65536);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    in.seekg(size - tailSize);
    in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    // Scans backwards so that the hit nearest the end wins. The first index tried is size - 27,
    // the last place where a full page header still fits; a shorter tail skips the loop. A granule
    // of 441000 at 44100 Hz gives 10 seconds.
    for (std::size_t i = tail.size() >= 27 ? tail.size() - 26 : 0; i-- > 0;) {
        if (std::memcmp(&tail[i], "OggS", 4) == 0 && tail[i + 4] == 0) {
            const std::uint64_t granule = ReadU64(&tail[i + 6]);
            return static_cast<float>(static_cast<double>(granule) / rate);
        }
    }
    why = "has no final Ogg page";
    return std::nullopt;
}

bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::string path, Kind kind, float length)
    : clipName(std::move(name)), filePath(std::move(path)), clipKind(kind), seconds(length) {}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string name, const std::string& path, Kind kind) {
    std::string why;
    std::optional<float> length;
    if (EndsWith(path, ".ogg")) {
        length = OggLength(path, why);
    } else if (EndsWith(path, ".wav")) {
        length = WavLength(path, why);
    } else {
        why = "is neither a .wav nor an .ogg file";
    }
    if (!length) {
        Log::Error("audio clip \"" + name + "\": " + path + " " + why);
        return nullptr;
    }
    return std::make_shared<const AudioClip>(std::move(name), path, kind, *length);
}

struct AudioClips::Cache {
    std::mutex lock;
    std::map<std::string, AudioClipRef, std::less<>> clips;
};

AudioClips::AudioClips(std::string contentDir) : root(std::move(contentDir)), cache(std::make_unique<Cache>()) {}

// Defined here because Cache is incomplete in the header and unique_ptr needs the full type to
// delete it.
AudioClips::~AudioClips() = default;

AudioClipRef AudioClips::Find(std::string_view name) {
    // Held through the disk lookup and the load, so two threads asking for the same name load it
    // once; requests for other names wait meanwhile.
    std::lock_guard guard(cache->lock);
    if (auto it = cache->clips.find(name); it != cache->clips.end()) return it->second;
    const std::string key(name);
    struct Candidate {
        const char* file;
        AudioClip::Kind kind;
    };
    const Candidate candidates[] = {
        {"/audio/sfx/%.wav", AudioClip::Kind::Sample},
        {"/audio/sfx/%.ogg", AudioClip::Kind::Sample},
        {"/audio/music/%.ogg", AudioClip::Kind::Stream},
    };
    std::string looked;
    AudioClipRef clip;
    bool found = false;
    for (const Candidate& c : candidates) {
        std::string path = root + c.file;
        path.replace(path.find('%'), 1, key);
        if (!std::filesystem::exists(path)) {
            looked += (looked.empty() ? "" : ", ") + path;
            continue;
        }
        // The first file that exists decides: a damaged .wav yields null and the .ogg beside it is
        // not tried. The flag tells that case, already logged by Load, from a missing file.
        found = true;
        clip = AudioClip::Load(key, path, c.kind);
        break;
    }
    if (!found) Log::Error("audio clip \"" + key + "\": no file " + looked);
    // A null clip is stored too, so later calls return it without searching or logging again.
    cache->clips.emplace(key, clip);
    return clip;
}

}  // namespace jf
