#pragma once
// The fuzzing entry points: each feeds one input, as the bytes of a file, to one of the game's
// readers, the way the game reads that kind of file, and then uses what was read (builds and
// steps a level, poses a skeleton, writes a replay back). A reader may reject the input; it
// must never crash, hang, exhaust memory or let an exception escape. libFuzzer calls them
// through the programs of the `fuzz` preset; the dev build runs them over the kept inputs.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jf::fuzz {

/// A level map (`levels/level_NN.tmj`) with the shipped templates and tilesets: read, built
/// into a scene and stepped for a few frames.
int FuzzLevel(const std::uint8_t* data, std::size_t size);
/// A tileset file (`tilesets/*.tsj`) used by a small map that places its tiles: read, built, stepped.
int FuzzTileset(const std::uint8_t* data, std::size_t size);
/// A template (`prefabs/*.json`), also read as a scene file (several roots): read, built, stepped.
int FuzzTemplate(const std::uint8_t* data, std::size_t size);
/// A skeleton file (`skeletons/*.json`): read, then posed by every animation.
int FuzzSkeleton(const std::uint8_t* data, std::size_t size);
/// The physics layer table (`config/physics_layers.json`).
int FuzzPhysicsLayers(const std::uint8_t* data, std::size_t size);
/// A replay: read, written and read again, which must give the same text.
int FuzzReplay(const std::uint8_t* data, std::size_t size);
/// A stored array of the progress store: decoded, encoded and decoded again to the same values.
int FuzzStoredArray(const std::uint8_t* data, std::size_t size);

/// One entry point by name, as the fuzz programs and the corpus check name them.
struct Target {
    std::string_view name;                                 ///< "level", "tileset", ...
    int (*run)(const std::uint8_t* data, std::size_t size); ///< the entry point
};

/// Every entry point.
inline constexpr Target kTargets[] = {
    {"level", FuzzLevel},   {"tileset", FuzzTileset}, {"template", FuzzTemplate},         {"skeleton", FuzzSkeleton},
    {"physics_layers", FuzzPhysicsLayers}, {"replay", FuzzReplay}, {"stored_array", FuzzStoredArray},
};

}  // namespace jf::fuzz
