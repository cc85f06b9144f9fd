/*
 * Describes the registry's types to the Tiled editor as JSON and saves that to disk.
 * TiledProjectJson walks the enums, structs and components; ClassType builds each class from its
 * fields, and Member decides how one field appears, taking defaults from a prototype object.
 * WriteTiledProject sends this JSON and the list of template names through WriteFile, which
 * reports failure through its result and an optional error text.
 */
#include "platform/content/tiled_project.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace jf {

namespace {

// Tiled writes colours as #aarrggbb, so alpha, the last channel of the input, comes first: [1,
// 0.5, 0, 1] becomes "#ffff8000" (0.5 * 255 rounds to 128, hex 80).
std::string TiledColorText(const Json& rgba) {
    auto channel = [&rgba](std::size_t i) {
        // A missing channel counts as 1, so a colour with only three values comes out opaque.
        const double v = i < rgba.size() ? rgba[i].get<double>() : 1.0;
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    // Exactly '#', eight hex digits and the terminating zero; the clamp above keeps each channel
    // to two digits.
    char text[10];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", channel(3), channel(0), channel(1), channel(2));
    return text;
}

// The Tiled member of a field, or nothing for kinds Tiled cannot hold as one property (lists,
// button bindings: designers set list elements as "name[0]", "name[1]" properties).
std::optional<Json> Member(const FieldInfo& f, const void* prototype) {
    Json m = {{"name", f.name}};
    // Stays empty without a prototype or when the field does not encode; the cases below then fall
    // back to a neutral value such as 0, false or "".
    std::optional<Json> def = prototype ? f.encode(prototype) : std::nullopt;
    switch (f.type.kind) {
        case ValueKind::Int: m["type"] = "int"; m["value"] = def ? *def : Json(0); break;
        case ValueKind::Float: m["type"] = "float"; m["value"] = def ? *def : Json(0.0); break;
        case ValueKind::Bool: m["type"] = "bool"; m["value"] = def ? *def : Json(false); break;
        case ValueKind::String:
        case ValueKind::Asset: m["type"] = "string"; m["value"] = def && def->is_string() ? *def : Json(""); break;
        case ValueKind::Enum:
            m["type"] = "string";
            // Tiled finds the enum by this name, so it has to equal the name under which
            // TiledProjectJson lists that enum.
            m["propertyType"] = f.type.name;
            m["value"] = def && def->is_string() ? *def : Json("");
            break;
        case ValueKind::Color: m["type"] = "color"; m["value"] = def ? TiledColorText(*def) : "#ffffffff"; break;
        case ValueKind::Vec2:
        case ValueKind::Vec3: {
            const bool three = f.type.kind == ValueKind::Vec3;
            m["type"] = "class";
            m["propertyType"] = three ? "Vec3" : "Vec2";
            Json v = {{"x", def ? (*def)[0] : Json(0.0)}, {"y", def ? (*def)[1] : Json(0.0)}};
            if (three) v["z"] = def ? (*def)[2] : Json(0.0);
            m["value"] = v;
            break;
        }
        case ValueKind::Object:
        case ValueKind::Component:
        // Tiled stores an object reference as the object's id, and 0 means no object. A reference
        // held by the prototype is not carried over.
        case ValueKind::ObjectOrTemplate: m["type"] = "object"; m["value"] = 0; break;
        case ValueKind::Template: m["type"] = "file"; m["value"] = ""; break;
        // The empty value overrides nothing, so the defaults shown are those of the struct's own
        // class type.
        case ValueKind::Struct: m["type"] = "class"; m["propertyType"] = f.type.name; m["value"] = Json::object(); break;
        case ValueKind::Array:
            // A path: a reference to a polyline object.
            if (f.type.element && (f.type.element->kind == ValueKind::Vec2 || f.type.element->kind == ValueKind::Vec3)) {
                m["type"] = "object";
                m["value"] = 0;
                break;
            }
            // ClassType leaves a field without a member out of the class; the rest of the type is
            // still declared.
            return std::nullopt;
        case ValueKind::Listeners: return std::nullopt;
    }
    return m;
}

Json ClassType(int id, const std::string& name, const std::vector<FieldInfo>& fields, const void* prototype) {
    Json members = Json::array();
    for (const FieldInfo& f : fields)
        if (auto m = Member(f, prototype)) members.push_back(*m);
    return {{"id", id}, {"name", name}, {"type", "class"}, {"members", members}};
}

// Leaves a file that already holds exactly this text untouched, so that regenerating the files
// on every build neither dirties the checkout nor wakes anything that watches them.
bool WriteFile(const std::filesystem::path& path, const Json& json, std::string* error) {
    const std::string text = json.dump(4) + '\n';
    {
        // Binary mode on both streams keeps line endings as they are, so the comparison sees the
        // same bytes that were written. The inner scope closes the reader before the file is
        // opened for writing.
        std::ifstream in(path, std::ios::binary);
        if (in && std::string(std::istreambuf_iterator<char>(in), {}) == text) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    // Catches both a failed open and a failed write, since either leaves the stream in a failed
    // state.
    if (!out) {
        if (error) *error = "cannot write " + path.generic_string();
        return false;
    }
    return true;
}

}  // namespace

Json TiledProjectJson(const Registry& registry, const std::string& objectTypesFile) {
    Json types = Json::array();
    // One counter serves every kind of type, so ids are unique across the file. With two enums,
    // Vec2 gets 3, Vec3 gets 4 and the first struct 5; adding an enum shifts all ids after it.
    int id = 1;
    for (const EnumType& e : registry.enums()) {
        Json values = Json::array();
        // Only the names are kept, to match the "string" storage type; the numeric values do not
        // reach Tiled.
        for (const auto& [n, v] : e.values) values.push_back(n);
        types.push_back({{"id", id++}, {"name", e.name}, {"type", "enum"}, {"storageType", "string"},
                         {"values", values}, {"valuesAsFlags", false}});
    }
    // Vec2 and Vec3 are declared by hand because Member refers to them by these names as class
    // types.
    types.push_back({{"id", id++}, {"name", "Vec2"}, {"type", "class"},
                     {"members", Json::array({{{"name", "x"}, {"type", "float"}, {"value", 0.0}},
                                              {{"name", "y"}, {"type", "float"}, {"value", 0.0}}})}});
    types.push_back({{"id", id++}, {"name", "Vec3"}, {"type", "class"},
                     {"members", Json::array({{{"name", "x"}, {"type", "float"}, {"value", 0.0}},
                                              {{"name", "y"}, {"type", "float"}, {"value", 0.0}},
                                              {{"name", "z"}, {"type", "float"}, {"value", 0.0}}})}});
    for (const StructType* s : registry.structs()) types.push_back(ClassType(id++, s->name, s->fields, s->prototype.get()));
    for (const ComponentType* c : registry.components()) {
        // Fields encode from the pointer that c->owner returns, not from the component pointer
        // itself. Without a prototype the members get the neutral defaults.
        const void* prototype = c->prototype ? c->owner(*c->prototype) : nullptr;
        types.push_back(ClassType(id++, c->name, c->fields, prototype));
    }
    return {{"automappingRulesFile", ""},
            {"commands", Json::array()},
            {"extensionsPath", "extensions"},
            {"folders", Json::array({"."})},
            {"objectTypesFile", objectTypesFile},
            {"propertyTypes", types}};
}

Json TiledObjectTypesJson(const std::vector<std::string>& templateNames) {
    Json types = Json::array();
    for (const std::string& n : templateNames)
        types.push_back({{"name", n}, {"color", "#ffa0a0a4"}, {"properties", Json::array()}});
    return types;
}

bool WriteTiledProject(const Registry& registry, const std::filesystem::path& projectFile,
                       const std::vector<std::string>& templateNames, std::string* error) {
    const std::string objectTypes = "objecttypes.json";
    // The project names the object types file without a directory, which fits because both are
    // written to the same folder. If the first write fails the second is not tried; if the second
    // fails, the project file has already been dealt with.
    return WriteFile(projectFile, TiledProjectJson(registry, objectTypes), error) &&
           WriteFile(projectFile.parent_path() / objectTypes, TiledObjectTypesJson(templateNames), error);
}

}  // namespace jf
