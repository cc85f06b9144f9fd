// Runs one fuzzing entry point over every file of the given folders: how the dev build keeps
// the crash reproducers and the seed corpus passing without libFuzzer.
//
//   fuzz_corpus_check level fuzz/corpus/level fuzz/reproducers/level

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.hpp"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Needs a target and at least one folder. Exit code 2 means a bad call, 1 that no input was
    // found.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER...\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    const auto* target = std::find_if(std::begin(jf::fuzz::kTargets), std::end(jf::fuzz::kTargets),
                                      [&name](const jf::fuzz::Target& t) { return t.name == name; });
    if (target == std::end(jf::fuzz::kTargets)) {
        std::fprintf(stderr, "%s: no fuzz target \"%s\"\n", argv[0], name.c_str());
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        // The overload with an error code returns false for a missing path instead of throwing.
        if (!fs::is_directory(argv[i], ec)) {
            std::fprintf(stderr, "%s: no folder %s\n", argv[0], argv[i]);
            return 2;
        }
        for (const auto& e : fs::recursive_directory_iterator(argv[i]))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    // Directory iteration has no fixed order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s\n", file.generic_string().c_str());
        // Flushed before the run because a failing target ends the process: the last name printed
        // is then the input at fault.
        std::fflush(stdout);
        // The return value is not needed, since getting past this call is what counts as passing.
        target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs of %s passed\n", files.size(), name.c_str());
    // An empty set fails, so a wrong folder can't pass for a good run.
    return files.empty() ? 1 : 0;
}
