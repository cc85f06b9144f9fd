/*
 * Carries actions from worker threads to the main thread. Expect raises a count under the mutex
 * and hands out a promise; settling it, with an action or empty, lowers the count and wakes
 * WaitForExpected. RunPosted takes the whole list under the lock and runs it after the lock is
 * released, so an action may post again without deadlock.
 */
#include "platform/engine/main_thread_queue.hpp"

#include <atomic>
#include <utility>

namespace jf {

// One promise shared by the copies of a reply. It settles once: by a post or, when the last
// copy goes, empty. It holds the inbox, so settling never reaches a freed queue.
struct MainThreadQueue::Reply::Promise {
    std::shared_ptr<Inbox> inbox;
    std::atomic<bool> kept{false};

    ~Promise() {
        if (!kept.exchange(true)) inbox->Settle(nullptr);
    }
};

void MainThreadQueue::Reply::Post(std::function<void()> action) const {
    // The atomic exchange picks one winner among racing posts, so the count drops once per
    // promise.
    if (!promise || promise->kept.exchange(true)) return;
    promise->inbox->Settle(std::move(action));
}

bool MainThreadQueue::Reply::pending() const { return promise && !promise->kept.load(); }

MainThreadQueue::Reply MainThreadQueue::Inbox::Expect() {
    {
        std::lock_guard lock(mutex);
        ++outstanding;
    }
    Reply reply;
    reply.promise = std::make_shared<Reply::Promise>();
    reply.promise->inbox = shared_from_this();
    return reply;
}

void MainThreadQueue::Inbox::Post(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(mutex);
    actions.push_back(std::move(action));
}

void MainThreadQueue::Inbox::Settle(std::function<void()> action) {
    {
        std::lock_guard lock(mutex);
        // Action and count change under one lock, so a waiter that sees zero also finds the action
        // queued.
        if (action) actions.push_back(std::move(action));
        --outstanding;
    }
    settled.notify_all();
}

void MainThreadQueue::Inbox::WaitForExpected() {
    std::unique_lock lock(mutex);
    settled.wait(lock, [this] { return outstanding == 0; });
}

std::size_t MainThreadQueue::Inbox::expected() const {
    std::lock_guard lock(mutex);
    return outstanding;
}

std::vector<std::function<void()>> MainThreadQueue::Inbox::Take() {
    std::lock_guard lock(mutex);
    return std::exchange(actions, {});
}

MainThreadQueue::MainThreadQueue(Scene& scene_) : SceneSystem(scene_), box(std::make_shared<Inbox>()) {}

void MainThreadQueue::RunPosted() {
    for (std::function<void()>& action : box->Take()) action();
}

}  // namespace jf
