#pragma once
// Cutting a rendered tune down to one seamless loop.
//
// The synthesiser renders the arrangement three times in a row. The second pass already carries
// the reverb and the ringing notes that spill over from the first, as the loop will when it wraps
// around. The synthesiser's reverb drifts slowly with time, so the very end of the second pass
// does not quite meet its own start: the start is cross-faded in from the third pass, which is
// what really follows that end, and the loop runs on without a seam.

#include <cstdint>
#include <string>
#include <vector>

namespace jf::music {

/// Decoded PCM audio, interleaved, samples in -1..1.
struct Audio {
    int sampleRate = 44100;
    int channels = 2;
    std::vector<float> samples;

    /// Frames (one sample per channel) held.
    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

/// Reads a WAV file's bytes (PCM 16/24/32-bit or 32-bit float); `file` names it in errors.
Audio ReadWav(const std::vector<std::uint8_t>& bytes, const std::string& file);

/// The frames [start, start + frames) of `audio` as a loop: its first `fade` frames blend from
/// the frames that follow the loop's end into its own, and the loudest sample is scaled to `peak`.
/// Throws std::runtime_error when the audio is shorter than start + frames + fade, or silent.
Audio CutLoop(const Audio& audio, std::size_t start, std::size_t frames, std::size_t fade, double peak);

/// A 16-bit PCM WAV file of the audio.
std::vector<std::uint8_t> EncodeWav16(const Audio& audio);

}  // namespace jf::music
