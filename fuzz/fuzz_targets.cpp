/*
 * Hands raw bytes to one reader at a time and exercises what it accepts. Level, tileset and
 * template inputs share one lazily built World and end in `PlayBriefly`, which builds the result
 * in a fresh scene and steps it; the other four targets need no World and check or pose the parsed
 * value themselves. A rejected input is a normal return, mentioned on stderr only in verbose mode.
 * A broken promise, such as a round trip that changes the data, goes to `Broken`, which aborts so
 * that it counts as a crash.
 */
#include "fuzz/fuzz_targets.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/game_content.hpp"
#include "core/user_config.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/anim/skeleton_data.hpp"
#include "platform/content/json_file.hpp"
#include "platform/content/template.hpp"
#include "platform/content/template_library.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/layers.hpp"

namespace jf::fuzz {
namespace {

namespace fs = std::filesystem;

void Quiet(std::string_view, std::string_view, void*) {}

// With JF_FUZZ_VERBOSE set, what each input came to (its errors, or that it was built) goes
// to stderr: how to see the message a reproducer gets.
bool Verbose() {
    // Read once, at the first call. Only the variable's presence counts, so setting it to 0 also
    // turns the output on.
    static const bool verbose = std::getenv("JF_FUZZ_VERBOSE") != nullptr;
    return verbose;
}

void Tell(const std::string& what) {
    if (Verbose()) std::fprintf(stderr, "  %s\n", what.c_str());
}

void TellErrors(const std::vector<ContentError>& errors) {
    for (const ContentError& e : errors) Tell(e.What());
}

// The shipped content with the game's registry, read once per process. Rejected inputs log
// errors by the thousand: unless asked for, the log is dropped.
struct World {
    World() {
        // The sink is replaced before the content is built, so messages from loading it are
        // dropped as well.
        if (!Verbose()) Log::SetSink(&Quiet);
        Log::SetDiagnosticsEnabled(false);
        content = std::make_unique<GameContent>();
        // The process id keeps fuzzers running side by side from overwriting each other's scratch
        // files.
        scratch = fs::temp_directory_path() / ("jestfall_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(scratch);
    }
    ~World() {
        // With an error code a failed removal is ignored; an exception leaving a destructor would
        // end the program.
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    std::unique_ptr<GameContent> content;
    fs::path scratch;   // files that a reader finds by name (a tileset beside its map)
};

World& TheWorld() {
    // Built at the first call and destroyed at normal exit, so the content is loaded once and not
    // for each input.
    static World world;
    return world;
}

// A view, not a copy: it is valid only as long as the input buffer and has no terminating zero.
std::string_view Text(const std::uint8_t* data, std::size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Something a reader let through that it must not: reported like a crash.
[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    // Aborting, unlike throwing, can't be caught by the handlers in the callers, and libFuzzer
    // records it as a crash.
    std::abort();
}

// Builds what was read into a fresh scene, as the game would, and steps it for a few frames.
void PlayBriefly(const Template& parsed, bool everyRoot) {
    World& world = TheWorld();
    // A new scene per input keeps objects of one input from affecting the next; only the World
    // carries over.
    Scene scene(1);
    world.content->Provide(scene);
    // `BuildAll` serves scene files with several roots, `Instantiate` a template or level with
    // one.
    if (everyRoot) parsed.BuildAll(scene);
    else scene.Instantiate(parsed);
    // Five steps of 0.02 s, a tenth of a second of game time.
    for (int frame = 0; frame < 5; ++frame) scene.Frame(0.02f);
    Tell("built " + std::to_string(parsed.objectCount()) + " objects and stepped 5 frames");
}

void PlayLevel(std::string_view tmj) {
    World& world = TheWorld();
    std::vector<ContentError> errors;
    // Nothing is written at this path: the map text is passed directly, and the path says where
    // such a level would lie.
    const fs::path path = fs::path(world.content->contentDir()) / "levels" / "level_fuzz.tmj";
    // A null result means the map was rejected. The errors are told either way, as they are
    // collected outside the result.
    if (auto level = world.content->library()->AddLevel("level_fuzz", tmj, path, errors)) PlayBriefly(*level, false);
    TellErrors(errors);
}

}  // namespace

int FuzzLevel(const std::uint8_t* data, std::size_t size) {
    PlayLevel(Text(data, size));
    return 0;
}

int FuzzTileset(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    const fs::path tileset = world.scratch / "fuzz.tsj";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the map that names the file is read. Truncating removes the tail of a longer earlier input.
    std::ofstream(tileset, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Plain and mirrored cells of the first two tiles, and a tile object.
    const Json map = {
        {"width", 4}, {"height", 2}, {"tilewidth", 64}, {"tileheight", 64}, {"orientation", "orthogonal"},
        {"tilesets", Json::array({{{"firstgid", 1}, {"source", tileset.string()}}})},
        {"layers", Json::array({
            {{"type", "tilelayer"}, {"name", "Ground"}, {"width", 4}, {"height", 2},
             {"data", {1, 2, 2, 0, 0x80000001u, 2, 0, 0x40000002u}}},
            {{"type", "objectgroup"}, {"name", "Objects"},
             {"objects", Json::array({{{"id", 1}, {"gid", 2}, {"x", 64}, {"y", 128}, {"width", 64}, {"height", 64}}})}},
        })},
    };
    // The map is fixed and only the tileset varies. With `firstgid` 1, gids 1 and 2 are the
    // tileset's tiles 0 and 1, and 0 is an empty cell; the high bits in the two large values are
    // flip flags, so 0x80000001 is gid 1 mirrored.
    PlayLevel(map.dump());
    return 0;
}

int FuzzTemplate(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    const std::string_view text = Text(data, size);
    std::vector<ContentError> errors;
    if (auto t = world.content->library()->AddTemplate("fuzz_template", text, "prefabs/fuzz_template.json", errors))
        PlayBriefly(*t, false);
    TellErrors(errors);
    // Otherwise the errors of the first reading would be told again with those of the second.
    errors.clear();
    // The same text as a scene file, which may have any number of roots.
    std::string problem;
    if (auto doc = ParseBoundedJson(text, problem)) {
        ParseOptions options;
        options.file = "scenes/fuzz.json";
        options.name = "fuzz";
        options.registry = &world.content->registry();
        options.templates = world.content->library().get();
        // Goes with `everyRoot` being true below: several roots are accepted here, so they must be
        // built with `BuildAll`.
        options.singleRoot = false;
        if (auto scene = Template::Parse(*doc, options, errors)) PlayBriefly(*scene, true);
        TellErrors(errors);
    }
    return 0;
}

int FuzzSkeleton(const std::uint8_t* data, std::size_t size) {
    SkeletonDataRef skeletonData;
    try {
        skeletonData = SkeletonData::Parse(Text(data, size), "skeletons/fuzz.json");
    } catch (const SkeletonDataError& e) {
        Tell(e.what());
        return 0;
    }
    Tell("read " + std::to_string(skeletonData->bones().size()) + " bones and " +
         std::to_string(skeletonData->animations().size()) + " animations");
    Skeleton skeleton(skeletonData);
    std::vector<SkeletonQuad> quads;
    for (const SkinData& skin : skeletonData->skins()) {
        skeleton.SetSkin(skin.name);
        for (const auto& [name, animation] : skeletonData->animations()) {
            // Samples the start, a point inside, the end and a time past the end: a 2 s animation
            // is posed at 0, 0.74, 2 and 5. The added 1 keeps the last time past the end even when
            // the duration is zero.
            for (float at : {0.0f, animation.duration * 0.37f, animation.duration, animation.duration * 2.0f + 1.0f}) {
                animation.Apply(skeleton, at, 1.0f);
                animation.Apply(skeleton, at, 0.5f);
                skeleton.UpdateWorldTransform();
                // Emptied for each pose so the list doesn't grow, while its memory is reused.
                quads.clear();
                skeleton.CollectQuads(Affine2D{}, quads);
            }
            // Poses build on each other within one animation, but the next animation starts from
            // the setup pose.
            skeleton.SetToSetupPose();
        }
    }
    return 0;
}

int FuzzPhysicsLayers(const std::uint8_t* data, std::size_t size) {
    LayersLoadResult result = Layers::Parse(Text(data, size), "config/physics_layers.json");
    Tell(result.ok() ? std::string("read") : result.error);
    if (!result.ok()) return 0;
    for (int a = 0; a < Layers::kCount; ++a) {
        // Checks the diagonal: both ways of asking whether a layer collides with itself must
        // agree.
        if (result.layers.CollisionMask(a).Contains(a) != result.layers.Collides(a, a)) Broken("the collision mask disagrees with the matrix");
        const std::string& name = result.layers.LayerToName(a);
        // Unnamed layers are skipped. A duplicate name is caught too: if layers 3 and 5 shared
        // one, the lookup could return only one index and the other would fail.
        if (!name.empty() && result.layers.NameToLayer(name) != a) Broken("layer \"" + name + "\" is not found by its name");
    }
    return 0;
}

int FuzzReplay(const std::uint8_t* data, std::size_t size) {
    ReplayScript script;
    try {
        script = ReplayScript::Parse(Text(data, size), "fuzz.replay");
    } catch (const ReplayError& e) {
        Tell(e.what());
        return 0;
    }
    Tell("read " + std::to_string(script.steps.size()) + " steps");
    // What the writer writes, the reader reads back, and writing that again changes nothing.
    const std::string written = script.ToText();
    try {
        const std::string again = ReplayScript::Parse(written, "written.replay").ToText();
        if (again != written) Broken("a written replay reads back differently:\n" + written + "---\n" + again);
    } catch (const ReplayError& e) {
        // Text from our own writer must be readable, so here a `ReplayError` is a failure and not
        // a rejection.
        Broken(std::string("a written replay does not read back: ") + e.what() + "\n" + written);
    }
    return 0;
}

int FuzzStoredArray(const std::uint8_t* data, std::size_t size) {
    std::string problem;
    const auto values = IntArrayFormat::Decode(Text(data, size), "LevelWin", &problem);
    Tell(values ? "read " + std::to_string(values->size()) + " values" : problem);
    if (!values) return 0;
    // The values are compared, not the texts, so an input spelled differently from the encoder's
    // output is no failure.
    const auto again = IntArrayFormat::Decode(IntArrayFormat::Encode(*values), "LevelWin", &problem);
    if (!again || *again != *values) Broken("a stored array does not decode to what was encoded");
    return 0;
}

}  // namespace jf::fuzz
