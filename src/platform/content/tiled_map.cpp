#include "platform/content/tiled_map.hpp"

#include <set>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/content/json_file.hpp"
#include "platform/content/tilemap.hpp"

namespace jf {

namespace {

constexpr std::uint32_t kTiledFlipH = 0x80000000u;
constexpr std::uint32_t kTiledFlipV = 0x40000000u;
constexpr std::uint32_t kTiledFlipD = 0x20000000u;
constexpr std::uint32_t kTiledGidMask = 0x0FFFFFFFu;

struct TileInfo {
    std::string sprite;
    std::string className;
    bool solid = true;
};

struct Tileset {
    std::uint32_t firstGid = 0;
    std::uint32_t count = 0;
    std::string name;
    std::string file;   // for messages
    std::map<std::uint32_t, TileInfo> tiles;   // by local id
};

// Tiled writes colours as "#AARRGGBB" (or "#RRGGBB"); files use [r, g, b, a].
std::optional<Json> TiledColor(const std::string& s) {
    if (s.empty()) return std::nullopt;
    auto hex = [&s](std::size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0; };
    try {
        if (s.size() == 9 && s[0] == '#') return Json::array({hex(3), hex(5), hex(7), hex(1)});
        if (s.size() == 7 && s[0] == '#') return Json::array({hex(1), hex(3), hex(5), 1.0});
    } catch (const std::exception&) {
    }
    return Json(s);
}

class MapConverter {
public:
    MapConverter(const TiledMapOptions& options_, std::vector<ContentError>& errors_)
        : options(options_), errors(errors_) {}

    std::optional<Json> Run(const Json& map) {
        const std::size_t before = errors.size();
        if (!map.is_object()) {
            Error("", "", "expected a Tiled map (JSON object)");
            return std::nullopt;
        }
        if (map.value("orientation", std::string("orthogonal")) != "orthogonal") Error("", "orientation", "only orthogonal maps are supported");
        if (map.value("infinite", false)) Error("", "infinite", "infinite maps are not supported; give the map a fixed size");
        tileW = map.value("tilewidth", 0);
        tileH = map.value("tileheight", 0);
        width = map.value("width", 0);
        height = map.value("height", 0);
        if (tileW <= 0 || tileH <= 0 || width <= 0 || height <= 0) Error("", "", "the map needs a size and a tile size");
        if (errors.size() != before) return std::nullopt;
        if (map.contains("tilesets")) ReadTilesets(map["tilesets"]);

        Json root = Json::object();
        root["name"] = options.name;
        root["template"] = kDefaultRootTemplate;
        Json overrides = Json::object();
        if (map.contains("properties")) {
            for (const Json& p : map["properties"]) {
                if (p.value("name", std::string()) == "rootTemplate") {
                    root["template"] = p.value("value", std::string(kDefaultRootTemplate));
                    continue;
                }
            }
            overrides = ConvertProperties(map["properties"], options.name);
        }
        if (!overrides.empty()) root["overrides"] = overrides;

        Json children = Json::array();
        std::vector<const Json*> tileLayers;
        if (map.contains("layers")) CollectTileLayers(map["layers"], tileLayers);
        if (!tileLayers.empty()) children.push_back(BuildTilemap(tileLayers));
        if (map.contains("layers"))
            for (const Json& layer : map["layers"])
                if (auto node = ConvertGroup(layer, options.name)) children.push_back(*node);
        root["children"] = children;
        if (errors.size() != before) return std::nullopt;
        return Json{{"objects", Json::array({root})}};
    }

private:
    void Error(const std::string& object, const std::string& field, std::string message, std::string file = {}) {
        errors.push_back({file.empty() ? options.file : file, object, "", field, std::move(message)});
    }

    // --- Tilesets ----------------------------------------------------------------------------

    void ReadTilesets(const Json& list) {
        for (const Json& entry : list) {
            Tileset ts;
            ts.firstGid = entry.value("firstgid", 0u);
            const Json* data = &entry;
            std::optional<Json> external;
            ts.file = options.file;
            if (entry.contains("source")) {
                const std::string source = entry["source"].get<std::string>();
                const std::filesystem::path path = (options.path.parent_path() / source).lexically_normal();
                ts.file = (std::filesystem::path(options.file).parent_path() / source).lexically_normal().generic_string();
                if (path.extension() != ".tsj" && path.extension() != ".json") {
                    Error("", "tilesets", "tileset \"" + source + "\" must be saved as JSON (.tsj)");
                    continue;
                }
                external = ReadJsonFile(path, ts.file, errors);
                if (!external) continue;
                data = &*external;
            }
            ts.name = data->value("name", std::string("tiles"));
            ts.count = data->value("tilecount", 0u);
            const bool collection = !data->contains("image");
            if (data->contains("tiles")) {
                for (const Json& t : (*data)["tiles"]) {
                    TileInfo info;
                    const std::uint32_t id = t.value("id", 0u);
                    if (t.contains("image"))
                        info.sprite = ts.name + "/" + std::filesystem::path(t["image"].get<std::string>()).stem().string();
                    info.className = t.value("type", t.value("class", std::string()));
                    if (t.contains("properties")) {
                        for (const Json& p : t["properties"]) {
                            const std::string n = p.value("name", std::string());
                            if (n == "sprite" && p["value"].is_string()) info.sprite = p["value"].get<std::string>();
                            else if (n == "solid" && p["value"].is_boolean()) info.solid = p["value"].get<bool>();
                        }
                    }
                    if (info.sprite.empty() && !collection) info.sprite = ts.name + "/" + std::to_string(id);
                    ts.tiles[id] = info;
                    ts.count = std::max(ts.count, id + 1);
                }
            }
            if (!collection)
                for (std::uint32_t id = 0; id < ts.count; ++id)
                    if (!ts.tiles.count(id)) ts.tiles[id] = {ts.name + "/" + std::to_string(id), "", true};
            tilesets.push_back(std::move(ts));
        }
    }

    const TileInfo* FindTile(std::uint32_t gid) const {
        const Tileset* best = nullptr;
        for (const Tileset& ts : tilesets)
            if (ts.firstGid <= gid && (!best || ts.firstGid > best->firstGid)) best = &ts;
        if (!best) return nullptr;
        auto it = best->tiles.find(gid - best->firstGid);
        return it == best->tiles.end() ? nullptr : &it->second;
    }

    // --- Tiles -------------------------------------------------------------------------------

    void CollectTileLayers(const Json& layers, std::vector<const Json*>& out) {
        for (const Json& l : layers) {
            const std::string type = l.value("type", std::string());
            if (type == "tilelayer") out.push_back(&l);
            else if (type == "group" && l.contains("layers")) CollectTileLayers(l["layers"], out);
        }
    }

    static const Json* FindProperty(const Json& owner, const char* name) {
        if (!owner.contains("properties")) return nullptr;
        for (const Json& p : owner["properties"])
            if (p.value("name", std::string()) == name && p.contains("value")) return &p["value"];
        return nullptr;
    }

    Json BuildTilemap(const std::vector<const Json*>& layers) {
        Json jsonLayers = Json::array();
        std::vector<std::string> palette;
        std::map<std::string, int> paletteIndex;
        std::vector<bool> solid(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
        const AssetKindInfo* spriteKind = options.registry ? options.registry->FindAssetKind(std::string_view("sprite")) : nullptr;
        int order = 0;
        for (const Json* lp : layers) {
            const Json& l = *lp;
            const std::string name = l.value("name", std::string("Tiles"));
            const std::string where = "layer \"" + name + "\"";
            if (l.value("encoding", std::string("csv")) != "csv" || !l.contains("data") || !l["data"].is_array()) {
                Error(options.name + "/" + std::string(kTilemapObjectName), name, "save tile layers with the CSV layer format");
                continue;
            }
            if (l.value("width", width) != width || l.value("height", height) != height) {
                Error(options.name + "/" + std::string(kTilemapObjectName), name, "a tile layer must have the map's size");
                continue;
            }
            if (l.value("offsetx", 0.0) != 0.0 || l.value("offsety", 0.0) != 0.0) {
                Error(options.name + "/" + std::string(kTilemapObjectName), name, "tile layers cannot be offset");
                continue;
            }
            bool layerSolid = true;
            if (const Json* s = FindProperty(l, "solid"); s && s->is_boolean()) layerSolid = s->get<bool>();
            int sortingOrder = order;
            if (const Json* s = FindProperty(l, "sortingOrder"); s && s->is_number_integer()) sortingOrder = s->get<int>();
            const Json& data = l["data"];
            if (data.size() != solid.size()) {
                Error(options.name + "/" + std::string(kTilemapObjectName), name, "the layer's data does not match its size");
                continue;
            }
            Json cells = Json::array();
            std::vector<int> values(solid.size(), -1);
            std::set<std::uint32_t> unknownTiles;  // each unknown tile is reported once, where first seen
            for (int row = 0; row < height; ++row) {
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t raw = data[static_cast<std::size_t>(row * width + x)].get<std::uint32_t>();
                    const std::uint32_t gid = raw & kTiledGidMask;
                    const int y = height - 1 - row;
                    const std::size_t cell = static_cast<std::size_t>(y * width + x);
                    if (gid == 0) continue;
                    const TileInfo* tile = FindTile(gid);
                    if (!tile) {
                        if (!unknownTiles.insert(gid).second) continue;
                        Error(options.name + "/" + std::string(kTilemapObjectName), name,
                              "tile " + std::to_string(gid) + " at column " + std::to_string(x) + ", row " +
                                  std::to_string(row) + " belongs to no tileset (and so does every later use of it)");
                        continue;
                    }
                    auto [it, added] = paletteIndex.emplace(tile->sprite, static_cast<int>(palette.size()));
                    if (added) {
                        palette.push_back(tile->sprite);
                        if (spriteKind && !spriteKind->exists(tile->sprite))
                            errors.push_back({options.file, options.name + "/" + std::string(kTilemapObjectName), "Tilemap", "sprites",
                                              "missing sprite \"" + tile->sprite + "\" (used by " + where + ")"});
                    }
                    int v = it->second;
                    if (raw & kTiledFlipH) v |= TilemapLayer::kFlipX;
                    if (raw & kTiledFlipV) v |= TilemapLayer::kFlipY;
                    if (raw & kTiledFlipD) v |= TilemapLayer::kFlipDiagonal;
                    values[cell] = v;
                    if (layerSolid && tile->solid) solid[cell] = true;
                }
            }
            for (int v : values) cells.push_back(v);
            jsonLayers.push_back({{"name", name}, {"sortingOrder", sortingOrder}, {"solid", layerSolid}, {"cells", cells}});
            ++order;
        }
        Json outlines = Json::array();
        for (const auto& loop : TraceOutlines(solid, width, height)) {
            Json points = Json::array();
            for (Vec2 p : loop) points.push_back(Json::array({p.x, p.y}));
            outlines.push_back(points);
        }
        Json tilemap = {{"type", "Tilemap"}, {"cellSize", Json::array({1, 1})}, {"width", width},  {"height", height},
                        {"sprites", palette}, {"layers", jsonLayers},           {"outlines", outlines}};
        return Json{{"name", kTilemapObjectName}, {"layer", "Ground"}, {"components", Json::array({tilemap})}};
    }

    // --- Objects -----------------------------------------------------------------------------

    std::optional<Json> ConvertGroup(const Json& layer, const std::string& parentPath) {
        const std::string type = layer.value("type", std::string());
        if (type != "objectgroup" && type != "group") return std::nullopt;
        const std::string name = layer.value("name", std::string("Objects"));
        const std::string path = parentPath + "/" + name;
        Json node = {{"name", name},
                     {"position", Json::array({layer.value("offsetx", 0.0) / tileW, -layer.value("offsety", 0.0) / tileH, 0.0})}};
        Json children = Json::array();
        if (type == "objectgroup" && layer.contains("objects"))
            for (const Json& o : layer["objects"]) children.push_back(ConvertObject(o, path));
        if (type == "group" && layer.contains("layers"))
            for (const Json& l : layer["layers"])
                if (auto child = ConvertGroup(l, path)) children.push_back(*child);
        if (type == "group" && children.empty()) return std::nullopt;
        node["children"] = children;
        return node;
    }

    Json ConvertObject(const Json& o, const std::string& parentPath) {
        const int id = o.value("id", 0);
        const std::string name = o.value("name", std::string());
        std::string className = o.value("type", o.value("class", std::string()));
        const std::uint32_t rawGid = o.value("gid", 0u);
        const std::uint32_t gid = rawGid & kTiledGidMask;
        if (className.empty() && gid)
            if (const TileInfo* tile = FindTile(gid)) className = tile->className;
        const std::string label = !name.empty() ? name : (className.empty() ? "object" : className) + "#" + std::to_string(id);
        const std::string path = parentPath + "/" + label;
        if (o.contains("template")) Error(path, "template", "Tiled object templates are not supported; give the object a class");

        const double x = o.value("x", 0.0), y = o.value("y", 0.0);
        const double w = o.value("width", 0.0), h = o.value("height", 0.0);
        const double rotation = o.value("rotation", 0.0);
        const bool isPoint = o.value("point", false);
        const bool isPoly = o.contains("polygon") || o.contains("polyline");
        // The anchor is the top-left corner for rectangles, the bottom-left for tile objects;
        // scene objects sit at their centre.
        double ox = 0, oy = 0;
        if (!isPoint && !isPoly) {
            ox = w / 2;
            oy = gid ? -h / 2 : h / 2;
        }
        const double rad = rotation * 3.14159265358979323846 / 180.0;
        const double cx = x + ox * std::cos(rad) - oy * std::sin(rad);
        const double cy = y + ox * std::sin(rad) + oy * std::cos(rad);

        Json node = Json::object();
        node["id"] = id;
        node["label"] = label;
        if (!name.empty()) node["name"] = name;
        node["position"] = Json::array({cx / tileW, height - cy / tileH, 0.0});
        if (rotation != 0.0) node["rotation"] = -rotation;
        if (!o.value("visible", true)) node["active"] = false;

        Json shape = Json::array();
        if (isPoly) {
            for (const Json& p : o.contains("polygon") ? o["polygon"] : o["polyline"])
                shape.push_back(Json::array({p.value("x", 0.0) / tileW, -p.value("y", 0.0) / tileH}));
        } else if (!isPoint && !gid && !o.value("ellipse", false) && w > 0 && h > 0) {
            const double hw = w / tileW / 2, hh = h / tileH / 2;
            shape = Json::array({Json::array({-hw, -hh}), Json::array({hw, -hh}), Json::array({hw, hh}), Json::array({-hw, hh})});
        }
        if (!shape.empty()) node["shape"] = shape;

        if (className.empty()) {
            if (name.empty()) node["name"] = label;
            if (o.contains("properties")) ConvertNodeProperties(o["properties"], node, path, true);
            return node;
        }
        node["template"] = className;
        std::string why;
        std::shared_ptr<const Template> t = options.templates ? options.templates->FindTemplate(className, why) : nullptr;
        if (t && t->size() && w > 0 && h > 0 && !isPoint && !isPoly) {
            const Vec2 size = *t->size();
            double sx = w / tileW / size.x, sy = h / tileH / size.y;
            if (rawGid & kTiledFlipH) sx = -sx;
            if (rawGid & kTiledFlipV) sy = -sy;
            node["scale"] = Json::array({sx, sy, 1.0});
        }
        if (o.contains("properties")) {
            ConvertNodeProperties(o["properties"], node, path, false);
            Json overrides = ConvertProperties(o["properties"], path);
            if (!overrides.empty()) node["overrides"] = overrides;
        }
        return node;
    }

    // "tag", "layer" and "active" set the object itself.
    void ConvertNodeProperties(const Json& props, Json& node, const std::string& path, bool onlyThese) {
        for (const Json& p : props) {
            const std::string n = p.value("name", std::string());
            if (n == "tag" || n == "layer" || n == "active") node[n] = p.value("value", Json());
            else if (onlyThese) Error(path, n, "an object without class has no fields; give it a class naming a template");
        }
    }

    // --- Properties --------------------------------------------------------------------------

    // Tiled properties to override keys: "gift[0]", "gift[1]" become one array "gift".
    Json ConvertProperties(const Json& props, const std::string& path) {
        Json out = Json::object();
        std::map<std::string, std::map<int, Json>> indexed;
        for (const Json& p : props) {
            const std::string n = p.value("name", std::string());
            if (n == "tag" || n == "layer" || n == "active" || n == "rootTemplate") continue;
            std::optional<Json> value = ConvertValue(p);
            if (!value) continue;
            const auto open = n.rfind('[');
            if (open != std::string::npos && n.back() == ']') {
                try {
                    const int index = std::stoi(n.substr(open + 1, n.size() - open - 2));
                    if (index >= 0) {
                        indexed[n.substr(0, open)][index] = *value;
                        continue;
                    }
                } catch (const std::exception&) {
                }
                Error(path, n, "expected an element index: name[0], name[1], ...");
                continue;
            }
            out[n] = *value;
        }
        for (auto& [n, elements] : indexed) {
            Json array = Json::array();
            const int last = elements.rbegin()->first;
            for (int i = 0; i <= last; ++i) {
                auto it = elements.find(i);
                if (it == elements.end()) {
                    Error(path, n + "[" + std::to_string(i) + "]", "missing element (elements are numbered from 0 without gaps)");
                    break;
                }
                array.push_back(it->second);
            }
            out[n] = array;
        }
        return out;
    }

    std::optional<Json> ConvertValue(const Json& p) {
        const std::string type = p.value("type", std::string("string"));
        const Json value = p.value("value", Json());
        if (type == "color") return value.is_string() ? TiledColor(value.get<std::string>()) : std::optional<Json>(value);
        if (type == "object") return ObjectValue(value);
        if (type == "file") return FileValue(value);
        if (type == "class") {
            // Tiled leaves out the class name when it was saved without the project: the
            // property is then named after its class (a component's name).
            const std::string classType = p.value("propertytype", p.value("name", std::string()));
            return ConvertClassValue(value, classType);
        }
        return value;
    }

    static Json ObjectValue(const Json& value) {
        if (!value.is_number_integer() || value.get<long long>() == 0) return nullptr;
        return Json{{"id", value}};
    }

    Json FileValue(const Json& value) const {
        if (!value.is_string()) return value;
        const std::filesystem::path file = (options.path.parent_path() / value.get<std::string>()).lexically_normal();
        const std::filesystem::path rel = file.lexically_relative(options.prefabDir.lexically_normal());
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
                    return c ? *c : Json(nullptr);
                }
                return v;
            case ValueKind::Object:
            case ValueKind::Component:
            case ValueKind::ObjectOrTemplate:
                return v.is_number_integer() ? ObjectValue(v) : v;
            case ValueKind::Vec2:
            case ValueKind::Vec3:
                return v.is_number_integer() ? ObjectValue(v) : v;
            case ValueKind::Array:
                if (v.is_number_integer() && type.element &&
                    (type.element->kind == ValueKind::Vec2 || type.element->kind == ValueKind::Vec3))
                    return ObjectValue(v);
                return v;
            case ValueKind::Template:
                return FileValue(v);
            case ValueKind::Struct:
                if (v.is_object() && options.registry) {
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

    const TiledMapOptions& options;
    std::vector<ContentError>& errors;
    int tileW = 0, tileH = 0, width = 0, height = 0;
    std::vector<Tileset> tilesets;
};

}  // namespace

std::optional<Json> ConvertTiledMap(const Json& map, const TiledMapOptions& options, std::vector<ContentError>& errors) {
    MapConverter converter(options, errors);
    return converter.Run(map);
}

}  // namespace jf
