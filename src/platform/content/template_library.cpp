#include "platform/content/template_library.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/content/json_file.hpp"
#include "platform/content/tiled_map.hpp"

namespace jf {

namespace fs = std::filesystem;

namespace {

// The level number of "level_NN", or -1 for any other name (and for a number beyond int).
int LevelNumber(const std::string& stem) {
    if (stem.rfind("level_", 0) != 0 || stem.size() == 6) return -1;
    for (std::size_t i = 6; i < stem.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(stem[i]))) return -1;
    int n = -1;
    if (std::from_chars(stem.data() + 6, stem.data() + stem.size(), n).ec != std::errc()) return -1;
    return n;
}

std::vector<std::string> JsonNamesIn(const fs::path& dir, bool recursive) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return names;
    auto add = [&](const fs::directory_entry& e) {
        if (!e.is_regular_file() || e.path().extension() != ".json") return;
        fs::path rel = e.path().lexically_relative(dir);
        rel.replace_extension();
        names.push_back(rel.generic_string());
    };
    if (recursive)
        for (const auto& e : fs::recursive_directory_iterator(dir, ec)) add(e);
    else
        for (const auto& e : fs::directory_iterator(dir, ec)) add(e);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TemplateLibrary::TemplateLibrary(const Registry& registry, fs::path contentDir) : reg(registry), root(std::move(contentDir)) {}

std::shared_ptr<TemplateLibrary> TemplateLibrary::Load(const Registry& registry, fs::path contentDir,
                                                       std::vector<ContentError>& errors) {
    auto library = std::make_shared<TemplateLibrary>(registry, std::move(contentDir));
    auto found = library->LoadAll();
    errors.insert(errors.end(), found.begin(), found.end());
    return library;
}

fs::path TemplateLibrary::TemplatePath(std::string_view name) const { return root / "prefabs" / (std::string(name) + ".json"); }

fs::path TemplateLibrary::LevelPath(std::string_view name) const { return root / "levels" / (std::string(name) + ".tmj"); }

fs::path TemplateLibrary::ScenePath(std::string_view name) const { return root / "scenes" / (std::string(name) + ".json"); }

std::shared_ptr<const Template> TemplateLibrary::Get(std::string_view name, std::vector<ContentError>* errors) {
    std::lock_guard lock(mutex);
    if (auto it = entries.find(name); it != entries.end()) {
        if (errors && !it->second.templ) {
            if (it->second.loading)
                errors->push_back({"", "", "", "", "template \"" + std::string(name) + "\" contains itself"});
            else
                errors->insert(errors->end(), it->second.errors.begin(), it->second.errors.end());
        }
        return it->second.templ;
    }
    const std::string key(name);
    std::error_code ec;
    const fs::path prefab = TemplatePath(name), level = LevelPath(name);
    const bool isPrefab = fs::is_regular_file(prefab, ec);
    if (!isPrefab && !fs::is_regular_file(level, ec)) {
        if (errors) errors->push_back({"", "", "", "", "unknown template \"" + key + "\""});
        return nullptr;
    }
    entries[key].loading = true;
    std::vector<ContentError> found;
    std::shared_ptr<const Template> t;
    if (isPrefab) {
        if (auto doc = ReadJsonFile(prefab, Label(prefab), found)) t = ParseTemplateJson(*doc, key, Label(prefab), found);
    } else {
        if (auto map = ReadJsonFile(level, Label(level), found)) t = ParseLevelJson(*map, key, level, found);
    }
    if (errors) errors->insert(errors->end(), found.begin(), found.end());
    return Store(key, std::move(t), std::move(found));
}

std::shared_ptr<const Template> TemplateLibrary::FindTemplate(std::string_view name, std::string& why) {
    std::vector<ContentError> found;
    auto t = Get(name, &found);
    if (t) return t;
    if (found.empty()) why = "template \"" + std::string(name) + "\" could not be loaded";
    else if (found.front().file.empty()) why = found.front().message;
    else why = "template \"" + std::string(name) + "\" has errors (" + found.front().What() + ")";
    return nullptr;
}

std::shared_ptr<const Template> TemplateLibrary::Store(const std::string& name, std::shared_ptr<const Template> t,
                                                       std::vector<ContentError> errors) {
    std::lock_guard lock(mutex);
    Entry& e = entries[name];
    e.templ = std::move(t);
    e.errors = std::move(errors);
    e.loading = false;
    return e.templ;
}

std::shared_ptr<const Template> TemplateLibrary::ParseTemplateJson(const Json& doc, const std::string& name,
                                                                   const std::string& file,
                                                                   std::vector<ContentError>& errors) {
    ParseOptions options;
    options.file = file;
    options.name = name;
    options.registry = &reg;
    options.templates = this;
    options.singleRoot = true;
    return Template::Parse(doc, options, errors);
}

std::shared_ptr<const Template> TemplateLibrary::ParseLevelJson(const Json& map, const std::string& name,
                                                                const fs::path& path, std::vector<ContentError>& errors) {
    TiledMapOptions options;
    options.file = Label(path);
    options.path = path;
    options.name = name;
    options.registry = &reg;
    options.templates = this;
    options.prefabDir = root / "prefabs";
    auto doc = ConvertTiledMap(map, options, errors);
    if (!doc) return nullptr;
    return ParseTemplateJson(*doc, name, options.file, errors);
}

std::shared_ptr<const Template> TemplateLibrary::AddTemplate(std::string name, std::string_view jsonText, std::string file,
                                                             std::vector<ContentError>& errors) {
    std::lock_guard lock(mutex);
    entries[name].loading = true;
    std::vector<ContentError> found;
    std::shared_ptr<const Template> t;
    if (auto doc = ParseJsonText(jsonText, file, found)) t = ParseTemplateJson(*doc, name, file, found);
    errors.insert(errors.end(), found.begin(), found.end());
    return Store(name, std::move(t), std::move(found));
}

std::shared_ptr<const Template> TemplateLibrary::AddLevel(std::string name, std::string_view tmjText, const fs::path& path,
                                                          std::vector<ContentError>& errors) {
    std::lock_guard lock(mutex);
    entries[name].loading = true;
    std::vector<ContentError> found;
    std::shared_ptr<const Template> t;
    if (auto map = ParseJsonText(tmjText, Label(path), found)) t = ParseLevelJson(*map, name, path, found);
    errors.insert(errors.end(), found.begin(), found.end());
    return Store(name, std::move(t), std::move(found));
}

std::vector<ContentError> TemplateLibrary::LoadAll() {
    std::vector<ContentError> errors;
    for (const std::string& name : TemplateNames()) Get(name, &errors);
    for (const std::string& name : LevelNames()) Get(name, &errors);
    // A file whose errors were reported while another file nested it is reported once only.
    std::vector<ContentError> unique;
    for (ContentError& e : errors) {
        bool seen = std::any_of(unique.begin(), unique.end(), [&e](const ContentError& u) { return u.What() == e.What(); });
        if (!seen) unique.push_back(std::move(e));
    }
    return unique;
}

std::vector<PrefabRef> TemplateLibrary::Levels(std::vector<ContentError>* errors) {
    std::vector<PrefabRef> levels;
    for (const std::string& name : LevelNames())
        if (auto t = Get(name, errors)) levels.push_back(std::move(t));
    return levels;
}

std::vector<std::string> TemplateLibrary::TemplateNames() const { return JsonNamesIn(root / "prefabs", true); }

std::vector<std::string> TemplateLibrary::SceneNames() const { return JsonNamesIn(root / "scenes", false); }

std::vector<std::string> TemplateLibrary::LevelNames() const {
    std::vector<std::pair<int, std::string>> levels;
    std::error_code ec;
    if (fs::is_directory(root / "levels", ec))
        for (const auto& e : fs::directory_iterator(root / "levels", ec)) {
            if (!e.is_regular_file() || e.path().extension() != ".tmj") continue;
            const std::string stem = e.path().stem().string();
            if (int n = LevelNumber(stem); n >= 0) levels.emplace_back(n, stem);
        }
    std::sort(levels.begin(), levels.end());
    std::vector<std::string> names;
    for (auto& [n, name] : levels) names.push_back(std::move(name));
    return names;
}

std::shared_ptr<const Template> TemplateLibrary::LoadScene(std::string_view nameOrPath, std::vector<ContentError>& errors,
                                                           std::function<bool(float)> progress) {
    const std::string text(nameOrPath);
    const fs::path path = text.ends_with(".json") ? fs::path(text) : ScenePath(text);
    auto doc = ReadJsonFile(path, Label(path), errors);
    if (!doc) return nullptr;
    ParseOptions options;
    options.file = Label(path);
    options.name = path.stem().string();
    options.registry = &reg;
    options.templates = this;
    options.singleRoot = false;
    options.progress = std::move(progress);
    return Template::Parse(*doc, options, errors);
}

}  // namespace jf
