/*
 * Turns JSON text into a table of layer names and a 32 by 32 bit matrix of colliding pairs, and
 * answers lookups on that table. Text from a file or from the copy built into the game goes
 * through the same reader, which stops at the first problem and hands back a field path with its
 * message. A failed load still yields a usable table, because a default-constructed result copies
 * the built-in one. The matrix is kept symmetric by its writers, so lookups read a single row.
 */
#include "platform/physics/layers.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/log/log.hpp"

namespace jf {

// The text of content/config/physics_layers.json, built into the game.
extern const std::string_view kBuiltInLayers;

namespace {

// Gives `LayerToName` something that outlives the call to refer to when the number is out of
// range.
const std::string kNoName;
// How messages name the file as a whole where they would name a field.
const std::string kTopLevel = "(top level)";

// A name from the file for a message: an excerpt when it is long.
std::string Shown(const std::string& name) {
    constexpr std::size_t kShown = 40;
    if (name.size() <= kShown) return name;
    // A 41-byte ASCII name shows its first 37 bytes and "...", 40 in all. If the cut would fall on
    // a UTF-8 continuation byte it moves back to the start of that character, so the excerpt never
    // ends in half a character.
    std::size_t cut = kShown - 3;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "...";
}

// A parse failure: the field path and what is wrong with it.
struct FieldError : std::runtime_error {
    FieldError(std::string field_, const std::string& what) : std::runtime_error(what), field(std::move(field_)) {}
    std::string field;
};

// `r.layers` is left as default-constructed, which is the built-in table. An empty `field` is left
// out of the message, while `kTopLevel` appears in the message but is reported as an empty field.
LayersLoadResult Failure(const std::string& file, std::string field, std::string problem) {
    LayersLoadResult r;
    // Built before `field` and `problem` are moved from below.
    r.error = file + ": " + (field.empty() ? "" : field + ": ") + problem;
    r.field = field == kTopLevel ? std::string() : std::move(field);
    r.problem = std::move(problem);
    return r;
}

}  // namespace

const Layers& Layers::BuiltIn() {
    static const Layers table = [] {
        // Must start from `Blank`: the default constructor calls `BuiltIn` and would re-enter this
        // static while it is still being initialised. For the same reason `Read` reports through
        // strings and not through a `LayersLoadResult`, which contains a default-constructed
        // table.
        Layers read{Blank{}};
        std::string field;
        const std::string problem = Read(kBuiltInLayers, read, field);
        if (!problem.empty()) {
            Log::Error("the physics layer table built into the game: " + (field.empty() ? "" : field + ": ") + problem);
            // A fresh table, since `read` may be half filled when `Read` fails.
            return Layers{Blank{}};
        }
        return read;
    }();
    return table;
}

Layers::Layers() : Layers(BuiltIn()) {}

Layers::Layers(Blank) { matrix.fill(0xFFFFFFFFu); }

int Layers::NameToLayer(std::string_view name) const {
    // Unnamed layers are stored as empty strings, so without this check an empty name would match
    // the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    if (layer < 0 || layer >= kCount) return kNoName;
    return names[static_cast<std::size_t>(layer)];
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> list) const {
    LayerMask mask = LayerMask::Nothing();
    for (std::string_view name : list) {
        int layer = NameToLayer(name);
        if (layer < 0) {
            Log::Warning("physics layers: no layer is named '" + std::string(name) + "'");
            continue;
        }
        mask = mask | LayerMask::Of(layer);
    }
    return mask;
}

bool Layers::Collides(int a, int b) const {
    // Guards the shift as well as the index: shifting a 32-bit value by 32 or more, or by a
    // negative count, is undefined.
    if (a < 0 || a >= kCount || b < 0 || b >= kCount) return false;
    return ((matrix[static_cast<std::size_t>(a)] >> static_cast<unsigned>(b)) & 1u) != 0;
}

// Writes both halves of the pair so that row `a` and row `b` agree. `SetCollision(0, 3, false)`
// clears bit 3 of row 0 and bit 0 of row 3.
void Layers::SetCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kCount || b < 0 || b >= kCount) return;
    auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    if (collide) {
        matrix[ua] |= 1u << static_cast<unsigned>(b);
        matrix[ub] |= 1u << static_cast<unsigned>(a);
    } else {
        matrix[ua] &= ~(1u << static_cast<unsigned>(b));
        matrix[ub] &= ~(1u << static_cast<unsigned>(a));
    }
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return;
    names[static_cast<std::size_t>(layer)] = std::move(name);
}

LayerMask Layers::CollisionMask(int layer) const {
    if (layer < 0 || layer >= kCount) return LayerMask::Nothing();
    return LayerMask{matrix[static_cast<std::size_t>(layer)]};
}

std::string Layers::Read(std::string_view text, Layers& out, std::string& failedField) {
    // With exceptions turned off, bad text gives a discarded value. `failedField` then stays as
    // the caller passed it, so the message concerns the whole file.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return "not valid JSON";
    try {
        if (!doc.is_object()) throw FieldError(kTopLevel, "expected an object with \"layers\" and \"collisions\"");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "layers" && it.key() != "collisions") throw FieldError(Shown(it.key()), "unknown field");

        // Names must be empty before the loop below, whose duplicate check searches the names
        // stored so far.
        out.names.fill(std::string());
        out.matrix.fill(0xFFFFFFFFu);

        auto layersIt = doc.find("layers");
        if (layersIt == doc.end()) throw FieldError("layers", "missing");
        const nlohmann::json& list = *layersIt;
        if (!list.is_array()) throw FieldError("layers", "expected an array of layer names by index");
        if (list.size() > static_cast<std::size_t>(kCount))
            throw FieldError("layers", "has " + std::to_string(list.size()) + " entries, at most 32 are allowed");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string field = "layers[" + std::to_string(i) + "]";
            if (!list[i].is_string()) throw FieldError(field, "expected a text (\"\" for an unnamed layer)");
            std::string name = list[i].get<std::string>();
            if (!name.empty() && out.NameToLayer(name) >= 0)
                throw FieldError(field, "the name '" + Shown(name) + "' is used twice");
            out.names[i] = std::move(name);
        }

        auto collisionsIt = doc.find("collisions");
        if (collisionsIt != doc.end()) {
            const nlohmann::json& rows = *collisionsIt;
            if (!rows.is_object()) throw FieldError("collisions", "expected an object of layer name to layer names");
            // Tells a layer with an empty list, which collides with nothing, from one that is not
            // listed, which leaves the choice to the other layer. Both have a `wanted` mask of 0.
            std::array<bool, kCount> listed{};
            std::array<std::uint32_t, kCount> wanted{};
            for (auto it = rows.begin(); it != rows.end(); ++it) {
                const std::string field = "collisions." + Shown(it.key());
                int layer = out.NameToLayer(it.key());
                // An empty key ends here too, so unnamed layers can be neither listed nor named in
                // a list. A listed layer therefore collides with no unnamed one.
                if (layer < 0) throw FieldError(field, "no layer is named '" + Shown(it.key()) + "'");
                if (!it.value().is_array()) throw FieldError(field, "expected an array of layer names");
                std::uint32_t mask = 0;
                for (std::size_t j = 0; j < it.value().size(); ++j) {
                    const auto& entry = it.value()[j];
                    const std::string entryField = field + "[" + std::to_string(j) + "]";
                    if (!entry.is_string()) throw FieldError(entryField, "expected a layer name");
                    int other = out.NameToLayer(entry.get<std::string>());
                    if (other < 0) throw FieldError(entryField, "no layer is named '" + Shown(entry.get<std::string>()) + "'");
                    mask |= 1u << static_cast<unsigned>(other);
                }
                listed[static_cast<std::size_t>(layer)] = true;
                wanted[static_cast<std::size_t>(layer)] = mask;
            }
            for (int a = 0; a < kCount; ++a) {
                for (int b = 0; b < kCount; ++b) {
                    auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
                    // A pair collides when both sides allow it, and an unlisted side allows
                    // everything. If layer 1 lists only layer 2 and neither 2 nor 3 is listed, 1
                    // and 2 collide, while 1 and 3 do not because layer 1 refuses.
                    bool aAllows = !listed[ua] || ((wanted[ua] >> static_cast<unsigned>(b)) & 1u);
                    bool bAllows = !listed[ub] || ((wanted[ub] >> static_cast<unsigned>(a)) & 1u);
                    // Only two listed layers can contradict each other; when one is unlisted, the
                    // other's list decides. With `a` equal to `b` both answers come from the same
                    // bit and agree.
                    if (listed[ua] && listed[ub] && aAllows != bAllows) {
                        const std::string& lister = aAllows ? out.names[ua] : out.names[ub];
                        const std::string& other = aAllows ? out.names[ub] : out.names[ua];
                        throw FieldError("collisions." + Shown(lister), "lists '" + Shown(other) + "' but collisions." + Shown(other) +
                                                                         " does not list '" + Shown(lister) + "'");
                    }
                    out.SetCollision(a, b, aAllows && bAllows);
                }
            }
        }
        return std::string();
    } catch (const FieldError& e) {
        // `out` may be partly filled at this point, so callers must drop it when the returned text
        // is not empty.
        failedField = e.field;
        return e.what();
    }
}

LayersLoadResult Layers::Parse(std::string_view text, std::string_view fileName) {
    Layers out{Blank{}};
    std::string field;
    const std::string problem = Read(text, out, field);
    if (!problem.empty()) return Failure(std::string(fileName), std::move(field), problem);
    LayersLoadResult read;
    read.layers = std::move(out);
    return read;
}

LayersLoadResult Layers::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure(path, "", "cannot be read");
    std::ostringstream text;
    // An empty file leaves the text empty, which `Parse` then reports as not valid JSON.
    text << in.rdbuf();
    return Parse(text.str(), path);
}

}  // namespace jf
