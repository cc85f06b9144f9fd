#pragma once
// Audio clips: the sounds and music tracks of the game, found by name in the built content.

#include <memory>
#include <string>
#include <string_view>

namespace jf {

/// One sound or music track on disk. A clip is only a description (file, length, kind); the
/// audio device decodes it the first time it is played, so clips exist and know their length
/// even when the game runs silent.
class AudioClip final {
public:
    /// How a clip is played.
    enum class Kind {
        Sample,   ///< decoded once into memory; plays on a mixing channel and mixes with others
        Stream,   ///< decoded while playing (long music); plays on the device's one music stream
    };

    /// A clip of `length` seconds playing the file at `path` (use `Load` to measure a file).
    AudioClip(std::string name, std::string path, Kind kind, float length);

    /// The clip's name ("jump", "home_theme").
    const std::string& name() const { return clipName; }
    /// The file the clip plays.
    const std::string& path() const { return filePath; }
    /// Sample or stream.
    Kind kind() const { return clipKind; }
    /// True for a streamed music track.
    bool streamed() const { return clipKind == Kind::Stream; }
    /// Length of one play-through in seconds.
    float length() const { return seconds; }

    /// Reads a clip from `path` (a WAV or Ogg Vorbis file) and measures its length. Returns
    /// nullptr after one error line naming the file and what is wrong with it.
    static std::shared_ptr<const AudioClip> Load(std::string name, const std::string& path, Kind kind);

private:
    std::string clipName;
    std::string filePath;
    Kind clipKind;
    float seconds;
};

/// A shared reference to a clip.
using AudioClipRef = std::shared_ptr<const AudioClip>;

/// The game's clips by name, loaded on first request from a content folder:
/// `<contentDir>/audio/sfx/<name>.wav` (or `.ogg`) as samples, then
/// `<contentDir>/audio/music/<name>.ogg` as streams. Provided to scenes as a service.
class AudioClips final {
public:
    /// A registry reading from `contentDir` (the build tree's content folder in the game).
    explicit AudioClips(std::string contentDir);
    ~AudioClips();
    AudioClips(const AudioClips&) = delete;
    AudioClips& operator=(const AudioClips&) = delete;

    /// The clip named `name`, loaded on first use; nullptr (after one error line naming the
    /// files looked for) when no file of that name exists or the file is damaged. A failed
    /// name is reported once and stays nullptr.
    AudioClipRef Find(std::string_view name);

    /// The content folder clips are read from.
    const std::string& contentDir() const { return root; }

private:
    struct Cache;   // clips found so far; level files resolve clips on the loading thread

    std::string root;
    std::unique_ptr<Cache> cache;
};

}  // namespace jf
