// sfx_synth: renders one sound effect parameter file into a 16-bit 44.1 kHz mono WAV file.
//
//   sfx_synth --in content/audio/sfx/jump.sfx.json --out build/content/audio/sfx/jump.wav
//
// The parameter format is described in sfx_synthesis.hpp.

#include "sfx_synthesis.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Takes flag and value pairs, parses and renders the effect, then writes the WAV under a temporary
// name before renaming it. Each failure leaves as an exception for main to report.
void Run(int argc, char** argv) {
    fs::path in;
    fs::path out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--in") {
            in = argv[i + 1];
        } else if (flag == "--out") {
            out = argv[i + 1];
        } else {
            throw std::runtime_error("unknown option " + flag);
        }
    }
    // With the program name counted, complete pairs make argc odd. An argc of 4 means a flag
    // without its value, which the loop above passes over and this test catches.
    if (in.empty() || out.empty() || argc % 2 == 0) {
        throw std::runtime_error("usage: sfx_synth --in <clip.sfx.json> --out <clip.wav>");
    }
    std::ifstream file(in);
    if (!file) {
        throw std::runtime_error(in.string() + ": cannot open");
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(file);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(in.string() + ": not valid JSON: " + e.what());
    }
    std::vector<float> samples;
    try {
        samples = jf::sfx::Render(jf::sfx::ParseEffect(json, in.string()));
    } catch (const jf::sfx::EffectError& e) {
        const std::string message = e.what();
        // ParseEffect starts its messages with the file name, but Render knows no file, so its
        // messages get the name here. rfind with position 0 is a starts-with test.
        throw std::runtime_error(message.rfind(in.string(), 0) == 0 ? message : in.string() + ": " + message);
    }
    const std::vector<std::uint8_t> wav = jf::sfx::EncodeWav(samples);
    if (!out.parent_path().empty()) {
        fs::create_directories(out.parent_path());
    }
    // A write error thrown below leaves an earlier output file as it was, since only the rename
    // replaces it. The inner block closes the stream first.
    const fs::path temporary = out.string() + ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary);
        stream.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        if (!stream) {
            throw std::runtime_error(temporary.string() + ": cannot write");
        }
    }
    fs::rename(temporary, out);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "sfx_synth: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
