#include "platform/physics/layers.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/log/log.hpp"

namespace jf {
namespace {

const std::string kNoName;

// A name from the file for a message: an excerpt when it is long.
std::string Shown(const std::string& name) {
    constexpr std::size_t kShown = 40;
    if (name.size() <= kShown) return name;
    std::size_t cut = kShown - 3;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "...";
}

// A parse failure: the field path and what is wrong with it.
struct FieldError : std::runtime_error {
    FieldError(const std::string& field, const std::string& what) : std::runtime_error(field + ": " + what) {}
};

}  // namespace

Layers::Layers() {
    matrix.fill(0xFFFFFFFFu);
    const char* defaults[] = {"Default", "Ground", "ObjectInteract", "Player", "Enemy", "UI"};
    for (int i = 0; i < 6; ++i) names[static_cast<std::size_t>(i)] = defaults[i];
    for (int i = 0; i < kCount; ++i) SetCollision(5, i, false);
}

int Layers::NameToLayer(std::string_view name) const {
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
    if (a < 0 || a >= kCount || b < 0 || b >= kCount) return false;
    return ((matrix[static_cast<std::size_t>(a)] >> static_cast<unsigned>(b)) & 1u) != 0;
}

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

LayersLoadResult Layers::Parse(std::string_view text, std::string_view fileName) {
    const std::string file(fileName);
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return {Layers(), file + ": not valid JSON"};
    try {
        if (!doc.is_object()) throw FieldError("(top level)", "expected an object with \"layers\" and \"collisions\"");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "layers" && it.key() != "collisions") throw FieldError(Shown(it.key()), "unknown field");

        Layers out;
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
            std::array<bool, kCount> listed{};
            std::array<std::uint32_t, kCount> wanted{};
            for (auto it = rows.begin(); it != rows.end(); ++it) {
                const std::string field = "collisions." + Shown(it.key());
                int layer = out.NameToLayer(it.key());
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
                    bool aAllows = !listed[ua] || ((wanted[ua] >> static_cast<unsigned>(b)) & 1u);
                    bool bAllows = !listed[ub] || ((wanted[ub] >> static_cast<unsigned>(a)) & 1u);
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
        return {std::move(out), std::string()};
    } catch (const FieldError& e) {
        return {Layers(), file + ": " + e.what()};
    }
}

LayersLoadResult Layers::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {Layers(), path + ": cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

}  // namespace jf
