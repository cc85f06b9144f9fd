#include "platform/content/content_check.hpp"

#include <algorithm>
#include <map>

#include "platform/content/template_library.hpp"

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
            numbers[std::stoi(stem.substr(6))].push_back(stem);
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
