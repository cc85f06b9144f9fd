/*
 * Turns a Tiled map, given as parsed JSON, into the JSON of one scene tree: a root object, a
 * tilemap child built from the tile layers, and one child per object layer or layer group that is
 * kept. The size checks come first, because later steps divide by the tile size and allocate by
 * the map size. Tilesets are read next, since both tile cells and tile objects look their tiles up
 * there. Problems are appended to a shared error list while the work goes on, so one run can
 * report many of them. If the list has grown by the end, no result is returned.
 */
#include "platform/content/tiled_map.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include "platform/content/json_file.hpp"
#include "platform/content/tilemap.hpp"

namespace jf {

namespace {

// Tiled keeps the mirroring of a tile in the top bits of its number, the rest being the gid. For
// example 0x80000005 is tile 5 mirrored left to right.
constexpr std::uint32_t kTiledFlipH = 0x80000000u;
constexpr std::uint32_t kTiledFlipV = 0x40000000u;
constexpr std::uint32_t kTiledFlipD = 0x20000000u;
// Drops the top four bits, so a masked number can be looked up in the tilesets. The flip bits have
// to be read from the unmasked number.
constexpr std::uint32_t kTiledGidMask = 0x0FFFFFFFu;

// Limits no real level comes near, checked before anything is allocated for them.
constexpr long long kMaxMapSide = 100000;          // tiles along one side of a map
// Needed besides the limit per side: two sides of 100000 are each allowed, but together they would
// make 10000000000 tiles.
constexpr long long kMaxMapTiles = 1000000;        // width times height
constexpr long long kMaxTileLayerCells = 4000000;  // cells of all tile layers together
constexpr long long kMaxTilePixels = 65536;        // the size of one tile
// Bounds the tile ids too: the largest accepted id is 65535, so `local + 1` in `ReadTiles` stays
// within this limit.
constexpr long long kMaxTilesetTiles = 65536;      // tiles of one tileset
constexpr double kMaxPixelCoordinate = 1e9;        // object positions and sizes

// What a tile gives to whatever uses it. The tilemap takes `sprite` and `solid`; a tile object
// without a class of its own takes `className`. A tile is solid unless its "solid" property says
// otherwise.
struct TileInfo {
    std::string sprite;
    std::string className;
    bool solid = true;
};

// One tileset of the map, holding copies of what was read, so the JSON of an external tileset file
// can be dropped afterwards. A gid belongs to the tileset with the highest `firstGid` not above
// it, and `gid - firstGid` is the local id used as key in `tiles`.
struct Tileset {
    std::uint32_t firstGid = 0;
    // Number of tiles as the file states it, raised when a described tile has a higher id.
    // `FindTile` uses it to bound the tiles of an image tileset that have no entry of their own.
    std::uint32_t count = 0;
    bool collection = true;   // pictures per tile; otherwise one image cut into tiles
    std::string name;
    std::string file;   // for messages
    std::map<std::uint32_t, TileInfo> tiles;   // by local id, the tiles the tileset describes
};

// Tiled writes colours as "#AARRGGBB" (or "#RRGGBB"); files use [r, g, b, a].
std::optional<Json> TiledColor(const std::string& s) {
    // An empty text gives no colour at all: `ConvertValue` then leaves the property out without an
    // error, while `MemberValue` writes null.
    if (s.empty()) return std::nullopt;
    // Reads two hex digits at `i` as 0 to 1, or gives -1 when one is no hex digit. The length
    // checks below keep `i + 1` inside the text.
    auto hex = [&s](std::size_t i) {
        int v = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const char c = s[k];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return -1.0;
            v = v * 16 + d;
        }
        return v / 255.0;
    };
    std::vector<double> c;
    // The alpha comes first in the long form and has to move to the end. "#80FF0000" gives red 1,
    // green 0, blue 0 and alpha 128 / 255, about 0.5. The short form is opaque.
    if (s.size() == 9 && s[0] == '#') c = {hex(3), hex(5), hex(7), hex(1)};
    else if (s.size() == 7 && s[0] == '#') c = {hex(1), hex(3), hex(5), 1.0};
    // A text that is no colour is passed on unchanged instead of being reported here.
    if (c.empty() || std::any_of(c.begin(), c.end(), [](double v) { return v < 0.0; })) return Json(s);
    return Json::array({c[0], c[1], c[2], c[3]});
}

// Where a value of a Tiled file sits, for messages: the file, the object path in the level
// ("level_01/Objects/Box1", "tile 3" in a tileset) and the key path to its owner.
struct Where {
    std::string file;
    std::string object;
    std::string field;   // "tilesets[0]", "layers[2]"; empty for the top of the file

    // Gives a new place one key deeper and leaves this one alone: "layers[2]" with key "objects"
    // becomes "layers[2].objects", and `Item(3)` on that gives "layers[2].objects[3]".
    Where At(const std::string& key) const { return {file, object, field.empty() ? key : field + "." + key}; }
    Where Item(std::size_t i) const { return {file, object, field + "[" + std::to_string(i) + "]"}; }
};

// Converts a single map. The tilesets, the tile cache and the object count build up during `Run`
// and are not reset, so each map needs a converter of its own.
class MapConverter {
public:
    MapConverter(const TiledMapOptions& options_, std::vector<ContentError>& errors_)
        : options(options_), errors(errors_) {}

    std::optional<Json> Run(const Json& map) {
        // The caller's list may already hold problems of other files, so failure is judged by
        // growth from this count and not by whether the list is empty.
        const std::size_t before = errors.size();
        const Where top{options.file, "", ""};
        if (!map.is_object()) {
            Error(top, "expected a Tiled map (JSON object), got " + ShowValue(map));
            return std::nullopt;
        }
        std::string orientation = "orthogonal";
        // `String` also returns true when the key is absent; the default then stays in place, and
        // a map without the key counts as orthogonal.
        if (String(map, top, "orientation", orientation) && orientation != "orthogonal")
            Error(top.At("orientation"), "only orthogonal maps are supported");
        bool infinite = false;
        if (Bool(map, top, "infinite", infinite) && infinite)
            Error(top.At("infinite"), "infinite maps are not supported; give the map a fixed size");
        long long tw = 0, th = 0, w = 0, h = 0;
        Int(map, top, "tilewidth", 0, kMaxTilePixels, tw);
        Int(map, top, "tileheight", 0, kMaxTilePixels, th);
        Int(map, top, "width", 0, kMaxMapSide, w);
        Int(map, top, "height", 0, kMaxMapSide, h);
        // Stops before any sizes are used. A size that failed its check is still 0 here and would
        // only cause a second, misleading message below.
        if (errors.size() != before) return std::nullopt;
        // Catches sizes that are absent, which the reads above accept and leave at 0. From here on
        // both tile sizes are positive, which the divisions by `tileW` and `tileH` rely on.
        if (tw <= 0 || th <= 0 || w <= 0 || h <= 0) {
            Error(top, "the map needs a size and a tile size");
            return std::nullopt;
        }
        // Both sides are at most 100000 at this point, so the product fits easily in a `long
        // long`. The check also makes the narrowing to `int` below lossless.
        if (w * h > kMaxMapTiles) {
            Error(top.At("width"), "the map has " + std::to_string(w) + " x " + std::to_string(h) + " tiles, more than the " +
                                       std::to_string(kMaxMapTiles) + " a level may have");
            return std::nullopt;
        }
        tileW = static_cast<int>(tw);
        tileH = static_cast<int>(th);
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        // Has to come before the layers: `FindTile` searches this list and remembers its finds, so
        // a tileset added later could be missed.
        if (const Json* list = Array(map, top, "tilesets")) ReadTilesets(*list, top.At("tilesets"));

        Json root = Json::object();
        root["name"] = options.name;
        root["template"] = kDefaultRootTemplate;
        Json overrides = Json::object();
        if (const Json* list = Array(map, top, "properties")) {
            const Where where{options.file, options.name, ""};
            const std::vector<const Json*> props = Properties(*list, where);
            // The property "rootTemplate" picks the template of the root object. When it occurs
            // more than once the last one counts. It is not an override, and `ConvertProperties`
            // skips it.
            for (const Json* p : props) {
                std::string name;
                String(*p, where, "name", name);
                if (name != "rootTemplate") continue;
                std::string templ = kDefaultRootTemplate;
                if (const Json* v = Value(*p, where, name)) {
                    if (v->is_string()) templ = v->get<std::string>();
                    else Error(where.At("rootTemplate"), "expected a template name, got " + ShowValue(*v));
                }
                root["template"] = templ;
            }
            overrides = ConvertProperties(props, options.name);
        }
        if (!overrides.empty()) root["overrides"] = overrides;

        Json children = Json::array();
        std::vector<TileLayer> tileLayers;
        const Json* layers = Array(map, top, "layers");
        // Gathers the tile layers from every nesting level first, because they all end up in one
        // tilemap object, which becomes the first child of the root.
        if (layers) CollectTileLayers(*layers, top.At("layers"), tileLayers);
        if (!tileLayers.empty()) children.push_back(BuildTilemap(tileLayers));
        // Entries that are no objects are passed over in silence here, as `CollectTileLayers` has
        // already reported them.
        if (layers)
            for (std::size_t i = 0; i < layers->size(); ++i)
                if ((*layers)[i].is_object())
                    if (auto node = ConvertGroup((*layers)[i], top.At("layers").Item(i), options.name)) children.push_back(*node);
        root["children"] = children;
        // `objectCount` goes on counting past the limit although conversion stops there, so the
        // message can give the map's real total.
        if (objectCount > kMaxObjects)
            Error(top.At("layers"), "the map has " + std::to_string(objectCount) + " objects, more than the " +
                                        std::to_string(kMaxObjects) + " a level may have");
        // Any problem added since the start discards the whole result. That is why the steps above
        // may skip a faulty part and carry on: an incomplete tree is not returned.
        if (errors.size() != before) return std::nullopt;
        return Json{{"objects", Json::array({root})}};
    }

private:
    // A tile layer found in the map and its place for messages. `json` points into the map passed
    // to `Run`, which has to stay unchanged while the list is in use.
    struct TileLayer {
        const Json* json;
        Where where;
    };

    // Names, keys and values come from the file: however long they are, a message shows excerpts.
    void Error(const Where& where, const std::string& message, const std::string& component = {}) {
        // Adding an entry is also what makes the conversion fail, since `Run` compares the length
        // of this list. There is no way to record a mere warning through it.
        errors.push_back({where.file, ShowText(where.object, 200), component, ShowText(where.field, 80), ShowText(message, 400)});
    }

    // --- Typed reads -------------------------------------------------------------------------
    // Each reads `key` of `owner` when it is there (leaving `out` alone otherwise) and reports
    // a value of the wrong type or out of range; true when `out` holds a usable value.

    const Json* Member(const Json& owner, const char* key) const {
        // An owner that is no object is treated like one without the key, so callers see nullptr
        // in both cases.
        if (!owner.is_object()) return nullptr;
        auto it = owner.find(key);
        return it == owner.end() ? nullptr : &*it;
    }

    // An absent key counts as success and leaves `out` at the caller's default. On failure `out`
    // is untouched as well, and one error has been added.
    bool Int(const Json& owner, const Where& where, const char* key, long long lo, long long hi, long long& out) {
        const Json* v = Member(owner, key);
        if (!v) return true;
        // A number written with a fraction part of zero, such as 3.0, is accepted as whole; 3.5 is
        // not.
        const bool whole = v->is_number_integer() || (v->is_number_float() && std::floor(v->get<double>()) == v->get<double>());
        if (!whole) {
            Error(where.At(key), "expected a whole number, got " + ShowValue(*v));
            return false;
        }
        // Compared in the type the file gave: a huge number must not wrap into range.
        bool inRange = false;
        long long value = 0;
        if (v->is_number_unsigned()) {
            // Read as signed, 18446744073709551615 would turn into -1 and could pass a range that
            // allows negatives. The tests on `hi` and `lo` come first because casting a negative
            // bound to unsigned would make it huge.
            const std::uint64_t u = v->get<std::uint64_t>();
            inRange = hi >= 0 && u <= static_cast<std::uint64_t>(hi) && (lo <= 0 || u >= static_cast<std::uint64_t>(lo));
            value = inRange ? static_cast<long long>(u) : 0;
        } else if (v->is_number_integer()) {
            value = v->get<std::int64_t>();
            inRange = value >= lo && value <= hi;
        } else {
            // The range is tested on the double, and the cast happens only when it passes: casting
            // a double that does not fit into a `long long` is undefined.
            const double d = v->get<double>();
            inRange = d >= static_cast<double>(lo) && d <= static_cast<double>(hi);
            value = inRange ? static_cast<long long>(d) : 0;
        }
        if (!inRange) {
            Error(where.At(key), "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                                     ShowValue(*v));
            return false;
        }
        out = value;
        return true;
    }

    bool Number(const Json& owner, const Where& where, const char* key, double& out) {
        const Json* v = Member(owner, key);
        if (!v) return true;
        if (!v->is_number()) {
            Error(where.At(key), "expected a number, got " + ShowValue(*v));
            return false;
        }
        const double d = v->get<double>();
        // Written as a negated "within range" so that a NaN, for which every comparison is false,
        // is refused too.
        if (!(std::fabs(d) <= kMaxPixelCoordinate)) {
            Error(where.At(key), "expected a number from -1e9 to 1e9, got " + ShowValue(*v));
            return false;
        }
        out = d;
        return true;
    }

    bool String(const Json& owner, const Where& where, const char* key, std::string& out) {
        const Json* v = Member(owner, key);
        if (!v) return true;
        if (!v->is_string()) {
            Error(where.At(key), "expected a text, got " + ShowValue(*v));
            return false;
        }
        out = v->get<std::string>();
        return true;
    }

    bool Bool(const Json& owner, const Where& where, const char* key, bool& out) {
        const Json* v = Member(owner, key);
        if (!v) return true;
        if (!v->is_boolean()) {
            Error(where.At(key), "expected true or false, got " + ShowValue(*v));
            return false;
        }
        out = v->get<bool>();
        return true;
    }

    // The list at `key`, or nullptr when there is none or it is no list (reported).
    const Json* Array(const Json& owner, const Where& where, const char* key) {
        // An absent list is normal and gives nullptr without an error; only a value of another
        // type is reported. Callers can therefore treat nullptr as "nothing to do".
        const Json* v = Member(owner, key);
        if (!v) return nullptr;
        if (!v->is_array()) {
            Error(where.At(key), "expected a list, got " + ShowValue(*v));
            return nullptr;
        }
        return v;
    }

    // The entries of a list that are objects; the others are reported.
    std::vector<const Json*> Objects(const Json& list, const Where& where) {
        std::vector<const Json*> out;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].is_object()) out.push_back(&list[i]);
            else Error(where.Item(i), "expected an object, got " + ShowValue(list[i]));
        }
        return out;
    }

    // The custom properties of a list, each an object {"name": ..., "type": ..., "value": ...}.
    std::vector<const Json*> Properties(const Json& list, const Where& where) {
        // What comes back are pointers into `list`, valid as long as the JSON lives unchanged.
        // Each entry is sure to have a text under "name", so users of the result read it without
        // checking again.
        std::vector<const Json*> out;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& p = list[i];
            if (!p.is_object()) {
                Error({where.file, where.object, "properties[" + std::to_string(i) + "]"},
                      "expected a property {\"name\": ..., \"value\": ...}, got " + ShowValue(p));
                continue;
            }
            const Json* name = Member(p, "name");
            if (!name || !name->is_string()) {
                Error({where.file, where.object, "properties[" + std::to_string(i) + "].name"},
                      name ? "expected a text, got " + ShowValue(*name) : std::string("missing"));
                continue;
            }
            out.push_back(&p);
        }
        return out;
    }

    // The value of property `p` named `name`; nullptr (reported) when the property has none.
    const Json* Value(const Json& p, const Where& where, const std::string& name) {
        // A value of null still counts as a value; only a property without the key "value" is
        // reported.
        const Json* v = Member(p, "value");
        if (!v) Error({where.file, where.object, name}, "the property has no value");
        return v;
    }

    // --- Tilesets ----------------------------------------------------------------------------

    void ReadTilesets(const Json& list, const Where& where) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& entry = list[i];
            // A tileset that fails is skipped and the next one is still read, so the problems of
            // several tilesets show up in one run.
            const Where at = where.Item(i);
            if (!entry.is_object()) {
                Error(at, "expected a tileset {\"firstgid\": ..., \"source\": ...}, got " + ShowValue(entry));
                continue;
            }
            Tileset ts;
            long long firstGid = 0;
            if (!Int(entry, at, "firstgid", 0, kTiledGidMask, firstGid)) continue;
            ts.firstGid = static_cast<std::uint32_t>(firstGid);
            // `data` is the JSON that describes the tiles: the entry itself for an embedded
            // tileset, or the external file once it is read. `inside` follows along, so messages
            // name the file that holds the value.
            const Json* data = &entry;
            Where inside = at;
            // Owns the external file's JSON for this round of the loop. `data` points into it, so
            // it has to be declared outside the block that fills it.
            std::optional<Json> external;
            ts.file = options.file;
            if (Member(entry, "source")) {
                std::string source;
                if (!String(entry, at, "source", source)) continue;
                // The source is relative to the map's folder. The same step is done twice: on the
                // real path to open the file, and on the display name of the map to label it in
                // messages.
                const std::filesystem::path path = (options.path.parent_path() / source).lexically_normal();
                ts.file = (std::filesystem::path(options.file).parent_path() / source).lexically_normal().generic_string();
                if (path.extension() != ".tsj" && path.extension() != ".json") {
                    Error(at.At("source"), "tileset \"" + ShowText(source) + "\" must be saved as JSON (.tsj)");
                    continue;
                }
                external = ReadJsonFile(path, ts.file, errors);
                if (!external) continue;
                data = &*external;
                inside = {ts.file, "", ""};
                if (!data->is_object()) {
                    Error(inside, "expected a Tiled tileset (JSON object), got " + ShowValue(*data));
                    continue;
                }
            }
            ts.name = "tiles";
            String(*data, inside, "name", ts.name);
            long long count = 0;
            if (!Int(*data, inside, "tilecount", 0, kMaxTilesetTiles, count)) continue;
            ts.count = static_cast<std::uint32_t>(count);
            // An "image" at the top of the tileset means one picture cut into tiles; without it
            // each tile brings its own picture. `ReadTiles` and `FindTile` depend on this, so it
            // is set before the tiles are read.
            ts.collection = !data->contains("image");
            if (const Json* tiles = Array(*data, inside, "tiles")) ReadTiles(*tiles, inside.At("tiles"), ts);
            tilesets.push_back(std::move(ts));
        }
    }

    // Stores the described tiles under their local ids. When an id occurs twice the later entry
    // replaces the earlier one.
    void ReadTiles(const Json& list, const Where& where, Tileset& ts) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& t = list[i];
            if (!t.is_object()) {
                Error(where.Item(i), "expected a tile {\"id\": ...}, got " + ShowValue(t));
                continue;
            }
            long long id = 0;
            if (!Int(t, where.Item(i), "id", 0, kMaxTilesetTiles - 1, id)) continue;
            // From here on messages name the tile by its id instead of its position in the list,
            // since the id is what the user sees in Tiled.
            const Where tile{where.file, "tile " + std::to_string(id), ""};
            TileInfo info;
            std::string image;
            // The sprite name is the tileset name plus the picture's file name without folder and
            // extension: image "../img/crate.png" in tileset "props" gives "props/crate".
            if (String(t, tile, "image", image) && !image.empty())
                info.sprite = ts.name + "/" + std::filesystem::path(image).stem().string();
            String(t, tile, "class", info.className);
            // Both keys fill the same field, so either spelling works, and "type" wins when both
            // are present. `ConvertObject` reads its class in the same order.
            String(t, tile, "type", info.className);
            if (const Json* props = Array(t, tile, "properties")) {
                for (const Json* p : Properties(*props, tile)) {
                    const std::string n = (*p)["name"].get<std::string>();
                    // Other custom properties of a tile are ignored and not reported.
                    if (n != "sprite" && n != "solid") continue;
                    const Json* v = Value(*p, tile, n);
                    if (!v) continue;
                    // Runs after the image was read, so an explicit "sprite" property replaces the
                    // name derived from the picture.
                    if (n == "sprite" && v->is_string()) info.sprite = v->get<std::string>();
                    else if (n == "solid" && v->is_boolean()) info.solid = v->get<bool>();
                    else Error({tile.file, tile.object, n}, (n == "sprite" ? "expected a sprite name, got " : "expected true or false, got ") + ShowValue(*v));
                }
            }
            // A tile cut from a shared image has no picture file to be named after, so its id is
            // used, as in "ground/12". In a collection the name stays empty instead.
            if (info.sprite.empty() && !ts.collection) info.sprite = ts.name + "/" + std::to_string(id);
            const auto local = static_cast<std::uint32_t>(id);
            ts.tiles[local] = std::move(info);
            // Ids may have gaps or pass the stated count: a tile with id 12 in a tileset stating
            // 10 tiles raises the count to 13.
            ts.count = std::max(ts.count, local + 1);
        }
    }

    // The tile of `gid`; nullptr when no tileset has it.
    const TileInfo* FindTile(std::uint32_t gid) {
        // Finds are kept by gid, because a map repeats the same few tiles in many cells. The
        // returned pointer stays valid while more tiles are added, since inserting into a
        // `std::map` does not move its entries. Misses are not kept.
        if (auto it = resolved.find(gid); it != resolved.end()) return &it->second;
        // Picks the highest first gid not above `gid`, whatever the order of the list. With
        // tilesets starting at 1 and 101, gid 105 belongs to the second one and has local id 4.
        const Tileset* best = nullptr;
        for (const Tileset& ts : tilesets)
            if (ts.firstGid <= gid && (!best || ts.firstGid > best->firstGid)) best = &ts;
        if (!best) return nullptr;
        const std::uint32_t local = gid - best->firstGid;
        if (auto it = best->tiles.find(local); it != best->tiles.end()) return &resolved.emplace(gid, it->second).first->second;
        // A tile of an image tileset that the tileset does not describe: its picture by number.
        if (best->collection || local >= best->count) return nullptr;
        return &resolved.emplace(gid, TileInfo{best->name + "/" + std::to_string(local), "", true}).first->second;
    }

    // --- Tiles -------------------------------------------------------------------------------

    void CollectTileLayers(const Json& layers, const Where& where, std::vector<TileLayer>& out) {
        // Walks groups depth first in file order. That order decides the default sorting order of
        // the layers in `BuildTilemap`.
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const Json& l = layers[i];
            if (!l.is_object()) {
                Error(where.Item(i), "expected a layer, got " + ShowValue(l));
                continue;
            }
            std::string type;
            String(l, where.Item(i), "type", type);
            if (type == "tilelayer") out.push_back({&l, where.Item(i)});
            else if (type == "group")
                if (const Json* inner = Array(l, where.Item(i), "layers")) CollectTileLayers(*inner, where.Item(i).At("layers"), out);
        }
    }

    // The value of the property `name` among `props`; nullptr when it has none.
    static const Json* FindProperty(const std::vector<const Json*>& props, const char* name) {
        // The first match that has a value is used. The names are read unchecked, so `props` must
        // come from `Properties`.
        for (const Json* p : props)
            if ((*p)["name"].get_ref<const std::string&>() == name && p->contains("value")) return &(*p)["value"];
        return nullptr;
    }

    // Merges the tile layers into one object with a single Tilemap component. The layers share one
    // list of sprites, and one grid of solid cells from which the outlines are traced. A layer
    // with a problem is reported and skipped, so the others are still checked.
    Json BuildTilemap(const std::vector<TileLayer>& layers) {
        Json jsonLayers = Json::array();
        std::vector<std::string> palette;
        std::map<std::string, int> paletteIndex;
        // One flag per map cell for all layers together: a solid tile on any layer sets it, and no
        // layer clears it again.
        std::vector<bool> solid(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
        // Without a registry, or without a "sprite" kind in it, sprite names are taken as they are
        // and not checked for existence.
        const AssetKindInfo* spriteKind = options.registry ? options.registry->FindAssetKind(std::string_view("sprite")) : nullptr;
        const std::string object = options.name + "/" + std::string(kTilemapObjectName);
        int order = 0;
        long long cellsTaken = 0;
        for (const TileLayer& tl : layers) {
            const Json& l = *tl.json;
            std::string name = "Tiles";
            String(l, tl.where, "name", name);
            const Where at{options.file, object, name};
            const std::string where = "layer \"" + ShowText(name) + "\"";
            std::string encoding = "csv";
            String(l, tl.where, "encoding", encoding);
            if (encoding != "csv" || !l.contains("data") || !l["data"].is_array()) {
                Error(at, "save tile layers with the CSV layer format");
                continue;
            }
            // Starts from the map's size, so a layer that does not state its own size passes the
            // comparison below.
            long long lw = width, lh = height;
            double ox = 0.0, oy = 0.0;
            if (!Int(l, tl.where, "width", 0, kMaxMapSide, lw) || !Int(l, tl.where, "height", 0, kMaxMapSide, lh) ||
                !Number(l, tl.where, "offsetx", ox) || !Number(l, tl.where, "offsety", oy))
                continue;
            if (lw != width || lh != height) {
                Error(at, "a tile layer must have the map's size");
                continue;
            }
            if (ox != 0.0 || oy != 0.0) {
                Error(at, "tile layers cannot be offset");
                continue;
            }
            std::vector<const Json*> props;
            if (const Json* list = Array(l, tl.where, "properties")) props = Properties(*list, at);
            bool layerSolid = true;
            if (const Json* s = FindProperty(props, "solid")) {
                if (s->is_boolean()) layerSolid = s->get<bool>();
                else Error(at, "property \"solid\": expected true or false, got " + ShowValue(*s));
            }
            // Layers are numbered 0, 1, 2 in the order they were collected, unless the property
            // "sortingOrder" sets another value. Such a value does not shift the numbers of the
            // following layers.
            int sortingOrder = order;
            if (const Json* s = FindProperty(props, "sortingOrder")) {
                if (s->is_number_integer() && !s->is_number_unsigned() ? std::llabs(s->get<std::int64_t>()) <= 1000000
                                                                        : s->is_number_unsigned() && s->get<std::uint64_t>() <= 1000000)
                    sortingOrder = static_cast<int>(s->get<std::int64_t>());
                else
                    Error(at, "property \"sortingOrder\": expected a whole number from -1000000 to 1000000, got " + ShowValue(*s));
            }
            const Json& data = l["data"];
            // Makes every `data[index]` in the loops below valid, as the index runs over exactly
            // width times height entries.
            if (data.size() != solid.size()) {
                Error(at, "the layer's data does not match its size");
                continue;
            }
            // Counted before the cell values of the layer are allocated. A map of 1000000 tiles
            // can have four tile layers; the fifth goes over the limit. The loop then ends,
            // because the total can only grow.
            cellsTaken += static_cast<long long>(solid.size());
            if (cellsTaken > kMaxTileLayerCells) {
                Error(at, "the tile layers have more than " + std::to_string(kMaxTileLayerCells) + " cells together");
                break;
            }
            // Cells are filled in only where a tile is found, so -1 marks an empty cell.
            std::vector<int> values(solid.size(), -1);
            std::set<std::uint32_t> unknownTiles;  // each unknown tile is reported once, where first seen
            bool broken = false;
            for (int row = 0; row < height && !broken; ++row) {
                for (int x = 0; x < width; ++x) {
                    const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
                    const Json& entry = data[index];
                    // Tile numbers use all 32 bits, as the flips sit at the top, so anything up to
                    // 0xFFFFFFFF is accepted. Negative numbers, fractions and texts are not.
                    const bool tileNumber = entry.is_number_unsigned() ? entry.get<std::uint64_t>() <= 0xFFFFFFFFu
                                                                       : entry.is_number_integer() && entry.get<std::int64_t>() == 0;
                    if (!tileNumber) {
                        // One message for the layer: its other cells are likely broken the same way.
                        Error(at, "data[" + std::to_string(index) + "] (column " + std::to_string(x) + ", row " + std::to_string(row) +
                                      "): expected a tile number, got " + ShowValue(entry));
                        broken = true;
                        break;
                    }
                    const auto raw = static_cast<std::uint32_t>(entry.get<std::uint64_t>());
                    const std::uint32_t gid = raw & kTiledGidMask;
                    // Tiled lists rows from the top down, while the scene's y grows upwards. In a
                    // map 10 tiles high, row 0 goes to y 9 and row 9 to y 0. Messages keep the row
                    // as Tiled counts it.
                    const int y = height - 1 - row;
                    const std::size_t cell = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
                    // Tile number 0 is an empty cell, which keeps its -1.
                    if (gid == 0) continue;
                    const TileInfo* tile = FindTile(gid);
                    if (!tile) {
                        if (!unknownTiles.insert(gid).second) continue;
                        Error(at, "tile " + std::to_string(gid) + " at column " + std::to_string(x) + ", row " + std::to_string(row) +
                                      " belongs to no tileset (and so does every later use of it)");
                        continue;
                    }
                    // The palette is keyed by sprite name, so two tiles with the same sprite share
                    // an index, also across layers. The next free index is the palette's size
                    // before the new name is appended.
                    auto [it, added] = paletteIndex.emplace(tile->sprite, static_cast<int>(palette.size()));
                    if (added) {
                        palette.push_back(tile->sprite);
                        // Runs only when a sprite is first added, so a missing one is reported
                        // once for the whole map, with the layer that used it first.
                        if (spriteKind && !spriteKind->exists(tile->sprite))
                            Error({options.file, object, "sprites"}, "missing sprite \"" + ShowText(tile->sprite) + "\" (used by " + where + ")",
                                  "Tilemap");
                    }
                    // The palette index and the flip flags share one integer. The flags are ORed
                    // in, so their bits must lie outside the range of the indices.
                    int v = it->second;
                    if (raw & kTiledFlipH) v |= TilemapLayer::kFlipX;
                    if (raw & kTiledFlipV) v |= TilemapLayer::kFlipY;
                    if (raw & kTiledFlipD) v |= TilemapLayer::kFlipDiagonal;
                    values[cell] = v;
                    // A cell blocks only when both its layer and its tile are solid; switching off
                    // either is enough to make it passable.
                    if (layerSolid && tile->solid) solid[cell] = true;
                }
            }
            if (broken) continue;
            jsonLayers.push_back({{"name", name}, {"sortingOrder", sortingOrder}, {"solid", layerSolid}, {"cells", values}});
            ++order;
        }
        Json outlines = Json::array();
        // Traced once after all layers are in, so solid tiles that touch each other are outlined
        // together even when they lie on different layers.
        for (const auto& loop : TraceOutlines(solid, width, height)) {
            Json points = Json::array();
            for (Vec2 p : loop) points.push_back(Json::array({p.x, p.y}));
            outlines.push_back(points);
        }
        // A cell is one unit wide and high. Object positions are divided by the tile size for the
        // same reason, which keeps objects and tiles aligned.
        Json tilemap = {{"type", "Tilemap"}, {"cellSize", Json::array({1, 1})}, {"width", width},  {"height", height},
                        {"sprites", palette}, {"layers", jsonLayers},           {"outlines", outlines}};
        return Json{{"name", kTilemapObjectName}, {"layer", "Ground"}, {"components", Json::array({tilemap})}};
    }

    // --- Objects -----------------------------------------------------------------------------

    std::optional<Json> ConvertGroup(const Json& layer, const Where& where, const std::string& parentPath) {
        std::string type;
        String(layer, where, "type", type);
        if (type != "objectgroup" && type != "group") return std::nullopt;
        std::string name = "Objects";
        String(layer, where, "name", name);
        const std::string path = parentPath + "/" + name;
        double ox = 0.0, oy = 0.0;
        Number(layer, where, "offsetx", ox);
        Number(layer, where, "offsety", oy);
        // A layer offset in pixels becomes a position in tiles, with y negated as the axis points
        // the other way: offset (32, 16) with 16-pixel tiles gives (2, -1). The map height plays
        // no part, since this is a shift relative to the parent.
        Json node = {{"name", name}, {"position", Json::array({ox / tileW, -oy / tileH, 0.0})}};
        Json children = Json::array();
        // Objects above the limit are counted but not converted, which bounds the work on an
        // oversized map until `Run` reports it.
        if (type == "objectgroup")
            if (const Json* objects = Array(layer, where, "objects"))
                for (const Json* o : Objects(*objects, where.At("objects")))
                    if (++objectCount <= kMaxObjects) children.push_back(ConvertObject(*o, path));
        if (type == "group")
            if (const Json* layers = Array(layer, where, "layers"))
                for (std::size_t i = 0; i < layers->size(); ++i)
                    if ((*layers)[i].is_object())
                        if (auto child = ConvertGroup((*layers)[i], where.At("layers").Item(i), path)) children.push_back(*child);
        // A group that holds, say, nothing but tile layers would leave an empty node and is
        // dropped. An object layer is kept even without objects.
        if (type == "group" && children.empty()) return std::nullopt;
        node["children"] = children;
        return node;
    }

    // Builds the node of one object. With a class it becomes an instance of the template of that
    // name, and its properties become overrides; without one it is a plain object that accepts
    // only "tag", "layer" and "active".
    Json ConvertObject(const Json& o, const std::string& parentPath) {
        // Until the object's path is known, problems are reported at the layer.
        Where where{options.file, parentPath, ""};
        long long id = 0, rawGidValue = 0;
        Int(o, where, "id", 0, std::numeric_limits<int>::max(), id);
        std::string name, className;
        String(o, where, "name", name);
        String(o, where, "class", className);
        String(o, where, "type", className);
        // The object's name, otherwise its class and id such as "Walker#12", otherwise
        // "object#12". The id keeps unnamed objects apart in messages. A class inherited from the
        // tile is found only later and does not appear in the label.
        const std::string label = !name.empty() ? name : (className.empty() ? "object" : className) + "#" + std::to_string(id);
        const std::string path = parentPath + "/" + label;
        where.object = path;
        // The upper bound covers all 32 bits because the flip bits are still in the number; they
        // are needed again for the scale below.
        Int(o, where, "gid", 0, 0xFFFFFFFFll, rawGidValue);
        const auto rawGid = static_cast<std::uint32_t>(rawGidValue);
        const std::uint32_t gid = rawGid & kTiledGidMask;
        // The object's own class comes first; the tile's class only fills in when the object has
        // none.
        if (className.empty() && gid)
            if (const TileInfo* tile = FindTile(gid)) className = tile->className;
        if (o.contains("template")) Error(where.At("template"), "Tiled object templates are not supported; give the object a class");

        double x = 0.0, y = 0.0, w = 0.0, h = 0.0, rotation = 0.0;
        Number(o, where, "x", x);
        Number(o, where, "y", y);
        Number(o, where, "width", w);
        Number(o, where, "height", h);
        Number(o, where, "rotation", rotation);
        bool isPoint = false, isEllipse = false, visible = true;
        Bool(o, where, "point", isPoint);
        Bool(o, where, "ellipse", isEllipse);
        Bool(o, where, "visible", visible);
        const char* polyKey = o.contains("polygon") ? "polygon" : o.contains("polyline") ? "polyline" : nullptr;
        const bool isPoly = polyKey != nullptr;
        // The anchor is the top-left corner for rectangles, the bottom-left for tile objects;
        // scene objects sit at their centre.
        double ox = 0, oy = 0;
        // Points and polygons have no box to be centred in, so their own position is used
        // directly.
        if (!isPoint && !isPoly) {
            ox = w / 2;
            oy = gid ? -h / 2 : h / 2;
        }
        // Tiled turns an object around its anchor, so the step from anchor to centre has to be
        // turned as well. A 32 x 16 rectangle at (32, 16) has its centre at (48, 24) unrotated,
        // and at (24, 32) when turned by 90 degrees.
        const double rad = rotation * 3.14159265358979323846 / 180.0;
        const double cx = x + ox * std::cos(rad) - oy * std::sin(rad);
        const double cy = y + ox * std::sin(rad) + oy * std::cos(rad);

        Json node = Json::object();
        // The same number that `ObjectValue` writes for a property referring to this object.
        node["id"] = id;
        node["label"] = label;
        if (!name.empty()) node["name"] = name;
        // Pixels to tiles, with y measured from the bottom of the map. With 16-pixel tiles and a
        // map 10 tiles high, the centre (48, 24) becomes (3, 8.5).
        node["position"] = Json::array({cx / tileW, height - cy / tileH, 0.0});
        // Negated because turning the y axis around also reverses the direction of rotation.
        if (rotation != 0.0) node["rotation"] = -rotation;
        // Written before the properties are applied, so an "active" property of the object
        // replaces it.
        if (!visible) node["active"] = false;

        // The outline relative to the node's position and without rotation, which the node carries
        // itself. Tile objects, ellipses, points and boxes without an area get none.
        Json shape = Json::array();
        if (isPoly) {
            if (const Json* points = Array(o, where, polyKey)) {
                const Where at = where.At(polyKey);
                for (std::size_t i = 0; i < points->size(); ++i) {
                    const Json& p = (*points)[i];
                    double px = 0.0, py = 0.0;
                    if (!p.is_object()) {
                        Error(at.Item(i), "expected a point {\"x\": ..., \"y\": ...}, got " + ShowValue(p));
                        continue;
                    }
                    Number(p, at.Item(i), "x", px);
                    Number(p, at.Item(i), "y", py);
                    // Tiled gives the points relative to the object's position, so only the scale
                    // and the direction of y change, without the map height.
                    shape.push_back(Json::array({px / tileW, -py / tileH}));
                }
            }
        } else if (!isPoint && !gid && !isEllipse && w > 0 && h > 0) {
            // Half the size in tiles: a 32 x 16 rectangle with 16-pixel tiles reaches from (-1,
            // -0.5) to (1, 0.5). The corners run counter-clockwise from the bottom left.
            const double hw = w / tileW / 2, hh = h / tileH / 2;
            shape = Json::array({Json::array({-hw, -hh}), Json::array({hw, -hh}), Json::array({hw, hh}), Json::array({-hw, hh})});
        }
        if (!shape.empty()) node["shape"] = shape;

        std::vector<const Json*> props;
        if (const Json* list = Array(o, where, "properties")) props = Properties(*list, where);
        // Ends here for a plain object: no template, scale or overrides. It takes the label as its
        // name when it has none, while an object with a class is left unnamed in that case.
        if (className.empty()) {
            if (name.empty()) node["name"] = label;
            ConvertNodeProperties(props, node, path, true);
            return node;
        }
        node["template"] = className;
        std::string why;
        // The template is looked up only for its size. When it is not found, the reason is not
        // reported here; the node still names the template and just gets no scale.
        std::shared_ptr<const Template> t = options.templates ? options.templates->FindTemplate(className, why) : nullptr;
        if (t && t->size() && w > 0 && h > 0 && !isPoint && !isPoly) {
            const Vec2 size = *t->size();
            // Stretches the template to the size drawn in Tiled: an object 32 pixels wide with
            // 16-pixel tiles is 2 tiles wide, so a template of width 1 gets scale 2. A mirrored
            // tile object gets a negative scale on that axis.
            double sx = w / tileW / size.x, sy = h / tileH / size.y;
            if (rawGid & kTiledFlipH) sx = -sx;
            if (rawGid & kTiledFlipV) sy = -sy;
            node["scale"] = Json::array({sx, sy, 1.0});
        }
        // The two calls split the properties between them: this one takes "tag", "layer" and
        // "active" for the node, and `ConvertProperties` skips just those names.
        ConvertNodeProperties(props, node, path, false);
        Json overrides = ConvertProperties(props, path);
        if (!overrides.empty()) node["overrides"] = overrides;
        return node;
    }

    // "tag", "layer" and "active" set the object itself.
    void ConvertNodeProperties(const std::vector<const Json*>& props, Json& node, const std::string& path, bool onlyThese) {
        const Where where{options.file, path, ""};
        for (const Json* p : props) {
            const std::string n = (*p)["name"].get<std::string>();
            if (n == "tag" || n == "layer" || n == "active") {
                // The value is copied as the file gives it, without checking its type.
                if (const Json* v = Value(*p, where, n)) node[n] = *v;
            } else if (onlyThese) {
                Error({options.file, path, n}, "an object without class has no fields; give it a class naming a template");
            }
        }
    }

    // --- Properties --------------------------------------------------------------------------

    // The element index of a property named "name[index]", or -1 when the brackets hold no
    // plain number; `base` gets the name before the brackets.
    static long long ElementIndex(const std::string& n, std::string& base) {
        // The caller has made sure that `n` contains "[" and ends in "]"; without that the
        // pointers below would be wrong. "gift[2]" gives the base "gift" and parses just the "2".
        const auto open = n.rfind('[');
        base = n.substr(0, open);
        const char* first = n.data() + open + 1;
        const char* last = n.data() + n.size() - 1;
        long long index = -1;
        auto [end, ec] = std::from_chars(first, last, index);
        // The number has to fill the brackets completely, so "[]", "[x]" and "[1x]" give -1. A
        // negative number such as "[-5]" is returned as it is, and the caller refuses it.
        if (ec != std::errc() || end != last || first == last) return -1;
        return index;
    }

    // Tiled properties to override keys: "gift[0]", "gift[1]" become one array "gift".
    Json ConvertProperties(const std::vector<const Json*>& props, const std::string& path) {
        const Where where{options.file, path, ""};
        Json out = Json::object();
        // Elements are collected first and joined afterwards, since they may come in any order.
        // The numeric key sorts 2 before 10, which the names as text would not.
        std::map<std::string, std::map<long long, Json>> indexed;
        for (const Json* p : props) {
            const std::string n = (*p)["name"].get<std::string>();
            if (n == "tag" || n == "layer" || n == "active" || n == "rootTemplate") continue;
            std::optional<Json> value = ConvertValue(*p, where, n);
            // Either the problem has been reported already, or the value is an empty colour, which
            // simply leaves the field without an override.
            if (!value) continue;
            const auto open = n.rfind('[');
            if (open != std::string::npos && n.back() == ']') {
                std::string base;
                const long long index = ElementIndex(n, base);
                if (index < 0 || index >= static_cast<long long>(kMaxObjects)) {
                    Error({options.file, path, n}, "expected an element index: name[0], name[1], ...");
                    continue;
                }
                indexed[base][index] = std::move(*value);
                continue;
            }
            out[n] = std::move(*value);
        }
        // Runs after the plain properties, so when both "gift" and "gift[0]" exist the array built
        // here replaces the plain value.
        for (auto& [n, elements] : indexed) {
            Json array = Json::array();
            // Safe to read, because a name enters `indexed` only together with its first element.
            const long long last = elements.rbegin()->first;
            for (long long i = 0; i <= last; ++i) {
                auto it = elements.find(i);
                // Stops at the first gap: with elements 0, 1 and 3 the error names index 2. This
                // also keeps a single "gift[5000]" from causing thousands of messages.
                if (it == elements.end()) {
                    Error({options.file, path, n + "[" + std::to_string(i) + "]"},
                          "missing element (elements are numbered from 0 without gaps)");
                    break;
                }
                array.push_back(std::move(it->second));
            }
            out[n] = std::move(array);
        }
        return out;
    }

    // Converts by the type Tiled stores with the property; a property without a type is a text.
    // Types not named here, such as numbers and booleans, pass through unchanged. No value means
    // the property is to be left out.
    std::optional<Json> ConvertValue(const Json& p, const Where& where, const std::string& name) {
        std::string type = "string";
        if (!String(p, {where.file, where.object, name}, "type", type)) return std::nullopt;
        const Json* found = Value(p, where, name);
        if (!found) return std::nullopt;
        const Json& value = *found;
        if (type == "color") return value.is_string() ? TiledColor(value.get<std::string>()) : std::optional<Json>(value);
        if (type == "object") return ObjectValue(value);
        if (type == "file") return FileValue(value);
        if (type == "class") {
            // Tiled leaves out the class name when it was saved without the project: the
            // property is then named after its class (a component's name).
            std::string classType = name;
            if (!String(p, {where.file, where.object, name}, "propertytype", classType)) return std::nullopt;
            return ConvertClassValue(value, classType);
        }
        return value;
    }

    static Json ObjectValue(const Json& value) {
        // Tiled writes 0 for an object property that points at nothing, which becomes null.
        // Anything that is no whole number does too.
        if (!value.is_number_integer() || value.get<long long>() == 0) return nullptr;
        return Json{{"id", value}};
    }

    Json FileValue(const Json& value) const {
        if (!value.is_string()) return value;
        // Tiled stores the path relative to the map. In a map in levels/,
        // "../prefabs/enemies/walker.json" becomes the template name "enemies/walker" when
        // `prefabDir` is the prefabs folder beside it.
        const std::filesystem::path file = (options.path.parent_path() / value.get<std::string>()).lexically_normal();
        const std::filesystem::path rel = file.lexically_relative(options.prefabDir.lexically_normal());
        // A relative path starting with "." leads out of the prefab folder, as in
        // "../levels/a.json". Such files, and those that are not .json, keep their text unchanged.
        if (!rel.empty() && rel.native()[0] != '.' && file.extension() == ".json")
            return rel.parent_path().empty() ? rel.stem().string() : (rel.parent_path() / rel.stem()).generic_string();
        return value;
    }

    // A class-typed property: a component's fields (class named after the component), a
    // struct value, or a vector (classes "Vec2", "Vec3").
    Json ConvertClassValue(const Json& value, const std::string& classType) {
        if (!value.is_object()) return value;
        const Registry* r = options.registry;
        std::vector<const FieldInfo*> fields;
        if (r) {
            // Components are searched before structs, so a component wins when both have the same
            // name. If neither is found, or there is no registry, all members are copied as they
            // are.
            if (const ComponentType* c = r->FindComponent(classType)) {
                for (const FieldInfo& f : c->fields) fields.push_back(&f);
            } else {
                for (const StructType* s : r->structs())
                    if (s->name == classType)
                        for (const FieldInfo& f : s->fields) fields.push_back(&f);
            }
        }
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const FieldInfo* field = nullptr;
            for (const FieldInfo* f : fields)
                if (f->name == it.key()) field = f;
            // A member that the type does not know is passed on unchanged and is not reported
            // here.
            out[it.key()] = field ? MemberValue(it.value(), field->type) : it.value();
        }
        return out;
    }

    // Class members carry no Tiled type of their own: the field's kind says how to read them.
    Json MemberValue(const Json& v, const TypeDesc& type) {
        switch (type.kind) {
            case ValueKind::Color:
                if (v.is_string()) {
                    auto c = TiledColor(v.get<std::string>());
                    // A member always gets a value here, so an empty colour becomes null, whereas
                    // an empty colour property outside a class is left out altogether.
                    return c ? *c : Json(nullptr);
                }
                return v;
            case ValueKind::Object:
            case ValueKind::Component:
            case ValueKind::ObjectOrTemplate:
                // A whole number is the id of a Tiled object and becomes a reference; 0 becomes
                // null. A value in another form stays as it is.
                return v.is_number_integer() ? ObjectValue(v) : v;
            case ValueKind::Vec2:
            case ValueKind::Vec3:
                // A whole number in the place of a vector is read as an object id too, so 12
                // becomes {"id": 12}. A vector written out is left alone.
                return v.is_number_integer() ? ObjectValue(v) : v;
            case ValueKind::Array:
                // A single object id may also stand for a whole array, but only when its elements
                // are vectors. For other arrays a number is passed on unchanged.
                if (v.is_number_integer() && type.element &&
                    (type.element->kind == ValueKind::Vec2 || type.element->kind == ValueKind::Vec3))
                    return ObjectValue(v);
                return v;
            case ValueKind::Template:
                return FileValue(v);
            case ValueKind::Struct:
                if (v.is_object() && options.registry) {
                    // Struct members are converted by the same rules, to any depth. A struct name
                    // that the registry does not have falls through to the unchanged value below.
                    Json out = Json::object();
                    for (const StructType* s : options.registry->structs()) {
                        if (s->name != type.name) continue;
                        for (auto it = v.begin(); it != v.end(); ++it) {
                            const FieldInfo* f = s->FindField(it.key());
                            out[it.key()] = f ? MemberValue(it.value(), f->type) : it.value();
                        }
                        return out;
                    }
                }
                return v;
            default:
                return v;
        }
    }

    // Both are references to the caller's objects, which have to outlive the converter.
    const TiledMapOptions& options;
    std::vector<ContentError>& errors;
    int tileW = 0, tileH = 0, width = 0, height = 0;
    // Counts the objects of all object layers together, nested ones included, because the limit
    // applies to the whole map.
    std::size_t objectCount = 0;
    std::vector<Tileset> tilesets;
    std::map<std::uint32_t, TileInfo> resolved;   // tiles by gid, as looked up
};

}  // namespace

std::optional<Json> ConvertTiledMap(const Json& map, const TiledMapOptions& options, std::vector<ContentError>& errors) {
    // `Run` appends to `errors` and leaves the entries already there alone, so the caller can
    // gather the problems of several maps in one list.
    MapConverter converter(options, errors);
    return converter.Run(map);
}

}  // namespace jf
