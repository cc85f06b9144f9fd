/*
 * Turns WAV bytes into float samples, cuts a cross-faded and level-adjusted loop out of them, and
 * encodes samples back into 16-bit WAV bytes. The steps are joined only by the Audio value:
 * ReadWav builds one, CutLoop reads one and returns a new one with the same rate and channel
 * count, and EncodeWav16 turns one into bytes. Samples are interleaved, so channel c of frame f
 * sits at f * channels + c. Unusable input ends in a std::runtime_error.
 */
#include "loop_audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace jf::music {
namespace {

// WAV numbers are little-endian; joining them byte by byte makes the result independent of the
// host's byte order and of alignment. The caller must know that at + 3 lies inside the buffer.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

Audio ReadWav(const std::vector<std::uint8_t>& bytes, const std::string& file) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        throw std::runtime_error(file + ": not a WAV file");
    }
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = U32(bytes, at + 4);
        const std::size_t body = at + 8;
        // The data chunk alone may declare more bytes than the file holds: it is cut to what is
        // there further down. An overrun in another chunk is an error, which also keeps the format
        // reads below inside the buffer.
        if (body + size > bytes.size()) {
            if (std::memcmp(&bytes[at], "data", 4) != 0) {
                throw std::runtime_error(file + ": a WAV chunk runs past the end of the file");
            }
        }
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            format = U16(bytes, body);
            channels = U16(bytes, body + 2);
            rate = static_cast<int>(U32(bytes, body + 4));
            bits = U16(bytes, body + 14);
            // Tag 0xFFFE marks the extensible layout, where the real tag opens the sub-format
            // field 24 bytes into the chunk, hence the minimum of 26.
            if (format == 0xFFFE && size >= 26) {
                format = U16(bytes, body + 24);  // the sub-format's leading tag
            }
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            data = &bytes[body];
            dataSize = std::min<std::size_t>(size, bytes.size() - body);
        }
        // Chunks are padded to an even length: a body of 5 bytes is followed by one pad byte, so
        // the next header starts 6 bytes after the body's start.
        at = body + size + (size & 1u);
    }
    const bool pcm = format == 1 && (bits == 16 || bits == 24 || bits == 32);
    const bool floating = format == 3 && bits == 32;
    if (data == nullptr || channels < 1 || rate < 1 || (!pcm && !floating)) {
        throw std::runtime_error(file + ": not a PCM or float WAV file this tool reads");
    }
    Audio audio;
    audio.sampleRate = rate;
    audio.channels = channels;
    const std::size_t width = static_cast<std::size_t>(bits) / 8;
    // Rounds down to whole frames. 1003 bytes of 16-bit stereo give 501 samples, then 250 frames,
    // so 500 samples are kept.
    const std::size_t count = dataSize / width / channels * channels;
    audio.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + i * width;
        if (floating) {
            float value = 0;
            std::memcpy(&value, p, 4);
            audio.samples[i] = value;
        } else if (bits == 16) {
            audio.samples[i] = static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8)) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of a 32-bit word and are shifted back down so that
            // the sign spreads: FF FF FF becomes -1, not 16777215.
            const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                             static_cast<std::uint32_t>(p[1]) << 16 |
                                                             static_cast<std::uint32_t>(p[2]) << 24) >> 8;
            audio.samples[i] = static_cast<float>(v) / 8388608.0f;
        } else {
            std::int32_t v = 0;
            std::memcpy(&v, p, 4);
            audio.samples[i] = static_cast<float>(static_cast<double>(v) / 2147483648.0);
        }
    }
    return audio;
}

Audio CutLoop(const Audio& audio, std::size_t start, std::size_t frames, std::size_t fade, double peak) {
    // The fade reads frames beyond the loop's end, so they must exist too: start 1000, frames 1000
    // and fade 100 need 2100 frames. A fade longer than the loop would write past the loop's
    // samples.
    if (start + frames + fade > audio.Frames() || frames == 0 || fade > frames) {
        throw std::runtime_error("the rendering holds " + std::to_string(audio.Frames()) + " frames, the loop needs frames " +
                                 std::to_string(start) + " to " + std::to_string(start + frames + fade));
    }
    Audio loop;
    loop.sampleRate = audio.sampleRate;
    loop.channels = audio.channels;
    const auto channels = static_cast<std::size_t>(audio.channels);
    loop.samples.assign(audio.samples.begin() + static_cast<std::ptrdiff_t>(start * channels),
                        audio.samples.begin() + static_cast<std::ptrdiff_t>((start + frames) * channels));
    for (std::size_t i = 0; i < fade; ++i) {
        // The first frame is wholly the one that follows the loop's end, so the wrap continues as
        // the source does. With a fade of 4 the loop's own share runs 0, 0.25, 0.5, 0.75, and
        // frame 4 is untouched.
        const float own = static_cast<float>(i) / static_cast<float>(fade);
        for (std::size_t c = 0; c < channels; ++c) {
            const float following = audio.samples[(start + frames + i) * channels + c];
            float& sample = loop.samples[i * channels + c];
            sample = sample * own + following * (1.0f - own);
        }
    }
    // Measured after the cross-fade, because blending can change which sample is the loudest.
    float loudest = 0;
    for (const float s : loop.samples) {
        loudest = std::max(loudest, std::abs(s));
    }
    // Near silence the gain below would divide by zero or blow noise up to full level.
    if (loudest < 1e-5f) {
        throw std::runtime_error("the rendering is silent where the loop should be");
    }
    const float gain = static_cast<float>(peak) / loudest;
    for (float& s : loop.samples) {
        s *= gain;
    }
    return loop;
}

std::vector<std::uint8_t> EncodeWav16(const Audio& audio) {
    std::vector<std::uint8_t> out;
    auto text = [&](const char* four) { out.insert(out.end(), four, four + 4); };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto channels = static_cast<std::uint32_t>(audio.channels);
    const auto rate = static_cast<std::uint32_t>(audio.sampleRate);
    const auto dataSize = static_cast<std::uint32_t>(audio.samples.size() * 2);
    text("RIFF");
    // Counts what follows this field: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the data header,
    // then the samples.
    u32(36 + dataSize);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    text("data");
    u32(dataSize);
    for (const float s : audio.samples) {
        // Clamping first makes samples beyond full scale saturate instead of wrapping round in 16
        // bits. 1.0 becomes 32767 and -1.0 becomes -32767.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        u16(static_cast<std::uint16_t>(v));
    }
    return out;
}

}  // namespace jf::music
