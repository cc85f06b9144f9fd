/*
 * Loads a scene file on a worker thread and swaps it into the running scene from the main thread's
 * frame hook. LoadAsync starts one thread per request and queues it in `loads`; the thread fills
 * the operation's Shared block and sets `ready` last. AfterUpdate looks only at the front of the
 * queue, so a later load waits behind an earlier one that is still reading or held. Failed
 * requests made before a thread starts come back as finished operations and never enter the queue.
 */
#include "platform/content/scene_loader.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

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

// Written by the loader thread, read by the main thread: progress and the finish flag through
// atomics, the parsed scene and its problems under the mutex (and read without it only once
// `ready` is set).
struct AsyncOperation::Shared {
    std::atomic<float> reported{0.0f};
    std::atomic<bool> ready{false};      // the loader thread has finished (successfully or not)
    std::atomic<bool> cancel{false};
    std::mutex resultMutex;
    std::shared_ptr<const Template> result;
    std::vector<ContentError> problems;
};

struct SceneLoader::Load {
    std::shared_ptr<AsyncOperation> op;
    std::thread worker;
};

AsyncOperation::AsyncOperation() : shared(std::make_unique<Shared>()) {}

AsyncOperation::~AsyncOperation() = default;

float AsyncOperation::progress() const { return shared->reported.load(std::memory_order_acquire); }

// Returns the list without taking the mutex, so read it only after isDone(): `done` is set once
// the loader thread has stopped writing.
const std::vector<ContentError>& AsyncOperation::errors() const { return shared->problems; }

SceneLoader::SceneLoader(Scene& scene_) : SceneSystem(scene_) {}

SceneLoader::~SceneLoader() {
    // Every load is told to stop before the first join, so the threads wind down together instead
    // of one after another.
    for (Load& l : loads) l.op->shared->cancel.store(true);
    for (Load& l : loads)
        if (l.worker.joinable()) l.worker.join();
}

// Builds an operation that is already finished, for requests that cannot start a thread. Callers
// get the same kind of object as from a real load and need no null check.
std::shared_ptr<AsyncOperation> SceneLoader::Failed(std::string name, std::string message) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = std::move(name);
    op->shared->problems.push_back({"", "", "", "", std::move(message)});
    op->shared->ready.store(true);
    op->done = true;
    Log::Error(op->shared->problems.back().What());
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
    op->shared->reported.store(kStarted);
    Load load;
    load.op = op;
    // The thread holds its own share of the operation, so the caller may drop the returned
    // pointer. `library` is a plain pointer and must outlive the thread.
    load.worker = std::thread([op, library] {
        AsyncOperation::Shared& shared = *op->shared;
        std::vector<ContentError> errors;
        auto progress = [&shared](float fraction) {
            // Maps the parse fraction into the band from 0.1 to 0.85: a fraction of 0.5 gives 0.1
            // + 0.75 * 0.5 = 0.475. Returning false asks the parser to stop.
            shared.reported.store(kParsedFrom + (kParsedTo - kParsedFrom) * fraction, std::memory_order_release);
            return !shared.cancel.load();
        };
        auto result = library->LoadScene(op->sceneName, errors, progress);
        {
            std::lock_guard lock(shared.resultMutex);
            shared.result = std::move(result);
            shared.problems = std::move(errors);
            if (shared.result) shared.reported.store(kReady, std::memory_order_release);
        }
        // Set last and with release order: once AfterUpdate sees it, the result and the problems
        // are complete.
        shared.ready.store(true, std::memory_order_release);
    });
    loads.push_back(std::move(load));
    return op;
}

std::size_t SceneLoader::pending() const { return loads.size(); }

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
        AsyncOperation::Shared& shared = *op.shared;
        if (!shared.ready.load(std::memory_order_acquire)) return;
        std::shared_ptr<const Template> result;
        {
            std::lock_guard lock(shared.resultMutex);
            result = shared.result;
        }
        // A failed load is logged and removed, and the loop goes on, so it does not hold up the
        // next load by a frame.
        if (!result) {
            for (const ContentError& e : shared.problems) Log::Error(e.What());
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
        // The old objects are gone before the new ones are built. The return below keeps
        // activation to one scene per frame.
        result->BuildAll(scene());
        taken.op->activated = true;
        taken.op->shared->reported.store(1.0f, std::memory_order_release);
        taken.op->done = true;
        return;
    }
}

}  // namespace jf
