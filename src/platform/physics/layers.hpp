#pragma once
// Physics layers: names for the 32 layers of scene objects, the matrix of which layers collide,
// and layer masks for queries.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace jf {

/// A set of layers (bit i = layer i), as queries and the game's designer fields take it.
struct LayerMask {
    std::uint32_t value = 0xFFFFFFFFu;   ///< every layer by default

    /// True when layer `layer` (0 to 31) is in the mask.
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && ((value >> static_cast<unsigned>(layer)) & 1u) != 0;
    }
    /// The mask with every layer.
    static constexpr LayerMask Everything() { return LayerMask{0xFFFFFFFFu}; }
    /// The empty mask.
    static constexpr LayerMask Nothing() { return LayerMask{0u}; }
    /// The mask of one layer (empty for a number outside 0 to 31).
    static constexpr LayerMask Of(int layer) {
        return LayerMask{(layer >= 0 && layer < 32) ? (1u << static_cast<unsigned>(layer)) : 0u};
    }
    /// The layers of both masks.
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask{value | o.value}; }
    /// Equal when the same layers are in both.
    constexpr bool operator==(const LayerMask&) const = default;
};

class Layers;

/// What reading a layer file gave: the table (the defaults when the file was bad) and the
/// error, which names the file and the field.
struct LayersLoadResult;

/// The layer table of a physics world: a name for each of the 32 layers (empty: unnamed) and
/// which pairs of layers collide. The one table of the game is the designers' file
/// `content/config/physics_layers.json`; the build copies it into the game as the fallback
/// that a default-constructed table holds.
class Layers {
public:
    /// Number of layers.
    static constexpr int kCount = 32;

    /// The fallback table: the layers and collisions of the shipped file, as built in.
    Layers();

    /// The layer named `name`, or -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    /// The name of layer `layer` (empty for an unnamed layer or a number outside 0 to 31).
    const std::string& LayerToName(int layer) const;
    /// The mask of the named layers. An unknown name adds nothing and logs a warning naming it.
    LayerMask GetMask(std::initializer_list<std::string_view> names) const;

    /// True when objects on layers `a` and `b` collide (and meet as triggers).
    bool Collides(int a, int b) const;
    /// Makes layers `a` and `b` collide or not (both ways).
    void SetCollision(int a, int b, bool collide);
    /// Names layer `layer` (0 to 31; other numbers are ignored).
    void SetName(int layer, std::string name);
    /// The layers that layer `layer` collides with.
    LayerMask CollisionMask(int layer) const;

    /// Reads a layer table from JSON text; `fileName` names the source in errors. Format:
    /// `{"layers": ["Default", "Ground", ...], "collisions": {"UI": [], "Player": ["Ground", ...]}}`:
    /// `layers` gives the names by index ("" for unnamed, at most 32), `collisions` lists for
    /// some named layers every layer they collide with; layers not listed collide with all.
    /// The matrix must agree both ways (if "A" lists "B", "B" must allow "A").
    static LayersLoadResult Parse(std::string_view text, std::string_view fileName);
    /// Reads a layer table from the file at `path` (see `Parse`).
    static LayersLoadResult Load(const std::string& path);

private:
    struct Blank {};
    // No names, every pair colliding.
    explicit Layers(Blank);
    // The table built into the game, read once.
    static const Layers& BuiltIn();
    // Reads `text` into `out` (blank); returns what is wrong ("" when nothing) and its field.
    static std::string Read(std::string_view text, Layers& out, std::string& failedField);

    std::array<std::string, kCount> names;
    std::array<std::uint32_t, kCount> matrix{};
};

struct LayersLoadResult {
    Layers layers;         ///< the table read, or the fallback when `error` is set
    std::string error;     ///< empty on success; otherwise "file: field: what is wrong"
    std::string field;     ///< the field of `error` ("layers[3]", "collisions.UI"; empty for the whole file)
    std::string problem;   ///< what is wrong with it, without file and field

    /// True when the file was read without error.
    bool ok() const { return error.empty(); }
};

}  // namespace jf
