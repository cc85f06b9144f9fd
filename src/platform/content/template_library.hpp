#pragma once
// The templates of a content folder: `prefabs/NAME.json` (template "NAME", sub-folders give
// "enemies/walker"), the level maps `levels/level_NN.tmj` (template "level_NN", in number
// order) and the scene files `scenes/NAME.json`. Each template is parsed once, on first use,
// and shared by every instance; lookups may come from the loader thread.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/registry.hpp"
#include "platform/content/template.hpp"

namespace jf {

/// The templates, levels and scenes of one content folder.
class TemplateLibrary final : public TemplateSource {
public:
    /// A library reading `contentDir` (holding prefabs/, levels/, scenes/) with `registry`,
    /// which must outlive it.
    TemplateLibrary(const Registry& registry, std::filesystem::path contentDir);

    /// A library of `contentDir` with every template and level parsed; the problems found go
    /// to `errors` (the broken files are left out, the rest is usable).
    static std::shared_ptr<TemplateLibrary> Load(const Registry& registry, std::filesystem::path contentDir,
                                                 std::vector<ContentError>& errors);

    /// The registry files are read with.
    const Registry& registry() const { return reg; }
    /// The content folder.
    const std::filesystem::path& contentDir() const { return root; }

    /// The template (or level) named `name`, parsed on first use; nullptr when it does not exist
    /// or has errors, which are then appended to `errors` when given.
    std::shared_ptr<const Template> Get(std::string_view name, std::vector<ContentError>* errors = nullptr);
    /// `Get` for the parser: the reason in `why` when there is no usable template.
    std::shared_ptr<const Template> FindTemplate(std::string_view name, std::string& why) override;
    /// Parses every template and level; returns every problem found, file by file.
    std::vector<ContentError> LoadAll();

    /// Adds a template read from JSON text under `name` (shown as `file` in messages);
    /// nullptr when it has errors.
    std::shared_ptr<const Template> AddTemplate(std::string name, std::string_view jsonText, std::string file,
                                                std::vector<ContentError>& errors);
    /// Adds a level read from a Tiled map given as JSON text (tilesets are found relative to
    /// `path`); nullptr when it has errors.
    std::shared_ptr<const Template> AddLevel(std::string name, std::string_view tmjText, const std::filesystem::path& path,
                                             std::vector<ContentError>& errors);

    /// Names of the template files on disk, sorted.
    std::vector<std::string> TemplateNames() const;
    /// Names of the level maps on disk ("level_01"...), in level number order.
    std::vector<std::string> LevelNames() const;
    /// Names of the scene files on disk, sorted.
    std::vector<std::string> SceneNames() const;
    /// The levels in level number order (entry i is level number i + 1), each parsed once;
    /// a broken level is left out and its problems go to `errors` when given.
    std::vector<PrefabRef> Levels(std::vector<ContentError>* errors = nullptr);
    /// The file template `name` is read from.
    std::filesystem::path TemplatePath(std::string_view name) const;
    /// The file level `name` is read from.
    std::filesystem::path LevelPath(std::string_view name) const;
    /// The file scene `name` is read from.
    std::filesystem::path ScenePath(std::string_view name) const;

    /// Parses scene `nameOrPath` (a name in scenes/, or a path to a .json file) with every
    /// root object; nullptr with `errors` when anything in it is wrong. `progress` as for
    /// `ParseOptions`. Scenes are not kept: each call reads the file again.
    std::shared_ptr<const Template> LoadScene(std::string_view nameOrPath, std::vector<ContentError>& errors,
                                              std::function<bool(float)> progress = {});

private:
    struct Entry {
        std::shared_ptr<const Template> templ;
        std::vector<ContentError> errors;
        bool loading = false;
    };

    std::string Label(const std::filesystem::path& p) const { return p.generic_string(); }
    std::shared_ptr<const Template> ParseTemplateJson(const Json& doc, const std::string& name, const std::string& file,
                                                      std::vector<ContentError>& errors);
    std::shared_ptr<const Template> ParseLevelJson(const Json& map, const std::string& name,
                                                   const std::filesystem::path& path, std::vector<ContentError>& errors);
    std::shared_ptr<const Template> Store(const std::string& name, std::shared_ptr<const Template> t,
                                          std::vector<ContentError> errors);

    const Registry& reg;
    std::filesystem::path root;
    std::recursive_mutex mutex;
    std::map<std::string, Entry, std::less<>> entries;
};

}  // namespace jf
