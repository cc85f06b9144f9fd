#pragma once
// Asynchronous scene loading with held activation. The scene file is read, parsed and checked
// (templates, assets) on a loader thread while the game keeps running; progress climbs from 0
// and stops at exactly 0.9 once everything is ready. The scene is activated (the objects of
// the current scene that do not survive loads are destroyed, the new ones built) on the main
// thread, in the frame after `allowSceneActivation` is true; progress is then 1 and the
// operation done. A scene with errors activates nothing: the current scene stays as it is.
//
//   auto op = scene.System<SceneLoader>().LoadAsync(1);
//   op->allowSceneActivation = false;          // checked only in the frame hook
//   ... every frame: if (op->progress() == 0.9f) op->allowSceneActivation = true;

#include <memory>
#include <string>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/template.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

class TemplateLibrary;

/// One scene load in progress.
class AsyncOperation {
public:
    AsyncOperation();
    ~AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    /// From 0 to 1: below 0.9 while loading, exactly 0.9 while ready and held, 1 once activated.
    float progress() const;
    /// True once the scene is activated, or once the load has failed.
    bool isDone() const { return done; }
    /// While false the loaded scene waits at 0.9; read by the loader only in its frame hook,
    /// so setting it right after `LoadAsync` holds any activation.
    bool allowSceneActivation = true;
    /// True when the load failed (then `errors` says why and nothing was changed).
    bool failed() const { return done && !activated; }
    /// The problems that stopped the load.
    const std::vector<ContentError>& errors() const;
    /// The scene being loaded, as it was asked for.
    const std::string& scene() const { return sceneName; }

private:
    friend class SceneLoader;
    struct Shared;   // what the loader thread reports, behind its own synchronisation
    std::string sceneName;
    bool done = false;
    bool activated = false;
    std::unique_ptr<Shared> shared;
};

/// Loads scene files in the background and activates them on the main thread. It reads the
/// scene's `TemplateLibrary` service (`scene.SetService<TemplateLibrary>(...)`).
class SceneLoader final : public SceneSystem {
public:
    explicit SceneLoader(Scene& scene);
    ~SceneLoader() override;

    /// Sets the scene names by build index ("loading", "game").
    void SetBuildScenes(std::vector<std::string> names) { buildScenes = std::move(names); }
    /// Starts loading scene `nameOrPath` (a name in scenes/ or a path to a .json file).
    std::shared_ptr<AsyncOperation> LoadAsync(std::string nameOrPath);
    /// Starts loading the scene with build index `buildIndex`.
    std::shared_ptr<AsyncOperation> LoadAsync(int buildIndex);
    /// Number of loads not yet done.
    std::size_t pending() const;
    /// Blocks until every load under way has finished reading its files. A headless run calls
    /// it before each frame, so loading takes the same number of frames on any machine.
    void WaitUntilRead();

    /// Activates the oldest ready load when it is allowed to (loads activate in request order).
    void AfterUpdate(float dt) override;

private:
    struct Load;   // an operation and the thread that reads its files
    std::shared_ptr<AsyncOperation> Failed(std::string name, std::string message);
    void Finish(Load& load);

    std::vector<std::string> buildScenes;
    std::vector<Load> loads;
};

}  // namespace jf
