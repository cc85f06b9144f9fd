// The Tiled project file comes from the registry: enums, structs and components become custom
// property types with their fields' kinds and defaults.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/content/json_file.hpp"
#include "platform/content/tiled_project.hpp"
#include "test_components.hpp"

namespace jf::test {
namespace {

// Builds Tiled project data from a registry filled with the test components and checks it in
// memory and on disk. The lookup helpers search the JSON by name and return a pointer into it, or
// null when the name is absent, so the JSON has to outlive what they return. The first test
// compares whole member objects; the later two write to a temporary directory, read the files back
// and look at their content and write times.
const Json* FindType(const Json& project, const std::string& name) {
    for (const Json& t : project["propertyTypes"])
        if (t["name"] == name) return &t;
    return nullptr;
}

// Null means the type has no such member, which the first test also uses to show that certain
// fields are left out.
const Json* FindMember(const Json& type, const std::string& name) {
    for (const Json& m : type["members"])
        if (m["name"] == name) return &m;
    return nullptr;
}

TEST(TiledProject, DeclaresEveryFieldWithItsKindAndDefault) {
    Registry registry;
    RegisterTestComponents(registry);
    // Held in a named local because kind, gadget, layer and each m point into it; a temporary
    // would leave them dangling.
    const Json project = TiledProjectJson(registry);

    const Json* kind = FindType(project, "eKind");
    ASSERT_TRUE(kind);
    EXPECT_EQ((*kind)["type"], "enum");
    // Array equality includes order, so swapped enumerators fail as well as missing ones.
    EXPECT_EQ((*kind)["values"], Json::array({"Plain", "Fancy", "Tricky"}));

    const Json* gadget = FindType(project, "Gadget");
    ASSERT_TRUE(gadget);
    EXPECT_EQ((*gadget)["type"], "class");
    struct Expected {
        const char* field;
        Json member;
    };
    // Each row holds the complete member object. The enum default is the name "Plain" rather than
    // a number, and a struct default is a nested object with one entry per field.
    const Expected expected[] = {
        {"count", {{"name", "count"}, {"type", "int"}, {"value", 1}}},
        {"speed", {{"name", "speed"}, {"type", "float"}, {"value", 1.5}}},
        {"isOn", {{"name", "isOn"}, {"type", "bool"}, {"value", true}}},
        {"label", {{"name", "label"}, {"type", "string"}, {"value", "none"}}},
        {"kind", {{"name", "kind"}, {"type", "string"}, {"propertyType", "eKind"}, {"value", "Plain"}}},
        {"target", {{"name", "target"}, {"type", "class"}, {"propertyType", "Vec3"}, {"value", {{"x", 0.0}, {"y", 0.0}, {"z", 0.0}}}}},
        {"tint", {{"name", "tint"}, {"type", "color"}, {"value", "#ffffffff"}}},
        {"other", {{"name", "other"}, {"type", "object"}, {"value", 0}}},
        {"marker", {{"name", "marker"}, {"type", "object"}, {"value", 0}}},
        {"path", {{"name", "path"}, {"type", "object"}, {"value", 0}}},
        {"spawn", {{"name", "spawn"}, {"type", "file"}, {"value", ""}}},
        {"sprite", {{"name", "sprite"}, {"type", "string"}, {"value", ""}}},
    };
    for (const Expected& e : expected) {
        const Json* m = FindMember(*gadget, e.field);
        // Fatal because m is dereferenced next; the first missing field ends the whole test.
        ASSERT_TRUE(m) << e.field;
        EXPECT_EQ(*m, e.member) << e.field;
    }
    // Lists of references and button bindings have no Tiled property type.
    EXPECT_FALSE(FindMember(*gadget, "extras"));
    EXPECT_FALSE(FindMember(*gadget, "onClick"));

    const Json* layer = FindType(project, "TilemapLayer");
    ASSERT_TRUE(layer);
    EXPECT_TRUE(FindMember(*layer, "solid"));
}

TEST(TiledProject, WritesTheProjectAndTheObjectTypes) {
    Registry registry;
    RegisterTestComponents(registry);
    TempDir dir("tiled_project");
    // Only the project path is passed; the object types are expected beside it under their own
    // file name.
    ASSERT_TRUE(WriteTiledProject(registry, dir.path / "jestfall.tiled-project", {"box", "coin"}));
    std::vector<ContentError> errors;
    auto project = ReadJsonFile(dir.path / "jestfall.tiled-project", "project", errors);
    auto types = ReadJsonFile(dir.path / "objecttypes.json", "types", errors);
    ASSERT_TRUE(project && types) << JoinErrors(errors);
    EXPECT_EQ(*project, TiledProjectJson(registry));
    EXPECT_EQ((*project)["objectTypesFile"], "objecttypes.json");
    // The size must hold before index 1, the second name given, can be read.
    ASSERT_EQ(types->size(), 2u);
    EXPECT_EQ((*types)[1]["name"], "coin");
}

TEST(TiledProject, RewritesOnlyTheFilesWhoseContentChanged) {
    Registry registry;
    RegisterTestComponents(registry);
    TempDir dir("tiled_project_rewrite");
    const auto project = dir.path / "jestfall.tiled-project", types = dir.path / "objecttypes.json";
    ASSERT_TRUE(WriteTiledProject(registry, project, {"box"}));
    // A day-old stamp makes a rewrite visible: a new write lands near the present, whereas two
    // writes in quick succession might carry equal times.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(project, old);
    std::filesystem::last_write_time(types, old);

    // The registry is the same, so the project content is too; only the template list grows, from
    // one name to two.
    ASSERT_TRUE(WriteTiledProject(registry, project, {"box", "coin"}));
    EXPECT_EQ(std::filesystem::last_write_time(project), old) << "an unchanged project file was written again";
    EXPECT_NE(std::filesystem::last_write_time(types), old) << "the new template list was not written";
    std::vector<ContentError> errors;
    auto written = ReadJsonFile(types, "types", errors);
    ASSERT_TRUE(written) << JoinErrors(errors);
    EXPECT_EQ(*written, TiledObjectTypesJson({"box", "coin"}));
}

}  // namespace
}  // namespace jf::test
