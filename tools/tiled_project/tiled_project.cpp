// Writes content/jestfall.tiled-project and content/objecttypes.json from the registry, each
// only when its content changed (the build runs this after every change to the game code).

#include <iostream>
#include <string>

#include "core/game_content.hpp"
#include "platform/content/template_library.hpp"
#include "platform/content/tiled_project.hpp"

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : JF_SOURCE_CONTENT_DIR;
    jf::GameContent content(dir);
    std::string error;
    std::string project = dir + "/jestfall.tiled-project";
    if (!jf::WriteTiledProject(content.registry(), project, content.library()->TemplateNames(), &error)) {
        std::cerr << "tiled_project: " << error << "\n";
        return 1;
    }
    return 0;
}
