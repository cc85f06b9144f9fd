#pragma once
// Small audio files written on the fly for the audio tests.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/test_files.hpp"

namespace jf::testing {

inline void PutU16(std::string& s, std::uint16_t v) { s += char(v & 0xff); s += char(v >> 8); }
inline void PutU32(std::string& s, std::uint32_t v) { PutU16(s, v & 0xffff); PutU16(s, v >> 16); }
inline void PutU64(std::string& s, std::uint64_t v) { PutU32(s, std::uint32_t(v)); PutU32(s, std::uint32_t(v >> 32)); }

/// Writes a mono 16-bit PCM WAV of a 440 Hz tone lasting `seconds`.
inline void WriteTone(const std::filesystem::path& file, float seconds, int rate = 22050) {
    const auto frames = static_cast<std::uint32_t>(std::lround(seconds * rate));
    std::string s = "RIFF";
    PutU32(s, 36 + frames * 2);
    s += "WAVEfmt ";
    PutU32(s, 16);
    PutU16(s, 1);
    PutU16(s, 1);
    PutU32(s, static_cast<std::uint32_t>(rate));
    PutU32(s, static_cast<std::uint32_t>(rate) * 2);
    PutU16(s, 2);
    PutU16(s, 16);
    s += "data";
    PutU32(s, frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        PutU16(s, static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate))));
    WriteFile(file, s);
}

/// One Ogg page carrying one packet.
inline std::string OggPage(std::uint8_t type, std::uint64_t granule, std::uint32_t sequence, const std::string& packet) {
    std::string s = "OggS";
    s += char(0);
    s += char(type);
    PutU64(s, granule);
    PutU32(s, 1234);
    PutU32(s, sequence);
    PutU32(s, 0);
    s += char(1);
    s += char(packet.size());
    return s + packet;
}

/// Writes the frame of an Ogg Vorbis file: the identification header (at `rate`) and a last
/// page whose granule position ends the stream after `seconds`. Enough to measure, not to play.
inline void WriteOggFrame(const std::filesystem::path& file, float seconds, std::uint32_t rate = 44100) {
    std::string ident = "\x01vorbis";
    PutU32(ident, 0);
    ident += char(2);
    PutU32(ident, rate);
    PutU32(ident, 0);
    PutU32(ident, 128000);
    PutU32(ident, 0);
    ident += char(0xb8);
    ident += char(1);
    std::string body(200, 'x');
    WriteFile(file, OggPage(2, 0, 0, ident) + OggPage(0, 0, 1, body) +
                        OggPage(4, static_cast<std::uint64_t>(std::llround(seconds * rate)), 2, body));
}

}  // namespace jf::testing
