#pragma once
// The templates of a content folder: `prefabs/NAME.json` (template "NAME", sub-folders give
// "enemies/walker"), the level maps `levels/level_NN.tmj` (template "level_NN", in number
// order) and the scene files `scenes/NAME.json`. Each template is parsed once, on first use,
// and shared by every instance; lookups may come from the loader thread.
//
// Each problem is kept with the file that has it. A file that only uses a broken template
// gets one short line saying so; the broken template's own problems stay with its file. A
// broken level is reported on its own: a scene whose template list names it still loads,
// with that entry empty, so the other levels play.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/registry.hpp"
#include "platform/content/template.hpp"

namespace jf {

/// What a level map's name says by the naming rule: `level_NN.tmj` is level NN (1 and up).
struct LevelFileName {
    int number = 0;      ///< the level number when `error` is empty
    std::string error;   ///< why the name does not follow the rule ("" when it does)

    /// True when the name follows the rule.
    bool ok() const { return error.empty(); }
};

/// Reads a level map's file name ("level_07.tmj") or template name ("level_07"). Any other
/// name, a number 0 and a number too large for the game are errors, never exceptions.
LevelFileName ReadLevelFileName(std::string_view name);

/// The templates, levels and scenes of one content folder.
class TemplateLibrary final : public TemplateSource {
public:
    /// A library reading `contentDir` (holding prefabs/, levels/, scenes/) with `registry`,
    /// which must outlive it.
    TemplateLibrary(const Registry& registry, std::filesystem::path contentDir);
    ~TemplateLibrary() override;
    TemplateLibrary(const TemplateLibrary&) = delete;
    TemplateLibrary& operator=(const TemplateLibrary&) = delete;

    /// A library of `contentDir` with every template and level parsed; the problems found go
    /// to `errors` (the broken files are left out, the rest is usable).
    static std::shared_ptr<TemplateLibrary> Load(const Registry& registry, std::filesystem::path contentDir,
                                                 std::vector<ContentError>& errors);

    /// The registry files are read with.
    const Registry& registry() const { return reg; }
    /// The content folder.
    const std::filesystem::path& contentDir() const { return root; }

    /// The template (or level) named `name`, parsed on first use; nullptr when it does not
    /// exist or has errors, which are then appended to `errors` when given: the problems of
    /// its own file, where the use of another broken template is one short line.
    std::shared_ptr<const Template> Get(std::string_view name, std::vector<ContentError>* errors = nullptr);
    /// `Get` for the parser: the reason in `why` when there is no usable template.
    std::shared_ptr<const Template> FindTemplate(std::string_view name, std::string& why) override;
    /// True for a level (a name that follows the level naming rule and is no template of
    /// prefabs/) that could not be loaded: a field naming it stays empty.
    bool ReportedApart(std::string_view name) override;
    /// Parses every template and level; returns every problem found, file by file, each once.
    std::vector<ContentError> LoadAll();
    /// Every problem that keeps template or level `name` from loading: those of the broken
    /// templates it uses (and theirs), then its own, each once. Empty when it loads.
    std::vector<ContentError> ProblemsOf(std::string_view name);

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
    /// Names of the level maps on disk that follow the naming rule ("level_01"...), in level
    /// number order.
    std::vector<std::string> LevelNames() const;
    /// Names of the scene files on disk, sorted.
    std::vector<std::string> SceneNames() const;
    /// The levels in level number order (entry i is the (i + 1)-th level), each parsed once;
    /// a broken level keeps its place as nullptr and its problems go to `errors` when given.
    std::vector<PrefabRef> Levels(std::vector<ContentError>* errors = nullptr);
    /// The file template `name` is read from.
    std::filesystem::path TemplatePath(std::string_view name) const;
    /// The file level `name` is read from.
    std::filesystem::path LevelPath(std::string_view name) const;
    /// The solution replay of level `name` (beside its map, `levels/level_NN.replay`).
    std::filesystem::path ReplayPath(std::string_view name) const;
    /// The file scene `name` is read from.
    std::filesystem::path ScenePath(std::string_view name) const;

    /// Parses scene `nameOrPath` (a name in scenes/, or a path to a .json file) with every
    /// root object; nullptr with `errors` when anything in it is wrong (then `errors` also
    /// holds the problems of the broken templates it uses). `progress` as for `ParseOptions`.
    /// A level that a template field names but that cannot be loaded leaves that field empty;
    /// its problems go to `levelProblems` when given, otherwise to the error log, each problem
    /// once for the life of the library. Scenes are not kept: each call reads the file again.
    std::shared_ptr<const Template> LoadScene(std::string_view nameOrPath, std::vector<ContentError>& errors,
                                              std::function<bool(float)> progress = {},
                                              std::vector<ContentError>* levelProblems = nullptr);

private:
    struct State;

    std::string Label(const std::filesystem::path& p) const { return p.generic_string(); }
    std::shared_ptr<const Template> ParseTemplateJson(const Json& doc, const std::string& name, const std::string& file,
                                                      std::vector<ContentError>& errors);
    std::shared_ptr<const Template> ParseLevelJson(const Json& map, const std::string& name,
                                                   const std::filesystem::path& path, std::vector<ContentError>& errors);
    void ReportLevels(const std::vector<std::string>& levels, std::vector<ContentError>* out);

    const Registry& reg;
    std::filesystem::path root;
    std::unique_ptr<State> state;
};

}  // namespace jf
