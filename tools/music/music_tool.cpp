// music_tool: the build steps of the game's music (formats in music_score.hpp, loop_audio.hpp).
//
//   music_tool midi --in tune.score.json --out tune.mid [--passes 3]
//       writes the score as a standard MIDI file playing the arrangement `passes` times
//   music_tool loop --in tune.score.json --wav rendered.wav --out loop.wav
//       cuts the second pass out of a rendering of the three-pass MIDI file: one seamless loop

#include "loop_audio.hpp"
#include "music_score.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr double kLoopPeak = 0.89;   // -1 dBFS: headroom for the OGG encoder's overshoot
constexpr double kSeamFade = 0.25;   // seconds over which the loop's start blends in

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(path.string() + ": cannot open");
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    if (!path.parent_path().empty()) {
        fs::create_directories(path.parent_path());
    }
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error(temporary.string() + ": cannot write");
        }
    }
    fs::rename(temporary, path);
}

jf::music::Score LoadScore(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path.string() + ": not valid JSON: " + e.what());
    }
    return jf::music::ParseScore(json, path.string());
}

void Run(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        throw std::runtime_error("usage: music_tool midi --in <score> --out <mid> [--passes N] | "
                                 "music_tool loop --in <score> --wav <rendered.wav> --out <loop.wav>");
    }
    const std::string command = argv[1];
    std::map<std::string, std::string> options;
    for (int i = 2; i + 1 < argc; i += 2) {
        options[argv[i]] = argv[i + 1];
    }
    auto option = [&](const std::string& name) {
        const auto found = options.find(name);
        if (found == options.end()) {
            throw std::runtime_error(command + " needs " + name);
        }
        return found->second;
    };

    if (command == "midi") {
        const jf::music::Score score = LoadScore(option("--in"));
        const int passes = options.contains("--passes") ? std::stoi(options.at("--passes")) : 3;
        WriteBytes(option("--out"), jf::music::WriteMidi(score, passes));
    } else if (command == "loop") {
        const jf::music::Score score = LoadScore(option("--in"));
        const fs::path wav = option("--wav");
        const jf::music::Audio rendered = jf::music::ReadWav(ReadBytes(wav), wav.string());
        const auto frames = static_cast<std::size_t>(std::llround(score.LoopSeconds() * rendered.sampleRate));
        try {
            WriteBytes(option("--out"), jf::music::EncodeWav16(jf::music::CutLoop(rendered, frames, frames, static_cast<std::size_t>(kSeamFade * rendered.sampleRate), kLoopPeak)));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(wav.string() + ": " + e.what());
        }
    } else {
        throw std::runtime_error("unknown command " + command + " (midi or loop)");
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "music_tool: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
