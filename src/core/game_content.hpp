#pragma once
// The game's content as one object: the registry of every component, where assets come from,
// the physics layers and the library of templates, levels and scenes. The game, the tests and
// the benchmarks all set a scene up through it.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "platform/physics/layers.hpp"
#include "platform/services/store_page.hpp"

namespace jf {

class Scene;
class TemplateLibrary;

/// The registry, asset sources, layers and template library of a content folder.
class GameContent {
public:
    /// The content of `contentDir` (sources) with the files the build generated in `builtDir`.
    explicit GameContent(std::string contentDir = JF_SOURCE_CONTENT_DIR, std::string builtDir = JF_BUILD_CONTENT_DIR);
    GameContent(const GameContent&) = delete;
    GameContent& operator=(const GameContent&) = delete;
    ~GameContent();

    /// Every component type of the engine and the game.
    const Registry& registry() const { return *reg; }
    /// Sprites, clips and skeletons by name.
    const AssetSources& sources() const { return assets; }
    /// The physics layers and their collision matrix.
    const Layers& layers() const { return layerTable; }
    /// Templates, levels and scenes.
    const std::shared_ptr<TemplateLibrary>& library() const { return templates; }
    /// The content folder.
    const std::string& contentDir() const { return dir; }
    /// The game's store page (config/store.json); none when the file has problems.
    const StorePage& storePage() const { return *store; }

    /// Gives `scene` the asset registries, the template library, the physics layers, the store
    /// page and the build order of the scenes ("loading", then "game").
    void Provide(Scene& scene) const;
    /// Builds scene `name` (of scenes/) into `scene` now, replacing what does not survive scene
    /// loads; false with `errors` when the file has problems (then nothing was changed).
    bool LoadSceneNow(Scene& scene, const std::string& name, std::vector<ContentError>& errors) const;
    /// Starts reading the templates and levels that scene `name` uses on a thread of its own
    /// (the library keeps them), so that its load later finds them read: the game opens its
    /// window and shows the loading screen meanwhile. Their problems are reported by that load.
    void ReadAhead(const std::string& name);

private:
    std::string dir;
    AssetSources assets;
    Layers layerTable;
    std::unique_ptr<Registry> reg;
    std::shared_ptr<TemplateLibrary> templates;
    std::shared_ptr<StorePage> store = std::make_shared<StorePage>();
    std::jthread readingAhead;  ///< last: joined before the library goes
};

}  // namespace jf
