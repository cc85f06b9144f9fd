#pragma once
// Field value kinds of the content registry. A designer-set field of type V is read from a
// scene, template or level file by `FieldCodec<V>`; this header defines the codecs of the
// engine's own value kinds. Another module adds a kind by specialising `FieldCodec` for its
// type after including this header; a named asset (sprite, sound clip, skeleton) needs only
//
//   template <> struct jf::FieldCodec<SpriteRef> : jf::AssetCodec<SpriteRef> {};
//   registry.AssetKind<SpriteRef>("sprite", [&](std::string_view name, SpriteRef& out) {...});
//
// and a struct of fields only the marker `kFieldStruct` beside it (see field_kinds.hpp).
//
// A codec is a struct with:
//   using Stored = ...;      what the parsed file keeps (V itself for plain values; a node
//                            index for a reference, resolved when the template is built)
//   static TypeDesc Describe(const Registry&);                      kind, for messages and Tiled
//   static bool Decode(const Json&, DecodeContext&, Stored& out);   false after ctx.Fail(...)
//   static void Apply(const Stored&, const BuildContext&, V& out);  sets the field of a new object
//   static Json Encode(const V&, const Registry&);                  optional: default values for Tiled
//
// The registry never calls a codec directly: it keeps one `ValueOps` table of plain functions
// per value type (`ValueOpsOf<V>()`), shared by every field of that type, so a registration
// costs the compiler one small accessor per field. The tables of the engine's common kinds are
// built once in field_codec.cpp.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/field_kinds.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/listener_list.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

/// The JSON value type of content files.
using Json = nlohmann::json;

class Registry;
struct ComponentType;
struct MethodInfo;
struct StructType;

/// What kind of value a field holds: drives the Tiled property type and Tiled value mapping.
enum class ValueKind {
    Int, Float, Bool, String, Enum, Vec2, Vec3, Color,
    Object,            ///< a scene object of the same file (also a transform)
    Component,         ///< a component on a scene object of the same file
    Template,          ///< a template by name
    ObjectOrTemplate,  ///< either of the two above
    Asset,             ///< a named asset of a registered asset kind
    Array, Struct, Listeners,
};

/// The description of a field's value type.
struct TypeDesc {
    ValueKind kind = ValueKind::Int;
    std::string name;                          ///< enum, struct, asset kind or component type name
    std::shared_ptr<const TypeDesc> element;   ///< element type of an array
};

/// A value as a parsed file keeps it, type-erased.
struct StoredValue {
    virtual ~StoredValue() = default;
};
/// A stored value of codec storage type S.
template <class S>
struct StoredAs final : StoredValue {
    /// Keeps `v`.
    explicit StoredAs(S v) : value(std::move(v)) {}
    /// The value in the codec's storage form.
    S value;
};

/// What a codec may ask while it reads a value: the registry, the objects of the file being
/// read (for references) and the templates (by name). Implemented by the file parser.
class DecodeContext {
public:
    virtual ~DecodeContext() = default;
    /// The registry the file is read with.
    virtual const Registry& registry() const = 0;
    /// Records a problem with the value being read (located at the current object, component
    /// and field); always returns false so codecs can `return ctx.Fail(...)`.
    virtual bool Fail(std::string message) = 0;
    /// Resolves a reference to an object of the file: {"ref": "path"}, {"id": x} or null
    /// (node -1). Fails (recorded) for anything else or a target that does not exist.
    virtual bool ResolveObject(const Json& value, int& node) = 0;
    /// True when `value` has the form of an object reference ({"ref": ...} or {"id": ...}).
    static bool IsReference(const Json& value) {
        return value.is_object() && (value.contains("ref") || value.contains("id"));
    }
    /// The component types that node `node` will carry, in order.
    virtual const std::vector<const ComponentType*>& ComponentsOf(int node) const = 0;
    /// The path of node `node` in the file, for messages.
    virtual std::string PathOf(int node) const = 0;
    /// The position of node `node` in the file's space (world space for a level map).
    virtual Vec3 PositionOf(int node) const = 0;
    /// The outline points of node `node` (a polyline, polygon or rectangle of a level map, or
    /// the `shape` of an object) in the file's space; fails when it has none.
    virtual bool ShapeOf(int node, std::vector<Vec3>& points) = 0;
    /// The template named `name`; fails when it does not exist or could not be loaded.
    virtual bool FindTemplate(std::string_view name, PrefabRef& out) = 0;
    /// The first node of the file that carries a component of `type`, or -1.
    virtual int FindNodeWith(const ComponentType& type) const = 0;
    /// The nodes below node `node` that came with it from one template, when `node` is the root
    /// of a template instance placed in this file; empty otherwise.
    virtual std::vector<int> InstanceNodes(int node) const = 0;
    /// Appends `part` ("[2]", ".tiles") to the field name in messages until `PopField`.
    virtual void PushField(std::string part) = 0;
    /// Drops the last part pushed with `PushField`.
    virtual void PopField() = 0;
};

/// Extends the field name in messages while a nested value (array element, struct member) is read.
class FieldScope {
public:
    FieldScope(DecodeContext& ctx_, std::string part) : ctx(ctx_) { ctx.PushField(std::move(part)); }
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;
    ~FieldScope() { ctx.PopField(); }

private:
    DecodeContext& ctx;
};

/// The objects of a template being built, for turning stored node indices into references.
class BuildContext {
public:
    BuildContext(const std::vector<GameObject*>& objects_, int base_) : objects(&objects_), base(base_) {}
    /// The built object of node `node` of the file the value came from, or nullptr for -1.
    GameObject* Object(int node) const {
        return node < 0 ? nullptr : (*objects)[static_cast<std::size_t>(base + node)];
    }

private:
    const std::vector<GameObject*>* objects;
    int base;
};

/// A short text of a JSON value for messages (cut after 40 characters, however large the value).
std::string ShowValue(const Json& value);
/// A short excerpt of a text for messages: cut, with "...", when longer than `longest` bytes.
std::string ShowText(std::string_view text, std::size_t longest = 40);
/// Reads a number that a float holds (finite, within float range); false for anything else.
bool FiniteFloat(const Json& j, float& out);
/// Reads a finite number of at most `largest` in size; false after recording the problem.
bool DecodeReal(const Json& j, DecodeContext& ctx, double largest, double& out);
/// Reads a position in a list (0 to INT_MAX); false after recording the problem.
bool DecodeIndex(const Json& j, DecodeContext& ctx, int& out);
/// Records "expected WHAT, got VALUE" and returns false.
bool FailExpected(DecodeContext& ctx, std::string_view what, const Json& got);

/// The codec of values of type V; specialised per value kind (the primary template is empty).
template <class V>
struct FieldCodec;

/// True when V has a codec.
template <class V>
concept HasFieldCodec = requires { typename FieldCodec<V>::Stored; };

/// Base of codecs whose parsed form is the value itself.
template <class V>
struct PlainCodec {
    using Stored = V;
    static void Apply(const Stored& stored, const BuildContext&, V& out) { out = stored; }
};

// --- Numbers, booleans, strings -------------------------------------------------------------

template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct FieldCodec<I> : PlainCodec<I> {
    static TypeDesc Describe(const Registry&) { return {ValueKind::Int}; }
    static bool Decode(const Json& j, DecodeContext& ctx, I& out) {
        long double v = 0;
        if (j.is_number_integer()) {
            v = j.is_number_unsigned() ? static_cast<long double>(j.get<std::uint64_t>())
                                       : static_cast<long double>(j.get<std::int64_t>());
        } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) {
            v = static_cast<long double>(j.get<double>());
        } else {
            return FailExpected(ctx, "int", j);
        }
        if (v < static_cast<long double>(std::numeric_limits<I>::min()) ||
            v > static_cast<long double>(std::numeric_limits<I>::max()))
            return FailExpected(ctx, "int in range", j);
        out = static_cast<I>(v);
        return true;
    }
    static Json Encode(const I& v, const Registry&) { return v; }
};

template <class F>
    requires std::is_floating_point_v<F>
struct FieldCodec<F> : PlainCodec<F> {
    static TypeDesc Describe(const Registry&) { return {ValueKind::Float}; }
    static bool Decode(const Json& j, DecodeContext& ctx, F& out) {
        double v = 0;
        constexpr double largest = sizeof(F) < sizeof(double) ? static_cast<double>(std::numeric_limits<F>::max())
                                                              : std::numeric_limits<double>::max();
        if (!DecodeReal(j, ctx, largest, v)) return false;
        out = static_cast<F>(v);
        return true;
    }
    static Json Encode(const F& v, const Registry&) { return v; }
};

template <>
struct FieldCodec<bool> : PlainCodec<bool> {
    static TypeDesc Describe(const Registry&) { return {ValueKind::Bool}; }
    static bool Decode(const Json& j, DecodeContext& ctx, bool& out) {
        if (!j.is_boolean()) return FailExpected(ctx, "true or false", j);
        out = j.get<bool>();
        return true;
    }
    static Json Encode(const bool& v, const Registry&) { return v; }
};

template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
    static TypeDesc Describe(const Registry&) { return {ValueKind::String}; }
    static bool Decode(const Json& j, DecodeContext& ctx, std::string& out) {
        if (!j.is_string()) return FailExpected(ctx, "string", j);
        out = j.get<std::string>();
        return true;
    }
    static Json Encode(const std::string& v, const Registry&) { return v; }
};

// --- Enumerations (by the names of `Registry::Enum`) ----------------------------------------

/// Reads an enum value by name through the registry's name table of `type`.
bool DecodeEnum(DecodeContext& ctx, std::type_index type, const Json& j, long long& out);
/// The registered name of enum `type`; throws std::logic_error when it was never registered.
std::string EnumTypeName(const Registry& registry, std::type_index type);
/// The name of `value` in enum `type`, or the number when the table has no name for it.
Json EncodeEnum(const Registry& registry, std::type_index type, long long value);

template <class E>
    requires std::is_enum_v<E>
struct FieldCodec<E> : PlainCodec<E> {
    static TypeDesc Describe(const Registry& r) { return {ValueKind::Enum, EnumTypeName(r, typeid(E))}; }
    static bool Decode(const Json& j, DecodeContext& ctx, E& out) {
        long long v = 0;
        if (!DecodeEnum(ctx, typeid(E), j, v)) return false;
        out = static_cast<E>(v);
        return true;
    }
    static Json Encode(const E& v, const Registry& r) { return EncodeEnum(r, typeid(E), static_cast<long long>(v)); }
};

// --- Vectors and colours --------------------------------------------------------------------

/// Reads a vector: [x, y(, z)], {"x":, "y":(, "z":)} or "x, y(, z)" (z only when `allowZ`);
/// a reference to an object reads that object's position.
bool DecodeVector(const Json& j, DecodeContext& ctx, bool allowZ, Vec3& out);

template <>
struct FieldCodec<Vec2> : PlainCodec<Vec2> {
    static TypeDesc Describe(const Registry&) { return {ValueKind::Vec2}; }
    static bool Decode(const Json& j, DecodeContext& ctx, Vec2& out) {
        Vec3 v;
        if (!DecodeVector(j, ctx, false, v)) return false;
        out = v.xy();
        return true;
    }
    static Json Encode(const Vec2& v, const Registry&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> : PlainCodec<Vec3> {
    static TypeDesc Describe(const Registry&) { return {ValueKind::Vec3}; }
    static bool Decode(const Json& j, DecodeContext& ctx, Vec3& out) { return DecodeVector(j, ctx, true, out); }
    static Json Encode(const Vec3& v, const Registry&) { return Json::array({v.x, v.y, v.z}); }
};

/// Reads a colour: [r, g, b(, a)] with channels 0 to 1, or "#RRGGBB" / "#RRGGBBAA".
bool DecodeColor(const Json& j, DecodeContext& ctx, Color& out);

template <>
struct FieldCodec<Color> : PlainCodec<Color> {
    static TypeDesc Describe(const Registry&) { return {ValueKind::Color}; }
    static bool Decode(const Json& j, DecodeContext& ctx, Color& out) { return DecodeColor(j, ctx, out); }
    static Json Encode(const Color& c, const Registry&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

// --- References to objects, transforms and components of the same file ----------------------

template <>
struct FieldCodec<ObjectRef> {
    using Stored = int;
    static TypeDesc Describe(const Registry&) { return {ValueKind::Object}; }
    static bool Decode(const Json& j, DecodeContext& ctx, int& node) { return ctx.ResolveObject(j, node); }
    static void Apply(int node, const BuildContext& b, ObjectRef& out) {
        GameObject* go = b.Object(node);
        out = go ? go->Self() : ObjectRef();
    }
};

template <>
struct FieldCodec<Ref<Transform>> {
    using Stored = int;
    static TypeDesc Describe(const Registry&) { return {ValueKind::Object}; }
    static bool Decode(const Json& j, DecodeContext& ctx, int& node) { return ctx.ResolveObject(j, node); }
    static void Apply(int node, const BuildContext& b, Ref<Transform>& out) {
        GameObject* go = b.Object(node);
        out = go ? Ref<Transform>(&go->transform(), go->Anchor()) : Ref<Transform>();
    }
};

/// A reference to the component at position `index` of the object of node `node`.
struct ComponentSlot {
    int node = -1;    ///< the object's node in the file, -1 for none
    int index = -1;   ///< the component's position on that object
};

/// The registered name of component type `type`, or `fallback` when it is not registered.
std::string ComponentTypeName(const Registry& registry, std::type_index type, std::string fallback);
/// The prototype instance of a component type (used to test what it can be cast to).
const Component* PrototypeOf(const ComponentType& type);
/// Reads a reference to a component of C++ type `type` (`isA` tells whether a component is
/// one) on another object of the file: {"ref": path} or {"id": x}, optionally with "index": n
/// to pick the n-th such component of that object.
bool DecodeComponentSlot(const Json& j, DecodeContext& ctx, std::type_index type, bool (*isA)(const Component&),
                         ComponentSlot& out);
/// The built component of `slot`, or nullptr for an empty slot.
Component* ComponentAt(const ComponentSlot& slot, const BuildContext& b);

/// A component on another object of the same file: {"ref": path} or {"id": x}, optionally
/// with "index": n to pick the n-th component of that type. The object must carry one, or be a
/// placed template instance with exactly one inside it (a level map can point only at the
/// instances it places).
template <class T>
struct FieldCodec<Ref<T>> {
    using Stored = ComponentSlot;
    static TypeDesc Describe(const Registry& r) {
        return {ValueKind::Component, ComponentTypeName(r, typeid(T), "")};
    }
    static bool Decode(const Json& j, DecodeContext& ctx, ComponentSlot& out) {
        return DecodeComponentSlot(j, ctx, typeid(T), &IsA, out);
    }
    static void Apply(const ComponentSlot& slot, const BuildContext& b, Ref<T>& out) {
        Component* c = ComponentAt(slot, b);
        out = c ? Ref<T>(dynamic_cast<T*>(c), c->Anchor()) : Ref<T>();
    }

private:
    static bool IsA(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
};

// --- Templates -------------------------------------------------------------------------------

template <>
struct FieldCodec<PrefabRef> : PlainCodec<PrefabRef> {
    static TypeDesc Describe(const Registry&) { return {ValueKind::Template}; }
    static bool Decode(const Json& j, DecodeContext& ctx, PrefabRef& out) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) return FailExpected(ctx, "template name", j);
        return ctx.FindTemplate(j.get<std::string>(), out);
    }
};

/// A field that names either a template to spawn or an object already in the file (a gift box's
/// gift): a template name string, or an object reference.
struct ObjectOrTemplate {
    ObjectRef object;    ///< the object in the scene, when the field names one
    PrefabRef prefab;    ///< the template, when the field names one
    /// True when neither is set.
    bool empty() const { return !object && !prefab; }
};

template <>
struct FieldCodec<ObjectOrTemplate> {
    /// The object's node (-1 for none) or the template.
    struct Stored {
        int node = -1;
        PrefabRef prefab;
    };
    static TypeDesc Describe(const Registry&) { return {ValueKind::ObjectOrTemplate}; }
    static bool Decode(const Json& j, DecodeContext& ctx, Stored& out) {
        out = {};
        if (j.is_string()) return ctx.FindTemplate(j.get<std::string>(), out.prefab);
        if (j.is_null() || DecodeContext::IsReference(j)) return ctx.ResolveObject(j, out.node);
        return FailExpected(ctx, "template name or object reference", j);
    }
    static void Apply(const Stored& s, const BuildContext& b, ObjectOrTemplate& out) {
        GameObject* go = b.Object(s.node);
        out.object = go ? go->Self() : ObjectRef();
        out.prefab = s.prefab;
    }
};

// --- Named assets ----------------------------------------------------------------------------

/// Resolves `name` through the asset kind registered for `type`; fails naming the missing asset.
bool ResolveAsset(DecodeContext& ctx, std::type_index type, const std::string& name, void* out);
/// The name of the asset kind registered for `type`; throws std::logic_error when none is.
std::string AssetKindName(const Registry& registry, std::type_index type);

/// The codec of a named asset type V (a sprite by atlas name, a sound clip...): a string that the
/// resolver registered with `Registry::AssetKind<V>` turns into a V, or null for none.
template <class V>
struct AssetCodec : PlainCodec<V> {
    static TypeDesc Describe(const Registry& r) { return {ValueKind::Asset, AssetKindName(r, typeid(V))}; }
    static bool Decode(const Json& j, DecodeContext& ctx, V& out) {
        if (j.is_null()) {
            out = V{};
            return true;
        }
        if (!j.is_string()) return FailExpected(ctx, AssetKindName(ctx.registry(), typeid(V)) + " name", j);
        return ResolveAsset(ctx, typeid(V), j.get<std::string>(), &out);
    }
};

// --- Arrays ----------------------------------------------------------------------------------

/// Reads the outline points of a referenced object for a point-list field.
bool DecodeShapePoints(const Json& j, DecodeContext& ctx, std::vector<Vec3>& out);

template <class V>
    requires HasFieldCodec<V>
struct FieldCodec<std::vector<V>> {
    static_assert(!std::is_same_v<V, bool>, "use std::vector<int> for a list of flags");
    using Stored = std::vector<typename FieldCodec<V>::Stored>;
    static TypeDesc Describe(const Registry& r) {
        return {ValueKind::Array, "", std::make_shared<TypeDesc>(FieldCodec<V>::Describe(r))};
    }
    static bool Decode(const Json& j, DecodeContext& ctx, Stored& out) {
        out.clear();
        if constexpr (std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3>) {
            if (DecodeContext::IsReference(j)) {
                std::vector<Vec3> points;
                if (!DecodeShapePoints(j, ctx, points)) return false;
                for (Vec3 p : points) {
                    if constexpr (std::is_same_v<V, Vec2>) out.push_back(p.xy());
                    else out.push_back(p);
                }
                return true;
            }
        }
        if (!j.is_array()) return FailExpected(ctx, "array", j);
        out.resize(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldScope scope(ctx, "[" + std::to_string(i) + "]");
            ok = FieldCodec<V>::Decode(j[i], ctx, out[i]) && ok;
        }
        return ok;
    }
    static void Apply(const Stored& s, const BuildContext& b, std::vector<V>& out) {
        out.clear();
        out.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldCodec<V>::Apply(s[i], b, out[i]);
    }
    static Json Encode(const std::vector<V>& v, const Registry& r)
        requires requires(const V& e) { FieldCodec<V>::Encode(e, r); }
    {
        Json out = Json::array();
        for (const V& e : v) out.push_back(FieldCodec<V>::Encode(e, r));
        return out;
    }
};

// --- Button bindings -------------------------------------------------------------------------

/// One listener bound in a file: a method of a component on a node, with its argument.
struct ListenerBinding {
    int node = -1;                               ///< the target object's node in the file
    int component = -1;                          ///< the target component's position on it
    const MethodInfo* method = nullptr;          ///< the handler
    std::shared_ptr<const StoredValue> argument; ///< the handler's argument, if it takes one
};

/// Reads a list of bindings: ["HomeUI.PressedPlayBtn", {"call": "UIManager.OnPointDownBtn",
/// "target": {"ref": ...}, "arg": ...}]. Without a target the first object of the file that
/// carries the component is bound.
bool DecodeListeners(const Json& j, DecodeContext& ctx, std::vector<ListenerBinding>& out);
/// Adds a listener per binding to `out` (after clearing it).
void ApplyListeners(const std::vector<ListenerBinding>& bindings, const BuildContext& b, ListenerList& out);

template <>
struct FieldCodec<ListenerList> {
    using Stored = std::vector<ListenerBinding>;
    static TypeDesc Describe(const Registry&) { return {ValueKind::Listeners}; }
    static bool Decode(const Json& j, DecodeContext& ctx, Stored& out) { return DecodeListeners(j, ctx, out); }
    static void Apply(const Stored& s, const BuildContext& b, ListenerList& out) { ApplyListeners(s, b, out); }
};

// --- Structs of fields -----------------------------------------------------------------------

/// Member values of a struct as a file gives them (only the members the file sets).
struct StructValues {
    const StructType* type = nullptr;
    std::vector<std::pair<std::size_t, std::shared_ptr<const StoredValue>>> members;
};
/// The name of the struct type registered for `type`; throws std::logic_error when none is.
std::string StructTypeName(const Registry& registry, std::type_index type);
/// Reads a struct value {"member": value, ...} of the struct type registered for `type`.
bool DecodeStruct(std::type_index type, const Json& j, DecodeContext& ctx, StructValues& out);
/// Sets the members that `values` holds on `owner` (a freshly defaulted struct).
void ApplyStruct(const StructValues& values, const BuildContext& b, void* owner);

/// The codec of a struct S whose members were registered with `Registry::Struct<S>`; every
/// struct marked with `kFieldStruct` beside its definition (see field_kinds.hpp) has it.
template <class S>
struct StructCodec {
    using Stored = StructValues;
    static TypeDesc Describe(const Registry& r) { return {ValueKind::Struct, StructTypeName(r, typeid(S))}; }
    static bool Decode(const Json& j, DecodeContext& ctx, Stored& out) { return DecodeStruct(typeid(S), j, ctx, out); }
    static void Apply(const Stored& s, const BuildContext& b, S& out) {
        out = S{};
        ApplyStruct(s, b, &out);
    }
};

template <class S>
    requires kFieldStruct<S>
struct FieldCodec<S> : StructCodec<S> {};

// --- The registry's tables of value operations ------------------------------------------------

/// How the registry reads, sets and writes the values of one C++ type: plain functions made
/// from the type's codec, one table per type, which every field and handler argument of that
/// type shares.
struct ValueOps {
    /// The kind of value, for messages and the Tiled project.
    TypeDesc (*describe)(const Registry&) = nullptr;
    /// Reads a value; nullptr after recording the problem in `ctx`.
    std::shared_ptr<const StoredValue> (*decode)(const Json&, DecodeContext&) = nullptr;
    /// Sets `*value` (a V) from a value `decode` returned.
    void (*apply)(const StoredValue&, const BuildContext&, void* value) = nullptr;
    /// `*value` (a V) as JSON, for defaults; nullptr when the kind cannot be written.
    Json (*encode)(const void* value, const Registry&) = nullptr;
};

/// The functions of the `ValueOps` table of V, made from `FieldCodec<V>`.
template <class V>
struct CodecOps {
    using Codec = FieldCodec<V>;
    using Stored = typename Codec::Stored;
    static TypeDesc Describe(const Registry& r) { return Codec::Describe(r); }
    static std::shared_ptr<const StoredValue> Decode(const Json& j, DecodeContext& ctx) {
        Stored s{};
        if (!Codec::Decode(j, ctx, s)) return nullptr;
        return std::make_shared<StoredAs<Stored>>(std::move(s));
    }
    static void Apply(const StoredValue& v, const BuildContext& b, void* value) {
        Codec::Apply(static_cast<const StoredAs<Stored>&>(v).value, b, *static_cast<V*>(value));
    }
    static Json Encode(const void* value, const Registry& r) { return Codec::Encode(*static_cast<const V*>(value), r); }
    /// The table.
    static constexpr ValueOps Table() {
        ValueOps ops;
        ops.describe = &Describe;
        ops.decode = &Decode;
        ops.apply = &Apply;
        if constexpr (requires(const V& v, const Registry& r) { Codec::Encode(v, r); }) ops.encode = &Encode;
        return ops;
    }
};

/// The one table of value operations of V. The tables of the engine's common kinds are built
/// once in the engine (declared below); every other kind gets its table where it is used.
template <class V>
const ValueOps& ValueOpsOf() {
    static constexpr ValueOps ops = CodecOps<V>::Table();
    return ops;
}

template <> const ValueOps& ValueOpsOf<int>();
template <> const ValueOps& ValueOpsOf<float>();
template <> const ValueOps& ValueOpsOf<bool>();
template <> const ValueOps& ValueOpsOf<std::string>();
template <> const ValueOps& ValueOpsOf<Vec2>();
template <> const ValueOps& ValueOpsOf<Vec3>();
template <> const ValueOps& ValueOpsOf<Color>();
template <> const ValueOps& ValueOpsOf<ObjectRef>();
template <> const ValueOps& ValueOpsOf<Ref<Transform>>();
template <> const ValueOps& ValueOpsOf<PrefabRef>();
template <> const ValueOps& ValueOpsOf<ObjectOrTemplate>();
template <> const ValueOps& ValueOpsOf<ListenerList>();
template <> const ValueOps& ValueOpsOf<std::vector<int>>();
template <> const ValueOps& ValueOpsOf<std::vector<float>>();
template <> const ValueOps& ValueOpsOf<std::vector<std::string>>();
template <> const ValueOps& ValueOpsOf<std::vector<Vec2>>();
template <> const ValueOps& ValueOpsOf<std::vector<Vec3>>();
template <> const ValueOps& ValueOpsOf<std::vector<std::vector<Vec2>>>();
template <> const ValueOps& ValueOpsOf<std::vector<ObjectRef>>();
template <> const ValueOps& ValueOpsOf<std::vector<PrefabRef>>();

}  // namespace jf
