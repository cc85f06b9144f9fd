// One settings write: on the SQLite store (committed and synced to disk before it returns) and
// on the in-memory store, for comparison; and the seven first-run keys written as one change.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/prefs/sqlite_prefs.hpp"

namespace {

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "jestfall-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's, so it needs a buffer it may change. On
        // failure `path` stays empty, which the destructor checks.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    // A copy would remove the same folder a second time, or while the other still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::filesystem::path path;
};

void SqliteSetInt(benchmark::State& state) {
    // Declared before `prefs`, so destroyed after it: the store goes first, then the folder with
    // its file.
    ScratchDir dir;
    auto prefs = jf::SqlitePrefs::Open((dir.path / "settings.db").string());
    // A store that is not persistent would give times without the disk, so the benchmark is
    // skipped instead.
    if (!prefs->IsPersistent()) {
        state.SkipWithError("the settings database could not be opened");
        return;
    }
    int value = 0;
    for (auto _ : state) {
        // The value grows with every write, so none repeats the number already stored.
        if (!prefs->SetInt("AmountDie", ++value)) {
            state.SkipWithError("a write was refused");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SqliteSetInt)->Unit(benchmark::kMicrosecond);

void SqliteWriteAllFirstRun(benchmark::State& state) {
    ScratchDir dir;
    auto prefs = jf::SqlitePrefs::Open((dir.path / "settings.db").string());
    if (!prefs->IsPersistent()) {
        state.SkipWithError("the settings database could not be opened");
        return;
    }
    const std::vector<jf::PrefEntry> firstRun = {
        {"IsFirstPlay", 1}, {"LevelPlay", 1}, {"Music", 1}, {"SoundFx", 1},
        {"SkinUnlock", std::string("AQAAAAA=")}, {"LevelUnlock", std::string("AQEAAAA=")},
        {"LevelWin", std::string("AQ==")},
    };
    // The first pass fills an empty store; later ones write the same seven values over the
    // existing keys.
    for (auto _ : state) {
        if (!prefs->WriteAll(firstRun)) {
            state.SkipWithError("a write was refused");
            break;
        }
    }
    // One item is a whole change of seven keys, not one key.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SqliteWriteAllFirstRun)->Unit(benchmark::kMicrosecond);

void MemorySetInt(benchmark::State& state) {
    jf::MemoryPrefs prefs;
    int value = 0;
    for (auto _ : state) {
        // Keeps the result in use, so that the call is not optimized away.
        benchmark::DoNotOptimize(prefs.SetInt("AmountDie", ++value));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MemorySetInt);

}  // namespace
