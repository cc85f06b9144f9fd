/*
 * Converts the JSON values of content files into typed values, and applies those that need live
 * objects in a second step. While decoding, a DecodeContext resolves references to node numbers,
 * so component slots and handler bindings are stored as node and component indices. Once objects
 * exist, a BuildContext turns those indices into pointers. Decoders report a problem through
 * DecodeContext::Fail and return false; those for handler lists and structs carry on after a bad
 * entry, so one pass can report several problems. Type-erased lookups go through the registry by
 * type_index, which is why types must be registered before fields use them.
 */
#include "platform/content/field_codec.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/content/registry.hpp"

namespace jf {

namespace {

// Appends the JSON text of `value` to `out` until `out` is longer than `limit`: a value of any
// size or depth costs no more than the excerpt (each level of nesting adds a character, so
// the recursion ends within `limit` levels).
void AppendExcerpt(const Json& value, std::string& out, std::size_t limit) {
    // The test is strictly "longer than", so a text of exactly `limit` bytes is still shown whole,
    // and a longer one tells ShowValue that it has to be cut.
    if (out.size() > limit) return;
    if (value.is_string()) {
        // Borrowed by reference, so a huge string is not copied. Its first limit + 1 bytes are
        // enough to push `out` past the limit.
        const std::string& s = value.get_ref<const std::string&>();
        // A cut may split a character: `replace` keeps the text printable.
        out += Json(s.substr(0, limit + 1)).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& e : value) {
            if (out.size() > limit) return;
            if (!first) out += ',';
            first = false;
            AppendExcerpt(e, out, limit);
        }
        out += ']';
        return;
    }
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (out.size() > limit) return;
            if (!first) out += ',';
            first = false;
            // Keys take the same path as string values, so a very long key is cut and escaped too.
            AppendExcerpt(Json(it.key()), out, limit);
            out += ':';
            AppendExcerpt(it.value(), out, limit);
        }
        out += '}';
        return;
    }
    out += value.dump();
}

// `text` cut to at most `length` bytes without splitting a UTF-8 character.
std::string CutText(const std::string& text, std::size_t length) {
    // A text that fits is returned whole, which also keeps `text[length]` in range below.
    // Otherwise the cut moves back while the byte just after it is a UTF-8 continuation byte
    // (10xxxxxx). For the bytes 61 C3 A9 ("aé") and length 2, the byte at 2 is A9, so the cut
    // moves to 1 and "a" remains.
    if (text.size() <= length) return text;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return text.substr(0, length);
}

}  // namespace

// The result is at most 40 bytes: a longer text is cut to 37 and gets three dots, or ends a little
// shorter when the cut would fall inside a character.
std::string ShowValue(const Json& value) {
    constexpr std::size_t kShown = 40;
    std::string text;
    AppendExcerpt(value, text, kShown);
    if (text.size() > kShown) text = CutText(text, kShown - 3) + "...";
    return text;
}

// Copies no more than the first `longest` bytes before cutting, so a very long text costs little.
// With `longest` 10, a 50-byte text keeps up to 7 bytes plus the dots. The test for more than 3
// stops the unsigned subtraction from wrapping round.
std::string ShowText(std::string_view text, std::size_t longest) {
    if (text.size() <= longest) return std::string(text);
    return CutText(std::string(text.substr(0, longest)), longest > 3 ? longest - 3 : 0) + "...";
}

// The range is checked as a double before narrowing, because converting a double beyond float
// range is undefined: 1e39 is refused here. On failure `out` keeps its value.
bool FiniteFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(v);
    return true;
}

// The bound is on the magnitude, so both `largest` and its negative are accepted. A wrong type and
// a number out of range get different messages.
bool DecodeReal(const Json& j, DecodeContext& ctx, double largest, double& out) {
    if (!j.is_number()) return FailExpected(ctx, "number", j);
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > largest) return FailExpected(ctx, "number in range", j);
    out = v;
    return true;
}

bool DecodeIndex(const Json& j, DecodeContext& ctx, int& out) {
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        out = static_cast<int>(j.get<std::uint64_t>());
        return true;
    }
    // is_number_integer is also true for unsigned numbers, so those are excluded here; one that
    // reaches this line was already too large for the first test. Both tests compare in 64 bits
    // before narrowing, so 4294967296 is refused and does not become 0. A number written as 1.0 is
    // a float and fails too.
    if (j.is_number_integer() && !j.is_number_unsigned() && j.get<std::int64_t>() >= 0 &&
        j.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
        out = static_cast<int>(j.get<std::int64_t>());
        return true;
    }
    return FailExpected(ctx, "component index 0 or more", j);
}

// Returns the result of Fail, so a decoder can report a problem and leave in one statement.
bool FailExpected(DecodeContext& ctx, std::string_view what, const Json& got) {
    return ctx.Fail("expected " + std::string(what) + ", got " + ShowValue(got));
}

// --- Enums -----------------------------------------------------------------------------------

std::string EnumTypeName(const Registry& registry, std::type_index type) {
    const EnumType* e = registry.FindEnum(type);
    // A missing enum is a mistake in the registering code and not in a content file, so it is
    // thrown instead of being reported with a file location.
    if (!e) throw std::logic_error("an enum field's enum must be registered with Registry::Enum before the field");
    return e->name;
}

// The enum must be registered, since `e` is used without a test. Names are compared exactly,
// including case, and a number is refused even when it equals one of the enum's values.
bool DecodeEnum(DecodeContext& ctx, std::type_index type, const Json& j, long long& out) {
    const EnumType* e = ctx.registry().FindEnum(type);
    std::string names;
    for (const auto& [n, v] : e->values) names += (names.empty() ? "" : ", ") + n;
    if (j.is_string()) {
        for (const auto& [n, v] : e->values) {
            if (n == j.get<std::string>()) {
                out = v;
                return true;
            }
        }
    }
    return FailExpected(ctx, "one of " + e->name + " (" + names + ")", j);
}

// The first name with this value is used, so if two names share a value, the later one is never
// written. A value without a name is written as its number.
Json EncodeEnum(const Registry& registry, std::type_index type, long long value) {
    if (const EnumType* e = registry.FindEnum(type))
        for (const auto& [n, v] : e->values)
            if (v == value) return n;
    return value;
}

// --- Vectors and colours ---------------------------------------------------------------------

namespace {

// Accepts any mix of spaces, commas and tabs between numbers, so "1, 2" and "1 2" read the same.
// Text without a number succeeds with an empty list; DecodeVector then refuses it by its count.
bool ParseNumberList(const std::string& text, std::vector<float>& out) {
    const char* p = text.c_str();
    while (*p) {
        while (*p == ' ' || *p == ',' || *p == '\t') ++p;
        if (!*p) break;
        // Decimal numbers only: strtof also reads "nan", "inf" and hexadecimal numbers.
        const char* digits = (*p == '-' || *p == '+') ? p + 1 : p;
        // The sign is stepped over for this check alone, since strtof reads from `p`. A lone "."
        // passes here, but strtof then consumes nothing and `end == p` refuses it.
        if (!(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) return false;
        if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return false;
        char* end = nullptr;
        float v = std::strtof(p, &end);
        // The size test comes before the push, so a fourth number fails. A decimal too large for a
        // float comes back from strtof as infinity and is refused as well.
        if (end == p || !std::isfinite(v) || out.size() == 3) return false;
        out.push_back(v);
        p = end;
        // A number has to end at a separator or at the end of the text: "1.5m" stops at the "m"
        // and fails.
        if (*p && *p != ' ' && *p != ',' && *p != '\t') return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which non-ASCII bytes can be.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Accepts a reference to an object, a list, an object with named axes, or text. The last three
// collect their numbers in `v`, whose length is checked once at the end, so a third number is
// refused when `allowZ` is false. `out` is written on success alone.
bool DecodeVector(const Json& j, DecodeContext& ctx, bool allowZ, Vec3& out) {
    const char* what = allowZ ? "vector [x, y, z]" : "vector [x, y]";
    if (DecodeContext::IsReference(j)) {
        int node = -1;
        if (!ctx.ResolveObject(j, node)) return false;
        // Elsewhere an empty reference is a valid "nothing", but here there would be no position
        // to take, so it is an error.
        if (node < 0) return FailExpected(ctx, what, j);
        // The position is copied during decoding, so the field holds plain numbers and does not
        // follow the object afterwards.
        out = ctx.PositionOf(node);
        if (!allowZ) out.z = 0;
        return true;
    }
    std::vector<float> v;
    // Numbers beyond float range would turn into infinities.
    const char* finite = allowZ ? "vector [x, y, z] of finite numbers" : "vector [x, y] of finite numbers";
    if (j.is_array()) {
        if (j.size() > 3) return FailExpected(ctx, what, j);
        for (const Json& e : j) {
            float f = 0.0f;
            if (!e.is_number()) return FailExpected(ctx, what, j);
            if (!FiniteFloat(e, f)) return FailExpected(ctx, finite, j);
            v.push_back(f);
        }
    } else if (j.is_object()) {
        static const char* const axes[] = {"x", "y", "z"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = it.key() == "x" || it.key() == "y" || (allowZ && it.key() == "z");
            if (!known || !it.value().is_number()) return FailExpected(ctx, what, j);
        }
        // An axis left out still adds a 0, so the final length check passes: with `allowZ` false,
        // {"x": 5} gives (5, 0).
        for (int i = 0; i < (allowZ ? 3 : 2); ++i) {
            float f = 0.0f;
            if (j.contains(axes[i]) && !FiniteFloat(j[axes[i]], f)) return FailExpected(ctx, finite, j);
            v.push_back(f);
        }
    } else if (j.is_string()) {
        if (!ParseNumberList(j.get<std::string>(), v)) return FailExpected(ctx, what, j);
    } else {
        return FailExpected(ctx, what, j);
    }
    if (v.size() < 2 || v.size() > (allowZ ? 3u : 2u)) return FailExpected(ctx, what, j);
    out = {v[0], v[1], v.size() > 2 ? v[2] : 0.0f};
    return true;
}

bool DecodeColor(const Json& j, DecodeContext& ctx, Color& out) {
    const char* what = "colour [r, g, b, a] or \"#RRGGBB(AA)\"";
    if (j.is_array()) {
        if (j.size() < 3 || j.size() > 4) return FailExpected(ctx, what, j);
        // Alpha starts at 1, so a list of three channels gives an opaque colour.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return FailExpected(ctx, what, j);
            if (!FiniteFloat(j[i], c[i]) || !(c[i] >= 0.0f && c[i] <= 1.0f))
                return FailExpected(ctx, "colour channels from 0 to 1", j);
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.size() == 7 || s.size() == 9) {
            if (s[0] != '#') return FailExpected(ctx, what, j);
            float c[4] = {1, 1, 1, 1};
            // Runs once per pair of digits after the "#": three times for 7 characters, which
            // leaves alpha at 1, and four times for 9. "#FF8000" gives 255/255, 128/255 and 0/255.
            for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
                if (hi < 0 || lo < 0) return FailExpected(ctx, what, j);
                c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
    }
    return FailExpected(ctx, what, j);
}

// Copies the outline of the referenced object. An empty reference means no shape: the points are
// cleared and decoding succeeds.
bool DecodeShapePoints(const Json& j, DecodeContext& ctx, std::vector<Vec3>& out) {
    int node = -1;
    if (!ctx.ResolveObject(j, node)) return false;
    if (node < 0) {
        out.clear();
        return true;
    }
    return ctx.ShapeOf(node, out);
}

// --- Components and assets -------------------------------------------------------------------

std::string ComponentTypeName(const Registry& registry, std::type_index type, std::string fallback) {
    const ComponentType* t = registry.FindComponent(type);
    return t ? t->name : fallback;
}

// The instance belongs to the type. It lets DecodeComponentSlot ask `isA` about a component type
// before any object of that file exists. It can be null, so callers test it.
const Component* PrototypeOf(const ComponentType& type) { return type.prototype.get(); }

// Finds the component that a field refers to and stores it as a node plus a position in that
// node's component list. Because `isA` is asked about prototypes, a field of an interface type
// matches whichever components implement it. An empty reference succeeds with an empty slot.
bool DecodeComponentSlot(const Json& j, DecodeContext& ctx, std::type_index type, bool (*isA)(const Component&),
                         ComponentSlot& out) {
    int node = -1;
    if (!ctx.ResolveObject(j, node)) return false;
    out = {};
    if (node < 0) return true;
    int wanted = 0;
    if (j.contains("index") && !DecodeIndex(j["index"], ctx, wanted)) return false;
    const auto& types = ctx.ComponentsOf(node);
    int seen = 0;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const Component* proto = PrototypeOf(*types[i]);
        // `seen` counts matching components alone, as && stops before it for the others. If
        // positions 1 and 2 match and index 1 is wanted, position 1 raises `seen` to 1 and
        // position 2 is chosen, so the slot holds 2, not 1.
        if (proto && isA(*proto) && seen++ == wanted) {
            out = {node, static_cast<int>(i)};
            return true;
        }
    }
    // A placed template instance: the one component of the kind that came with it.
    int inside = 0;
    if (wanted == 0) {
        for (int inner : ctx.InstanceNodes(node)) {
            const auto& innerTypes = ctx.ComponentsOf(inner);
            for (std::size_t i = 0; i < innerTypes.size(); ++i) {
                const Component* proto = PrototypeOf(*innerTypes[i]);
                if (!proto || !isA(*proto)) continue;
                // The search goes on after the first match in order to count them. Just one match
                // is accepted; with several, the slot is reset and the message gives their number,
                // so the choice never depends on the order inside the template.
                if (++inside == 1) out = {inner, static_cast<int>(i)};
            }
        }
        if (inside == 1) return true;
        out = {};
    }
    std::string what = ComponentTypeName(ctx.registry(), type, "");
    if (what.empty()) {
        // An interface: name the registered components that implement it.
        for (const ComponentType* t : ctx.registry().components())
            if (t->prototype && isA(*t->prototype)) what += (what.empty() ? "" : " or ") + t->name;
    }
    if (what.empty()) what = "component of the kind this field needs";
    return ctx.Fail("object \"" + ctx.PathOf(node) + "\" has no " +
                    (wanted > 0 ? "component " + std::to_string(wanted) + " of type " : std::string()) + what +
                    (inside > 1 ? ", and its template holds " + std::to_string(inside) + ": point at one of them" : ""));
}

// The index was taken from the file's component list, so it is right only while the built object
// holds its components in that same order. A node without an object gives null.
Component* ComponentAt(const ComponentSlot& slot, const BuildContext& b) {
    GameObject* go = b.Object(slot.node);
    return go ? go->components()[static_cast<std::size_t>(slot.index)].get() : nullptr;
}

std::string AssetKindName(const Registry& registry, std::type_index type) {
    const AssetKindInfo* k = registry.FindAssetKind(type);
    if (!k) throw std::logic_error("an asset field's kind must be registered with Registry::AssetKind before the field");
    return k->name;
}

// `out` is untyped, so it must point to the reference type that `type` stands for: the kind's
// resolver writes through it. The kind must be registered, since `k` is used without a test.
bool ResolveAsset(DecodeContext& ctx, std::type_index type, const std::string& name, void* out) {
    const AssetKindInfo* k = ctx.registry().FindAssetKind(type);
    if (k->resolve(name, out)) return true;
    return ctx.Fail("missing " + k->name + " \"" + name + "\"");
}

// --- Button bindings -------------------------------------------------------------------------

bool DecodeListeners(const Json& j, DecodeContext& ctx, std::vector<ListenerBinding>& out) {
    // A bad entry is skipped and remembered in `ok`, while later entries are still checked. On
    // failure `out` can therefore hold the bindings that did decode.
    out.clear();
    if (!j.is_array()) return FailExpected(ctx, "list of handlers", j);
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        FieldScope scope(ctx, "[" + std::to_string(i) + "]");
        const Json& e = j[i];
        std::string call;
        const Json* target = nullptr;
        const Json* arg = nullptr;
        if (e.is_string()) {
            call = e.get<std::string>();
        } else if (e.is_object() && e.contains("call") && e["call"].is_string()) {
            call = e["call"].get<std::string>();
            for (auto it = e.begin(); it != e.end(); ++it) {
                if (it.key() == "target") target = &it.value();
                else if (it.key() == "arg") arg = &it.value();
                else if (it.key() != "call") {
                    // There is no `continue` here, so the rest of the entry is still checked and
                    // can report a second problem.
                    ok = ctx.Fail("unknown key \"" + it.key() + "\" in a handler binding");
                }
            }
        } else {
            ok = FailExpected(ctx, "handler \"Type.Handler\" or {\"call\": ..., \"target\": ...}", e);
            continue;
        }
        // The text is split at its first dot: "Shop.Open" means handler "Open" of component type
        // "Shop".
        const auto dot = call.find('.');
        if (dot == std::string::npos) {
            ok = FailExpected(ctx, "handler \"Type.Handler\"", e);
            continue;
        }
        const std::string typeName = call.substr(0, dot), methodName = call.substr(dot + 1);
        const ComponentType* type = ctx.registry().FindComponent(typeName);
        if (!type) {
            ok = ctx.Fail("unknown component type \"" + typeName + "\" in handler \"" + call + "\"");
            continue;
        }
        const MethodInfo* method = type->FindMethod(methodName);
        if (!method) {
            ok = ctx.Fail(typeName + " has no handler \"" + methodName + "\"");
            continue;
        }
        int node = -1;
        if (target) {
            if (!ctx.ResolveObject(*target, node)) {
                ok = false;
                continue;
            }
            if (node < 0) {
                ok = FailExpected(ctx, "target object", *target);
                continue;
            }
        } else {
            // Without a target, the context is asked for an object of the file that carries the
            // type.
            node = ctx.FindNodeWith(*type);
            if (node < 0) {
                ok = ctx.Fail("no object in this file carries " + typeName + " for handler \"" + call + "\"");
                continue;
            }
        }
        const auto& types = ctx.ComponentsOf(node);
        int index = -1;
        // Types are compared by identity and not through `isA`, and the first component of that
        // type is taken. A target therefore needs exactly the type named before the dot.
        for (std::size_t c = 0; c < types.size(); ++c)
            if (types[c] == type) {
                index = static_cast<int>(c);
                break;
            }
        if (index < 0) {
            ok = ctx.Fail("object \"" + ctx.PathOf(node) + "\" has no " + typeName + " for handler \"" + call + "\"");
            continue;
        }
        ListenerBinding binding{node, index, method, nullptr};
        // An argument for a handler that takes none is an error. The reverse is allowed: a handler
        // that could take one is then bound with a null argument.
        if (arg && !method->argument) {
            ok = ctx.Fail("handler \"" + call + "\" takes no argument");
            continue;
        }
        if (arg) {
            FieldScope argScope(ctx, ".arg");
            binding.argument = method->decodeArgument(*arg, ctx);
            if (!binding.argument) {
                ok = false;
                continue;
            }
        }
        out.push_back(std::move(binding));
    }
    return ok;
}

// Removes the existing listeners first, so applying the same bindings twice does not make a
// handler run twice. Neither `go` nor the component is tested: the objects of all bound nodes must
// already be built. The decoded argument stays owned by the binding; `bind` gets a plain pointer.
void ApplyListeners(const std::vector<ListenerBinding>& bindings, const BuildContext& b, ListenerList& out) {
    out.RemoveAllListeners();
    for (const ListenerBinding& binding : bindings) {
        GameObject* go = b.Object(binding.node);
        Component& target = *go->components()[static_cast<std::size_t>(binding.component)];
        out.AddListener(binding.method->bind(target, binding.argument.get(), b));
    }
}

// --- Structs ---------------------------------------------------------------------------------

std::string StructTypeName(const Registry& registry, std::type_index type) {
    const StructType* s = registry.FindStruct(type);
    if (!s) throw std::logic_error("a struct field's type must be registered with Registry::Struct before the field");
    return s->name;
}

// Stores just the members that the file gives, each with its own decoded value. Members left out
// are absent from `out`, so ApplyStruct does not touch them and they keep the values they had.
bool DecodeStruct(std::type_index type, const Json& j, DecodeContext& ctx, StructValues& out) {
    const StructType* s = ctx.registry().FindStruct(type);
    out.type = s;
    out.members.clear();
    if (!j.is_object()) return FailExpected(ctx, s->name + " {\"member\": value, ...}", j);
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldScope scope(ctx, "." + it.key());
        const FieldInfo* f = s->FindField(it.key());
        if (!f) {
            ok = ctx.Fail("unknown member of " + s->name);
            continue;
        }
        auto value = f->decode(it.value(), ctx);
        if (!value) {
            ok = false;
            continue;
        }
        // The distance from the start of `fields` is the member's index, by which ApplyStruct
        // finds the same field again. This needs FindField to return a pointer into that vector.
        out.members.emplace_back(static_cast<std::size_t>(f - s->fields.data()), std::move(value));
    }
    return ok;
}

// `owner` is untyped and must point to an object of the struct that `values.type` describes,
// because each field writes through it.
void ApplyStruct(const StructValues& values, const BuildContext& b, void* owner) {
    for (const auto& [index, value] : values.members) values.type->fields[index].apply(*value, b, owner);
}

// --- The tables of the engine's common value kinds -------------------------------------------

namespace {

// Holds the one shared body for the specializations below, with a separate static table for each
// V.
template <class V>
const ValueOps& TableOf() {
    static constexpr ValueOps ops = CodecOps<V>::Table();
    return ops;
}

}  // namespace

// Each kind whose specialization is declared in a header needs its definition in exactly one
// source file; without it, code that uses the kind compiles but does not link.
template <> const ValueOps& ValueOpsOf<int>() { return TableOf<int>(); }
template <> const ValueOps& ValueOpsOf<float>() { return TableOf<float>(); }
template <> const ValueOps& ValueOpsOf<bool>() { return TableOf<bool>(); }
template <> const ValueOps& ValueOpsOf<std::string>() { return TableOf<std::string>(); }
template <> const ValueOps& ValueOpsOf<Vec2>() { return TableOf<Vec2>(); }
template <> const ValueOps& ValueOpsOf<Vec3>() { return TableOf<Vec3>(); }
template <> const ValueOps& ValueOpsOf<Color>() { return TableOf<Color>(); }
template <> const ValueOps& ValueOpsOf<ObjectRef>() { return TableOf<ObjectRef>(); }
template <> const ValueOps& ValueOpsOf<Ref<Transform>>() { return TableOf<Ref<Transform>>(); }
template <> const ValueOps& ValueOpsOf<PrefabRef>() { return TableOf<PrefabRef>(); }
template <> const ValueOps& ValueOpsOf<ObjectOrTemplate>() { return TableOf<ObjectOrTemplate>(); }
template <> const ValueOps& ValueOpsOf<ListenerList>() { return TableOf<ListenerList>(); }
template <> const ValueOps& ValueOpsOf<std::vector<int>>() { return TableOf<std::vector<int>>(); }
template <> const ValueOps& ValueOpsOf<std::vector<float>>() { return TableOf<std::vector<float>>(); }
template <> const ValueOps& ValueOpsOf<std::vector<std::string>>() { return TableOf<std::vector<std::string>>(); }
template <> const ValueOps& ValueOpsOf<std::vector<Vec2>>() { return TableOf<std::vector<Vec2>>(); }
template <> const ValueOps& ValueOpsOf<std::vector<Vec3>>() { return TableOf<std::vector<Vec3>>(); }
template <> const ValueOps& ValueOpsOf<std::vector<std::vector<Vec2>>>() { return TableOf<std::vector<std::vector<Vec2>>>(); }
template <> const ValueOps& ValueOpsOf<std::vector<ObjectRef>>() { return TableOf<std::vector<ObjectRef>>(); }
template <> const ValueOps& ValueOpsOf<std::vector<PrefabRef>>() { return TableOf<std::vector<PrefabRef>>(); }

}  // namespace jf
