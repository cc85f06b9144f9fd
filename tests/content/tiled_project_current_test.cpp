// The Tiled project file shipped with the levels declares exactly what the game registers, so
// the editor offers every field a level designer may set.

#include <gtest/gtest.h>

#include <fstream>

#include "core/game_content.hpp"
#include "platform/content/template_library.hpp"
#include "platform/content/tiled_project.hpp"

namespace jf {
namespace {

Json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return Json::parse(in, nullptr, false);
}

TEST(TiledProject, ShippedProjectMatchesTheRegistry) {
    GameContent content;
    Json shipped = ReadJson(content.contentDir() + "/jestfall.tiled-project");
    Json types = ReadJson(content.contentDir() + "/objecttypes.json");
    EXPECT_EQ(shipped, TiledProjectJson(content.registry()))
        << "content/jestfall.tiled-project is out of date: run build/dev/tools/tiled_project/tiled_project";
    EXPECT_EQ(types, TiledObjectTypesJson(content.library()->TemplateNames()))
        << "content/objecttypes.json is out of date: run build/dev/tools/tiled_project/tiled_project";
}

}  // namespace
}  // namespace jf
