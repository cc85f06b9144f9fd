#include "platform/content/content_check.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/anim/skeleton_data.hpp"
#include "platform/content/template_library.hpp"
#include "platform/physics/layers.hpp"

namespace jf {

namespace fs = std::filesystem;

std::vector<ContentError> CheckContent(const fs::path& dir, const Registry& registry) {
    std::vector<ContentError> errors;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        errors.push_back({dir.generic_string(), "", "", "", "no such content folder"});
        return errors;
    }
    TemplateLibrary library(registry, dir);
    errors = library.LoadAll();

    // Level files: level_NN.tmj, numbered 1, 2, 3... (the number order is the level order).
    std::map<int, std::vector<std::string>> numbers;
    if (fs::is_directory(dir / "levels", ec)) {
        for (const auto& e : fs::directory_iterator(dir / "levels", ec)) {
            if (!e.is_regular_file() || e.path().extension() != ".tmj") continue;
            const std::string stem = e.path().stem().string();
            const bool named = stem.rfind("level_", 0) == 0 && stem.size() > 6 &&
                               std::all_of(stem.begin() + 6, stem.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!named) {
                errors.push_back({e.path().generic_string(), "", "", "", "level maps are named level_NN.tmj"});
                continue;
            }
            int number = 0;
            if (std::from_chars(stem.data() + 6, stem.data() + stem.size(), number).ec != std::errc()) {
                errors.push_back({e.path().generic_string(), "", "", "", "the level number is too large"});
                continue;
            }
            numbers[number].push_back(stem);
        }
    }
    int expected = 1;
    for (const auto& [n, stems] : numbers) {
        if (stems.size() > 1)
            errors.push_back({(dir / "levels").generic_string(), "", "", "", "level " + std::to_string(n) +
                              " has more than one map (" + stems[0] + ", " + stems[1] + ")"});
        if (n != expected)
            errors.push_back({(dir / "levels").generic_string(), "", "", "", "level " + std::to_string(expected) +
                              " is missing (levels are numbered from 1 without gaps)"});
        expected = n + 1;
    }
    for (const std::string& level : library.LevelNames())
        if (fs::is_regular_file(library.TemplatePath(level), ec))
            errors.push_back({library.TemplatePath(level).generic_string(), "", "", "", "a template has the name of level " + level});

    for (const std::string& scene : library.SceneNames()) library.LoadScene(scene, errors);

    // The rest of what the game reads from the folder: the physics layers (the defaults apply
    // without the file) and every skeleton.
    auto fileError = [&errors](const fs::path& file, const std::string& what) {
        const std::string prefix = file.generic_string() + ": ";
        errors.push_back({file.generic_string(), "", "", "", what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what});
    };
    const fs::path layers = dir / "config" / "physics_layers.json";
    if (fs::exists(layers, ec))
        if (LayersLoadResult loaded = Layers::Load(layers.generic_string()); !loaded.ok()) fileError(layers, loaded.error);
    std::vector<fs::path> skeletons;
    if (fs::is_directory(dir / "skeletons", ec))
        for (const auto& e : fs::recursive_directory_iterator(dir / "skeletons", ec))
            if (e.is_regular_file() && e.path().extension() == ".json") skeletons.push_back(e.path());
    std::sort(skeletons.begin(), skeletons.end());
    for (const fs::path& file : skeletons) {
        try {
            SkeletonData::Load(file.generic_string());
        } catch (const SkeletonDataError& e) {
            fileError(file, e.what());
        }
    }
    return errors;
}

int RunContentCheck(const fs::path& dir, const Registry& registry, std::ostream& out) {
    const auto errors = CheckContent(dir, registry);
    for (const ContentError& e : errors) out << e.What() << '\n';
    if (errors.empty()) {
        out << "content in " << dir.generic_string() << " is sound\n";
        return 0;
    }
    out << errors.size() << (errors.size() == 1 ? " problem" : " problems") << " in " << dir.generic_string() << '\n';
    return 1;
}

}  // namespace jf
