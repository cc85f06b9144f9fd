#pragma once
// Work finished on another thread (a service's download, a platform check) comes back to the
// main thread through the scene's queue: the worker posts an action, the scene runs it at the
// start of its next frame, where scene objects and the settings store may be touched.
//
//   MainThreadQueue::Reply reply = scene.System<MainThreadQueue>().inbox()->Expect();
//   std::thread([reply] { ... reply.Post([] { /* on the main thread */ }); }).detach();
//
// A headless run waits for every expected reply before each frame, so work that another thread
// does arrives in the same frame on any machine.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/scene.hpp"

namespace jf {

/// The scene's queue of actions posted by other threads.
class MainThreadQueue final : public SceneSystem {
public:
    class Inbox;

    /// A promise of one action for the main thread, handed to a worker. Copies share the
    /// promise: the first `Post` keeps it; when the last copy goes without a post, the promise
    /// is dropped, so a worker that gives up never leaves a headless run waiting.
    class Reply {
    public:
        Reply() = default;
        /// Queues `action` for the main thread; later posts of the same promise do nothing.
        /// Any thread.
        void Post(std::function<void()> action) const;
        /// True while the promise is held and not yet kept.
        bool pending() const;

    private:
        friend class Inbox;
        struct Promise;
        std::shared_ptr<Promise> promise;
    };

    /// The thread-safe side of the queue that workers keep; it outlives the scene if a worker
    /// holds it longer (actions posted then are dropped with it).
    class Inbox : public std::enable_shared_from_this<Inbox> {
    public:
        /// Promises one action (any thread); a headless run waits for it before its next frame.
        Reply Expect();
        /// Queues `action` for the main thread without a promise (any thread).
        void Post(std::function<void()> action);
        /// Blocks until no promise is outstanding.
        void WaitForExpected();
        /// Promises not yet kept or dropped.
        std::size_t expected() const;
        /// Takes every queued action, oldest first.
        std::vector<std::function<void()>> Take();

    private:
        friend class Reply;
        void Settle(std::function<void()> action);

        mutable std::mutex mutex;
        std::condition_variable settled;
        std::vector<std::function<void()>> actions;
        std::size_t outstanding = 0;
    };

    explicit MainThreadQueue(Scene& scene);

    /// The inbox workers post to.
    const std::shared_ptr<Inbox>& inbox() const { return box; }
    /// Runs every action posted so far, oldest first (the scene calls it at the start of each
    /// frame). Actions posted while they run wait for the next frame.
    void RunPosted();
    /// Blocks until every promised action has been posted (or dropped).
    void WaitForExpected() { box->WaitForExpected(); }

    void BeginFrame() override { RunPosted(); }
    /// Before input and the other systems, so posted work is seen by the whole frame.
    int Order() const override { return -100; }

private:
    std::shared_ptr<Inbox> box;
};

}  // namespace jf
