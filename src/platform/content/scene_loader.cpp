#include "platform/content/scene_loader.hpp"

#include <algorithm>

#include "platform/content/template_library.hpp"
#include "platform/log/log.hpp"

namespace jf {

namespace {

// What the loader thread reports while it works; the hold value 0.9 is reached only when the
// scene is ready.
constexpr float kStarted = 0.05f;
constexpr float kParsedFrom = 0.1f;
constexpr float kParsedTo = 0.85f;
constexpr float kReady = 0.9f;

}  // namespace

SceneLoader::SceneLoader(Scene& scene_) : SceneSystem(scene_) {}

SceneLoader::~SceneLoader() {
    for (Load& l : loads) l.op->cancel.store(true);
    for (Load& l : loads)
        if (l.worker.joinable()) l.worker.join();
}

std::shared_ptr<AsyncOperation> SceneLoader::Failed(std::string name, std::string message) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = std::move(name);
    op->problems.push_back({"", "", "", "", std::move(message)});
    op->ready.store(true);
    op->done = true;
    Log::Error(op->problems.back().What());
    return op;
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes.size()))
        return Failed("#" + std::to_string(buildIndex), "no scene with build index " + std::to_string(buildIndex));
    return LoadAsync(buildScenes[static_cast<std::size_t>(buildIndex)]);
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadAsync(std::string nameOrPath) {
    TemplateLibrary* library = scene().Service<TemplateLibrary>();
    if (!library) return Failed(nameOrPath, "cannot load scene \"" + nameOrPath + "\": the scene has no content library");
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = nameOrPath;
    op->reported.store(kStarted);
    Load load;
    load.op = op;
    load.worker = std::thread([op, library] {
        std::vector<ContentError> errors;
        auto progress = [&op](float fraction) {
            op->reported.store(kParsedFrom + (kParsedTo - kParsedFrom) * fraction, std::memory_order_release);
            return !op->cancel.load();
        };
        auto result = library->LoadScene(op->sceneName, errors, progress);
        {
            std::lock_guard lock(op->resultMutex);
            op->result = std::move(result);
            op->problems = std::move(errors);
            if (op->result) op->reported.store(kReady, std::memory_order_release);
        }
        op->ready.store(true, std::memory_order_release);
    });
    loads.push_back(std::move(load));
    return op;
}

void SceneLoader::WaitUntilRead() {
    for (Load& load : loads)
        if (load.worker.joinable()) load.worker.join();
}

void SceneLoader::Finish(Load& load) {
    if (load.worker.joinable()) load.worker.join();
    load.op->done = true;
}

void SceneLoader::AfterUpdate(float) {
    while (!loads.empty()) {
        Load& front = loads.front();
        AsyncOperation& op = *front.op;
        if (!op.ready.load(std::memory_order_acquire)) return;
        std::shared_ptr<const Template> result;
        {
            std::lock_guard lock(op.resultMutex);
            result = op.result;
        }
        if (!result) {
            for (const ContentError& e : op.problems) Log::Error(e.What());
            Finish(front);
            loads.erase(loads.begin());
            continue;
        }
        if (!op.allowSceneActivation) return;
        // Take the load off the list first: building may start further loads.
        Load taken = std::move(front);
        loads.erase(loads.begin());
        if (taken.worker.joinable()) taken.worker.join();
        scene().UnloadAllExceptSurvivors();
        result->BuildAll(scene());
        taken.op->activated = true;
        taken.op->reported.store(1.0f, std::memory_order_release);
        taken.op->done = true;
        return;
    }
}

}  // namespace jf
