/*
 * Checks a content folder by reading it with the game's own loaders and then testing what loading
 * alone does not show, such as gaps in level numbers, pits without a deadly area and classes that
 * no level uses. Run fills one template library, calls the checks in turn and drops repeated
 * messages. The checks share that library and append to one error list, so a problem in one file
 * does not hide those in another. Order matters: later checks skip what failed to load, and the
 * placement check needs a list that is still empty. RunContentCheck prints the list and turns it
 * into an exit code.
 */
#include "platform/content/content_check.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <typeindex>

#include "platform/anim/skeleton_data.hpp"
#include "platform/content/json_file.hpp"
#include "platform/content/template_library.hpp"
#include "platform/content/tiled_map.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/transform.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/physics/layers.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/house_ad_network.hpp"
#include "platform/services/store_page.hpp"

namespace jf {

namespace fs = std::filesystem;

namespace {

// Slack in tile units for comparing box edges, so that rounding from the pixel division or a
// rotation does not open a gap between boxes that touch.
constexpr double kEpsilon = 1e-3;

// A missing key and a value of another type both read as empty, so callers test for one case only.
std::string Str(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Falls back to 0, which suits the optional map keys read with it: no offset, no rotation, no gid.
double Num(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Joins names for a message: "A", "A or B", "A, B or C". The entries are dereferenced, so a list
// that may hold null has to be filtered first.
std::string Names(const std::vector<const ComponentType*>& types) {
    std::string out;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) out += i + 1 == types.size() ? " or " : ", ";
        out += types[i]->name;
    }
    return out;
}

// Types are compared by address, so the rules must point at the same ComponentType objects that
// the templates were loaded with. An empty list matches nothing.
bool CarriesAny(const Template& t, const std::vector<const ComponentType*>& types) {
    for (const ComponentType* c : t.rootComponents())
        if (std::find(types.begin(), types.end(), c) != types.end()) return true;
    return false;
}

// A map object as a box in tile units, Tiled's way up (y grows downwards from the map's top).
struct MapBox {
    std::string templateName;
    // Since y grows downwards, top is the smaller number and bottom the larger.
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Appends a box for each object that names a template, going down into group layers. Positions are
// in pixels until the corners are divided by the tile size, so tileW and tileH must not be zero.
void CollectObjects(const Json& layers, double offsetX, double offsetY, double tileW, double tileH, std::vector<MapBox>& out) {
    if (!layers.is_array()) return;
    for (const Json& layer : layers) {
        if (!layer.is_object()) continue;
        const std::string type = Str(layer, "type");
        // Offsets add up on the way down: a layer shifted by 8 inside a group shifted by 16 moves
        // its objects by 24 pixels.
        const double ox = offsetX + Num(layer, "offsetx"), oy = offsetY + Num(layer, "offsety");
        if (type == "group" && layer.contains("layers")) CollectObjects(layer["layers"], ox, oy, tileW, tileH, out);
        if (type != "objectgroup" || !layer.contains("objects") || !layer["objects"].is_array()) continue;
        for (const Json& o : layer["objects"]) {
            if (!o.is_object()) continue;
            MapBox box;
            // Tiled has written an object's class under either key, depending on its release. An
            // object with neither names no template and is left out.
            box.templateName = Str(o, "type");
            if (box.templateName.empty()) box.templateName = Str(o, "class");
            if (box.templateName.empty()) continue;
            const double x = ox + Num(o, "x"), y = oy + Num(o, "y"), w = Num(o, "width"), h = Num(o, "height");
            // Rectangles hang from their top-left corner, tile objects stand on their bottom-left
            // one; both turn about that corner.
            const bool tile = Num(o, "gid") != 0.0;
            // The corners are relative to the object's own point. With y at 64 and a height of 32,
            // a rectangle covers 64 to 96 and a tile object 32 to 64.
            const double corners[4][2] = {{0, tile ? -h : 0}, {w, tile ? -h : 0}, {w, tile ? 0 : h}, {0, tile ? 0 : h}};
            // Degrees turn clockwise on a map whose y points down. At 90 degrees the corner (w, 0)
            // lands on (x, y + w).
            const double rad = Num(o, "rotation") * 3.14159265358979323846 / 180.0;
            // Starts inside out, so the first corner sets all four sides. For a turned object the
            // result is the upright box around it, which is larger than the object itself.
            box.left = box.top = 1e300;
            box.right = box.bottom = -1e300;
            for (const auto& c : corners) {
                const double px = x + c[0] * std::cos(rad) - c[1] * std::sin(rad);
                const double py = y + c[0] * std::sin(rad) + c[1] * std::cos(rad);
                box.left = std::min(box.left, px / tileW);
                box.right = std::max(box.right, px / tileW);
                box.top = std::min(box.top, py / tileH);
                box.bottom = std::max(box.bottom, py / tileH);
            }
            out.push_back(std::move(box));
        }
    }
}

// The solid cells of a level's ground as the game builds it (the outlines of its Tilemap),
// row 0 at the top of the map.
std::vector<bool> SolidCells(const Json& level, int width, int height) {
    // Cells start as air and stay so when the level has no outlines, which leaves its whole bottom
    // row open to the pit check.
    std::vector<bool> solid(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    const Json* outlines = nullptr;
    // Looks only at the children of the first root object, where the converted level keeps its
    // ground. If several Tilemap components match, the last one is used.
    if (level.contains("objects") && !level["objects"].empty() && level["objects"][0].contains("children"))
        for (const Json& child : level["objects"][0]["children"])
            if (Str(child, "name") == "Tilemap" && child.contains("components"))
                for (const Json& c : child["components"])
                    if (Str(c, "type") == "Tilemap" && c.contains("outlines")) outlines = &c["outlines"];
    if (!outlines) return solid;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Inside when a ray from the cell's centre crosses the outlines an odd number of times.
            const double px = x + 0.5, py = y + 0.5;
            // Crossings are counted over all loops together, so a loop inside another turns its
            // cells back into air.
            bool inside = false;
            for (const Json& loop : *outlines) {
                // The modulo joins the last point to the first, so a loop need not repeat its
                // starting point.
                for (std::size_t i = 0, n = loop.size(); i < n; ++i) {
                    const double x0 = loop[i][0].get<double>(), y0 = loop[i][1].get<double>();
                    const double x1 = loop[(i + 1) % n][0].get<double>(), y1 = loop[(i + 1) % n][1].get<double>();
                    // An edge counts when its ends lie on different sides of the ray's height and
                    // it crosses to the right of the centre. A level edge fails the first test,
                    // which also keeps y1 - y0 from being zero in the division. For a square from
                    // 0 to 2 and the centre (0.5, 0.5), only the edge at x = 2 counts: one
                    // crossing, so inside.
                    if ((y0 > py) != (y1 > py) && px < x0 + (py - y0) * (x1 - x0) / (y1 - y0)) inside = !inside;
                }
            }
            // Outlines count y upwards from the bottom while rows count down from the top: with
            // height 10, y = 0 is row 9.
            const int row = height - 1 - y;
            solid[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = inside;
        }
    }
    return solid;
}

// Holds the state of one pass over a folder. Run moves the entries out of errors at its end, so a
// Checker serves for a single run.
class Checker {
public:
    Checker(const fs::path& dir_, const Registry& registry, const LevelRules& rules_)
        : dir(dir_), rules(rules_), library(registry, dir_) {}

    std::vector<ContentError> Run() {
        std::error_code ec;
        // Without the folder each later check would complain about its own missing file, so the
        // run ends with one message.
        if (!fs::is_directory(dir, ec)) {
            Add(dir.generic_string(), "no such content folder");
            return errors;
        }
        // The checks below ask the library for names and templates, so it is loaded before them.
        const auto loaded = library.LoadAll();
        errors.insert(errors.end(), loaded.begin(), loaded.end());
        CheckLevelNames();
        CheckLayers();
        CheckAdSettings();
        CheckStorePage();
        CheckSkeletons();
        // A broken level is reported with its own file above, not again for each scene.
        std::vector<ContentError> reportedApart;
        for (const std::string& scene : library.SceneNames()) library.LoadScene(scene, errors, {}, &reportedApart);
        CheckLevelList();
        for (const std::string& level : library.LevelNames()) CheckLevel(level);
        CheckComponents();
        // What the levels use is judged on sound content only: a file that does not load, or an
        // object that cannot work, would hide what it uses behind its own problem.
        if (errors.empty()) CheckPlacement();

        // The same problem can be met on several routes, for instance while loading and again
        // through a scene. The full message text decides what is equal, and the first occurrence
        // keeps its place in the order.
        std::vector<ContentError> unique;
        std::set<std::string> seen;
        for (ContentError& e : errors)
            if (seen.insert(e.What()).second) unique.push_back(std::move(e));
        return unique;
    }

private:
    // For a problem of a file as a whole: the object, component and field parts of the error stay
    // empty.
    void Add(std::string file, std::string message) { errors.push_back({std::move(file), "", "", "", std::move(message)}); }

    std::string Label(const fs::path& p) const { return p.generic_string(); }

    // Level files: level_NN.tmj, numbered 1, 2, 3... (the number order is the level order).
    void CheckLevelNames() {
        std::error_code ec;
        // The map's ascending order is what lets the loop below find gaps in one walk.
        std::map<int, std::vector<std::string>> numbers;
        if (fs::is_directory(dir / "levels", ec)) {
            for (const auto& e : fs::directory_iterator(dir / "levels", ec)) {
                if (!e.is_regular_file() || e.path().extension() != ".tmj") continue;
                const LevelFileName level = ReadLevelFileName(e.path().filename().string());
                // A file with a bad name is left out of the numbering, so its number may be
                // reported as missing as well.
                if (!level.ok()) {
                    Add(Label(e.path()), level.error);
                    continue;
                }
                numbers[level.number].push_back(e.path().stem().string());
            }
        }
        int expected = 1;
        for (auto& [n, stems] : numbers) {
            // Directory order is unspecified, so sorting keeps the two names in the message the
            // same on each run.
            std::sort(stems.begin(), stems.end());
            if (stems.size() > 1)
                Add(Label(dir / "levels"), "level " + std::to_string(n) + " has more than one map (" + stems[0] + ", " + stems[1] + ")");
            // One message is given per gap, naming its first number: for maps 1, 2 and 5 it
            // reports level 3, then goes on expecting 6.
            if (n != expected)
                Add(Label(dir / "levels"), "level " + std::to_string(expected) + " is missing (levels are numbered from 1 without gaps)");
            expected = n + 1;
        }
        // The library looks up levels and templates by the same kind of name, so a name must not
        // stand for both.
        for (const std::string& level : library.LevelNames())
            if (fs::is_regular_file(library.TemplatePath(level), ec))
                Add(Label(library.TemplatePath(level)), "a template has the name of level " + level);
    }

    void CheckLayers() {
        const fs::path file = dir / "config" / "physics_layers.json";
        const LayersLoadResult loaded = Layers::Load(file.string());
        // The loader names the field at fault, so the error can point inside the file.
        if (!loaded.ok()) errors.push_back({Label(file), "", "", loaded.field, loaded.problem});
    }

    // The advertising settings read as the game reads them at start (when the folder has them).
    void CheckAdSettings() {
        const fs::path file = dir / "config" / "ads.json";
        std::error_code ec;
        // A folder without this file passes; one that exists but cannot be read is an error.
        if (!fs::exists(file, ec)) return;
        std::string text, problem;
        if (!ReadContentFile(file, text, problem)) {
            Add(Label(file), problem);
            return;
        }
        AdSettings keys;
        HouseAdSettings house;
        // Two readers each take their own settings from the same text. The parsed values are
        // dropped, as only the errors matter here.
        ParseAdSettings(text, Label(file), keys, errors);
        ParseHouseAdSettings(text, Label(file), house, errors);
    }

    // The store page the rate prompt opens, read as the game reads it (when the folder has it).
    void CheckStorePage() {
        const fs::path file = dir / "config" / std::string(kStorePageFileName);
        StorePage store;
        LoadStorePage(file.string(), Label(file), store, errors);
    }

    // Every skeleton the game may animate reads as the game reads it.
    void CheckSkeletons() {
        std::error_code ec;
        std::vector<fs::path> skeletons;
        if (fs::is_directory(dir / "skeletons", ec))
            for (const auto& e : fs::recursive_directory_iterator(dir / "skeletons", ec))
                if (e.is_regular_file() && e.path().extension() == ".json") skeletons.push_back(e.path());
        // Sorted because directory iteration gives no fixed order, and reports should not differ
        // between machines.
        std::sort(skeletons.begin(), skeletons.end());
        for (const fs::path& file : skeletons) {
            try {
                SkeletonData::Load(file.generic_string());
            } catch (const SkeletonDataError& e) {
                // The loader's message names the file already; the error's file field holds it.
                const std::string prefix = Label(file) + ": ";
                // The prefix matches because Load was given the same spelling of the path that
                // Label produces. Searching with rfind from position 0 tests the start of the text
                // only, so "a.json: bad bone" becomes "bad bone".
                const std::string what = e.what();
                Add(Label(file), what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what);
            }
        }
    }

    // The level list holds every level file, in number order, and nothing else.
    void CheckLevelList() {
        // Rules that name no list scene or no list component switch this check off.
        if (rules.listScene.empty() || !rules.listComponent) return;
        const fs::path scene = library.ScenePath(rules.listScene);
        std::error_code ec;
        if (!fs::is_regular_file(scene, ec)) {
            Add(Label(scene), "there is no such scene, and it holds the level list");
            return;
        }
        std::vector<ContentError> unreadable;
        const auto doc = ReadJsonFile(scene, Label(scene), unreadable);
        if (!doc || !doc->is_object() || !doc->contains("objects")) return;  // the scene's own check says why
        std::string owner;
        const Json* list = FindList((*doc)["objects"], "", owner);
        // FindList returns null both when no object carries the component and when the carrier
        // lacks the field; owner tells them apart. In the second case the list counts as empty,
        // and each level file is reported as not listed.
        if (owner.empty()) {
            Add(Label(scene), "no object carries " + rules.listComponent->name + ", which holds the level list");
            return;
        }
        const std::vector<std::string> files = library.LevelNames();
        std::vector<std::string> listed;
        if (list && list->is_array())
            for (const Json& entry : *list) listed.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
        const std::string where = rules.listComponent->name + "." + rules.listField + " of scene \"" + rules.listScene + "\"";
        for (const std::string& level : files)
            if (std::find(listed.begin(), listed.end(), level) == listed.end())
                Add(Label(library.LevelPath(level)), "the level list (" + where + ") does not hold this level");
        // Stays true only if the list is a reordering of the files: equal length, with each entry
        // known and none repeated.
        bool sameLevels = listed.size() == files.size();
        std::set<std::string> seen;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const std::string& name = listed[i];
            ContentError e{Label(scene), owner, rules.listComponent->name, rules.listField + "[" + std::to_string(i) + "]", ""};
            if (name.empty()) {
                e.message = "an empty entry: level " + std::to_string(i + 1) + " would have no map";
            } else if (std::find(files.begin(), files.end(), name) == files.end()) {
                // Unknown names are sorted out before the duplicate test, so only real levels
                // enter the set of seen names.
                e.message = "\"" + name + "\" is no level map of levels/ (level_NN.tmj)";
            } else if (!seen.insert(name).second) {
                e.message = "\"" + name + "\" is listed more than once";
            } else {
                continue;
            }
            sameLevels = false;
            errors.push_back(std::move(e));
        }
        // With a missing or extra entry the ones after it would be shifted, and each would be
        // reported as out of order. Past this line both lists have the same length, so files[i] is
        // in range.
        if (!sameLevels) return;
        // Entry i is level i + 1: the list follows the level numbers.
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (listed[i] != files[i])
                errors.push_back({Label(scene), owner, rules.listComponent->name, rules.listField + "[" + std::to_string(i) + "]",
                                  "entry " + std::to_string(i) + " is level " + std::to_string(i + 1) + ", which is " +
                                      files[i] + ", not " + listed[i] + " (list the levels in number order)"});
    }

    // The value of the list field in the first object carrying the list component; `owner`
    // gets that object's path (empty when none carries it).
    const Json* FindList(const Json& objects, const std::string& parent, std::string& owner) {
        // Searches depth first and stops at the first carrier. The returned pointer leads into the
        // parsed document, which must outlive it.
        if (!objects.is_array()) return nullptr;
        for (const Json& o : objects) {
            if (!o.is_object()) continue;
            // An unnamed object goes by its template's name, then by a plain default, so that the
            // path in a message has no empty part.
            std::string name = Str(o, "name");
            if (name.empty()) name = Str(o, "template");
            if (name.empty()) name = "GameObject";
            const std::string path = parent.empty() ? name : parent + "/" + name;
            if (o.contains("components") && o["components"].is_array())
                for (const Json& c : o["components"])
                    if (c.is_object() && Str(c, "type") == rules.listComponent->name) {
                        owner = path;
                        auto it = c.find(rules.listField);
                        return it == c.end() ? nullptr : &*it;
                    }
            if (o.contains("children")) {
                const Json* found = FindList(o["children"], path, owner);
                // The test is on owner rather than on the result, because a carrier without the
                // field ends the search with a null result.
                if (!owner.empty()) return found;
            }
        }
        return nullptr;
    }

    void CheckLevel(const std::string& level) {
        const fs::path file = library.LevelPath(level);
        // Runs ahead of the load test, so that a missing replay is reported for a broken level
        // too.
        CheckReplay(level);
        // A level that does not load has its problems above; its play is checked once it loads.
        if (!library.Get(level)) return;
        std::vector<ContentError> ignored;
        // The object boxes come from the raw map, so the file is read here as plain JSON. Problems
        // in reading it are not added again.
        const auto map = ReadJsonFile(file, Label(file), ignored);
        if (!map) return;
        const int width = static_cast<int>(Num(*map, "width")), height = static_cast<int>(Num(*map, "height"));
        const double tileW = Num(*map, "tilewidth"), tileH = Num(*map, "tileheight");
        // The tile sizes are divisors further on, and the cell grid needs at least one column and
        // one row.
        if (width <= 0 || height <= 0 || tileW <= 0 || tileH <= 0) return;

        std::vector<MapBox> objects;
        if (map->contains("layers")) CollectObjects((*map)["layers"], 0, 0, tileW, tileH, objects);
        bool hasGoal = false;
        // Holds pointers into objects, which must not grow from here on.
        std::vector<const MapBox*> deadly;
        for (const MapBox& o : objects) {
            std::shared_ptr<const Template> t = library.Get(o.templateName);
            // An object whose name is no loaded template can count neither as a goal nor as a
            // deadly area.
            if (!t) continue;
            if (CarriesAny(*t, rules.goals)) hasGoal = true;
            if (CarriesAny(*t, rules.deadlyAreas)) deadly.push_back(&o);
        }
        if (!rules.goals.empty() && !hasGoal)
            Add(Label(file), "the level has no goal: no object of it is a template carrying " + Names(rules.goals));

        // The map is converted with the library's registry and templates, so the pit check sees
        // the ground as a loaded level has it. The errors of this conversion are dropped.
        TiledMapOptions options;
        options.file = Label(file);
        options.path = file;
        options.name = level;
        options.registry = &library.registry();
        options.templates = &library;
        options.prefabDir = dir / "prefabs";
        std::vector<ContentError> converted;
        const auto doc = ConvertTiledMap(*map, options, converted);
        if (!doc) return;
        if (!rules.deadlyAreas.empty()) CheckPits(file, SolidCells(*doc, width, height), width, height, deadly);
    }

    // Finds columns through which something can fall out of the map: their bottom cell is air
    // joined to the open top, and deadly boxes do not span their width below the lowest ground.
    // Neighbouring columns share one message.
    void CheckPits(const fs::path& file, const std::vector<bool>& solid, int width, int height,
                   const std::vector<const MapBox*>& deadly) {
        auto cell = [width](int column, int row) {
            return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column);
        };
        // The air that the open sky above the map reaches, cell by cell.
        std::vector<bool> reached(solid.size(), false);
        std::vector<std::pair<int, int>> todo;
        // The fill starts from each air cell of the top row; a pocket sealed off by ground is
        // never reached and needs no deadly area.
        for (int c = 0; c < width; ++c)
            if (!solid[cell(c, 0)]) {
                reached[cell(c, 0)] = true;
                todo.emplace_back(c, 0);
            }
        while (!todo.empty()) {
            // The pair is copied, so popping the stack does not touch c and r.
            const auto [c, r] = todo.back();
            todo.pop_back();
            // Only side neighbours count, so air does not pass between two solid cells that meet
            // at a corner.
            const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[0] >= width || n[1] < 0 || n[1] >= height) continue;
                const std::size_t i = cell(n[0], n[1]);
                if (solid[i] || reached[i]) continue;
                // Marked when pushed rather than when popped, so a cell enters the stack once.
                reached[i] = true;
                todo.emplace_back(n[0], n[1]);
            }
        }
        auto closed = [&](int c) {
            // A fall down column c passes every height below its lowest ground.
            int openFrom = height - 1;
            while (openFrom > 0 && !solid[cell(c, openFrom - 1)]) --openFrom;
            std::vector<std::pair<double, double>> spans;
            for (const MapBox* box : deadly)
                if (box->bottom > openFrom + kEpsilon && box->right > c && box->left < c + 1)
                    spans.emplace_back(std::max<double>(box->left, c), std::min<double>(box->right, c + 1));
            // Sorted by left edge, the spans can be joined in one sweep. In column 3, spans of 3
            // to 3.4 and 3.4 to 4 close it; 3 to 3.4 and 3.6 to 4 stop the sweep at 3.4 and leave
            // it open.
            std::sort(spans.begin(), spans.end());
            double coveredTo = c;
            for (const auto& [from, to] : spans) {
                if (from > coveredTo + kEpsilon) break;
                coveredTo = std::max(coveredTo, to);
            }
            return coveredTo >= c + 1 - kEpsilon;
        };
        int first = -1;
        // Runs one step past the last column so that a pit at the right edge is reported too. With
        // width 20 and columns 18 and 19 open, step 20 ends the run and reports x 18 to 20.
        for (int c = 0; c <= width; ++c) {
            // The order of the tests matters: the first keeps the cell index inside the map, and
            // closed() takes it for granted that the bottom cell is air.
            const bool open = c < width && reached[cell(c, height - 1)] && !closed(c);
            if (open && first < 0) first = c;
            if (open || first < 0) continue;
            const int last = c - 1;
            const std::string columns = first == last ? "column " + std::to_string(first)
                                                      : "columns " + std::to_string(first) + " to " + std::to_string(last);
            Add(Label(file), "the pit at " + columns + " (x " + std::to_string(first) + " to " + std::to_string(last + 1) +
                                 ") is not closed by a deadly area (" + Names(rules.deadlyAreas) +
                                 "): a fall there leaves the map instead of ending in a death");
            first = -1;
        }
    }

    void CheckReplay(const std::string& level) {
        const fs::path replay = library.ReplayPath(level);
        std::error_code ec;
        if (!fs::is_regular_file(replay, ec)) {
            // The number is needed only for the command line suggested in the message.
            const LevelFileName name = ReadLevelFileName(level);
            Add(Label(library.LevelPath(level)), "the level has no solution replay (" + replay.filename().string() +
                                                     " beside it; record one with jestfall --level " +
                                                     std::to_string(name.number) + " --record FILE)");
            return;
        }
        try {
            // This shows that the script can be read; it is not played here.
            ReplayScript::Load(replay.string());
        } catch (const ReplayError& e) {
            // The reader names the file and the line itself: keep the line, the file is ours.
            std::string message = e.what();
            const std::string prefix = replay.string() + ":";
            if (message.starts_with(prefix)) {
                message.erase(0, prefix.size());
                if (!message.empty() && message[0] >= '0' && message[0] <= '9') message = "line " + message;
                else if (!message.empty() && message[0] == ' ') message.erase(0, 1);
            }
            Add(Label(replay), message);
        }
    }

    // The classes' own checks, on an instance of every template, level and scene that loads,
    // built switched off in a scene of its own so that nothing of it wakes.
    void CheckComponents() {
        // Building an instance of everything is skipped when no registered class has a check to
        // run.
        bool any = false;
        for (const ComponentType* t : library.registry().components()) any = any || static_cast<bool>(t->check);
        if (!any) return;
        auto check = [&](const std::string& name, const fs::path& file) {
            std::shared_ptr<const Template> t = library.Get(name);
            if (!t) return;
            // A scene per template keeps the objects of one from being seen by the checks of
            // another.
            Scene scene;
            GameObject& shelf = scene.CreateObject("ContentCheck");
            // Must come before Build, since the instance takes its inactive state from this parent
            // as it is built.
            shelf.SetActive(false);
            GameObject& root = t->Build(scene, &shelf.transform());
            CheckTree(root, "", Label(file));
        };
        for (const std::string& name : library.TemplateNames()) check(name, library.TemplatePath(name));
        for (const std::string& name : library.LevelNames()) check(name, library.LevelPath(name));
        for (const std::string& name : library.SceneNames()) {
            std::vector<ContentError> reported;  // a scene that does not load is reported above
            std::shared_ptr<const Template> t = library.LoadScene(name, reported);
            if (!t) continue;
            Scene scene;
            GameObject& shelf = scene.CreateObject("ContentCheck");
            shelf.SetActive(false);
            // A scene file can hold several root objects, so each one is checked as a tree of its
            // own.
            for (GameObject* root : t->BuildAll(scene, &shelf.transform())) CheckTree(*root, "", Label(library.ScenePath(name)));
        }
    }

    // Every class and value the game asks for is used by some level: by an object of it, or by a
    // template that one of its objects names in a field, and so on.
    void CheckPlacement() {
        // Rules that ask for nothing save the cost of building the levels.
        if (rules.placedClasses.empty() && rules.placedValues.empty()) return;
        Placement found(rules);
        Scene scene;
        GameObject& shelf = scene.CreateObject("ContentCheck");
        shelf.SetActive(false);
        // Templates still to be looked at: the levels first, then whatever Walk finds named in
        // their fields.
        std::vector<PrefabRef> todo;
        for (const std::string& level : library.LevelNames())
            if (std::shared_ptr<const Template> t = library.Get(level)) todo.push_back(t);
        // Each prefab is built once. This also ends the loop when templates name each other in a
        // circle, as when A spawns B and B spawns A.
        std::set<const Prefab*> built;
        while (!todo.empty()) {
            const PrefabRef prefab = std::move(todo.back());
            todo.pop_back();
            if (!built.insert(prefab.get()).second) continue;
            found.Walk(prefab->Build(scene, &shelf.transform()), library.registry(), todo);
        }
        const std::string levels = Label(dir / "levels");
        for (const ComponentType* type : rules.placedClasses)
            if (type && !found.classes.count(type))
                Add(levels, "no level uses the class " + type->name);
        for (std::size_t i = 0; i < rules.placedValues.size(); ++i) {
            const PlacedValues& values = rules.placedValues[i];
            // The field's type name leads to the registered enum, whose value names are the ones
            // to look for. A field that no listed component has, or whose type is not a registered
            // enum, leaves nothing to compare.
            const EnumType* kind = nullptr;
            for (const ComponentType* c : values.components)
                if (const FieldInfo* f = c ? c->FindField(values.field) : nullptr)
                    for (const EnumType& e : library.registry().enums())
                        if (e.name == f->type.name) kind = &e;
            if (!kind) continue;
            // Null entries are dropped because Names dereferences each type.
            std::vector<const ComponentType*> carriers;
            for (const ComponentType* c : values.components)
                if (c) carriers.push_back(c);
            // Both sides are names: the enum's own, and the strings that Walk took from the
            // encoded fields.
            for (const auto& [name, number] : kind->values)
                if (!found.values[i].count(name))
                    Add(levels, "no level uses the " + values.what + " " + name + " (" + values.field + " of " +
                                    Names(carriers) + ")");
        }
    }

    // What the levels use, gathered object by object.
    struct Placement {
        // Sized up front, so that values[i] exists for each entry of the rules even when no level
        // uses it.
        explicit Placement(const LevelRules& rules_) : rules(rules_), values(rules_.placedValues.size()) {}

        void Walk(GameObject& go, const Registry& registry, std::vector<PrefabRef>& todo) {
            for (const auto& owned : go.components()) {
                // typeid on the dereferenced component gives its actual class, not the base.
                // Unregistered classes have no field list to read and are passed over.
                const ComponentType* type = registry.FindComponent(std::type_index(typeid(*owned)));
                if (!type) continue;
                classes.insert(type);
                // The rules may supply a callback that names further classes a component brings
                // with it; those count as used as well.
                if (rules.brings) rules.brings(*owned, [&](const ComponentType* t) { classes.insert(t); });
                void* owner = type->owner(*owned);
                for (const FieldInfo& f : type->fields) {
                    Templates(f, owner, todo);
                    for (std::size_t i = 0; i < rules.placedValues.size(); ++i) {
                        const PlacedValues& v = rules.placedValues[i];
                        if (f.name != v.field || std::find(v.components.begin(), v.components.end(), type) == v.components.end())
                            continue;
                        // The value is read from the built instance, so a default that the content
                        // does not mention counts too. Anything that does not encode to a string
                        // is no enum name and is ignored.
                        const std::optional<Json> value = f.encode(owner);
                        if (value && value->is_string()) values[i].insert(value->get<std::string>());
                    }
                }
            }
            for (Transform* child : go.transform().children()) Walk(child->gameObject(), registry, todo);
        }

        // The templates that field `f` of `owner` names.
        static void Templates(const FieldInfo& f, void* owner, std::vector<PrefabRef>& todo) {
            // Gives an untyped pointer to the field inside this instance; the comparisons below
            // establish its type.
            void* member = f.access(owner, f.member);
            auto add = [&](const PrefabRef& p) {
                if (p) todo.push_back(p);
            };
            // Each value type has its own operations table, so an equal address proves the field's
            // exact type and makes the cast valid. Fields of other types name no template here.
            if (f.ops == &ValueOpsOf<PrefabRef>()) add(*static_cast<PrefabRef*>(member));
            else if (f.ops == &ValueOpsOf<ObjectOrTemplate>()) add(static_cast<ObjectOrTemplate*>(member)->prefab);
            else if (f.ops == &ValueOpsOf<std::vector<PrefabRef>>())
                for (const PrefabRef& p : *static_cast<std::vector<PrefabRef>*>(member)) add(p);
            else if (f.ops == &ValueOpsOf<std::vector<ObjectOrTemplate>>())
                for (const ObjectOrTemplate& p : *static_cast<std::vector<ObjectOrTemplate>*>(member)) add(p.prefab);
        }

        const LevelRules& rules;
        std::set<const ComponentType*> classes;
        // Index i here belongs to index i there, so the rules must not change during the walk.
        std::vector<std::set<std::string>> values;   // per entry of rules.placedValues
    };

    // Runs the class checks on an object and then on its children, building the slash-separated
    // path that the messages show.
    void CheckTree(GameObject& go, const std::string& parent, const std::string& file) {
        const std::string path = parent.empty() ? go.name : parent + "/" + go.name;
        for (const auto& owned : go.components()) {
            const ComponentType* type = library.registry().FindComponent(std::type_index(typeid(*owned)));
            if (!type || !type->check) continue;
            // The class supplies only field and text; file, path and class name are added here.
            // The callback refers to local variables, so a check must call it before returning and
            // not keep it.
            type->check(*owned, [&](std::string_view field, std::string message) {
                errors.push_back({file, path, type->name, std::string(field), std::move(message)});
            });
        }
        for (Transform* child : go.transform().children()) CheckTree(child->gameObject(), path, file);
    }

    // This and the rules are references, so the caller's objects must outlive the Checker.
    const fs::path& dir;
    const LevelRules& rules;
    TemplateLibrary library;
    std::vector<ContentError> errors;
};

}  // namespace

// The Checker lives only for this expression, so its references to the arguments stay valid
// throughout. An empty result means that no problem was found.
std::vector<ContentError> CheckContent(const fs::path& dir, const Registry& registry, const LevelRules& rules) {
    return Checker(dir, registry, rules).Run();
}

// Writes one line per problem and then a total. Returns 0 when there is none and 1 otherwise,
// which suits a process exit code.
int RunContentCheck(const fs::path& dir, const Registry& registry, const LevelRules& rules, std::ostream& out) {
    const auto errors = CheckContent(dir, registry, rules);
    for (const ContentError& e : errors) out << e.What() << '\n';
    if (errors.empty()) {
        out << "content in " << dir.generic_string() << " is sound\n";
        return 0;
    }
    out << errors.size() << (errors.size() == 1 ? " problem" : " problems") << " in " << dir.generic_string() << '\n';
    return 1;
}

}  // namespace jf
