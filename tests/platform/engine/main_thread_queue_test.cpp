// The main-thread queue: what other threads post runs at the start of the next frame, on the
// main thread and in order; waiting ends when every promise is kept or dropped.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/engine/main_thread_queue.hpp"

namespace jf {
namespace {

TEST(MainThreadQueue, PostedWorkRunsInTheNextFrameOnTheMainThreadInOrder) {
    Scene scene;
    MainThreadQueue& queue = scene.System<MainThreadQueue>();
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    MainThreadQueue::Reply first = queue.inbox()->Expect();
    MainThreadQueue::Reply second = queue.inbox()->Expect();
    std::thread worker([&, first, second] {
        first.Post([&] { ran.push_back(1); threads.push_back(std::this_thread::get_id()); });
        first.Post([&] { ran.push_back(99); });   // a promise is kept once
        second.Post([&] { ran.push_back(2); threads.push_back(std::this_thread::get_id()); });
    });
    worker.join();
    queue.WaitForExpected();
    EXPECT_TRUE(ran.empty());   // nothing runs on the worker
    scene.Frame(0.02f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(threads, (std::vector<std::thread::id>{std::this_thread::get_id(), std::this_thread::get_id()}));
}

TEST(MainThreadQueue, WaitingEndsWhenAPromiseIsDroppedUnkept) {
    Scene scene;
    MainThreadQueue& queue = scene.System<MainThreadQueue>();
    {
        MainThreadQueue::Reply reply = queue.inbox()->Expect();
        std::thread worker([reply] { (void)reply; });   // gives up without posting
        worker.join();
        EXPECT_EQ(queue.inbox()->expected(), 1u);          // this copy still holds it
    }
    EXPECT_EQ(queue.inbox()->expected(), 0u);
    queue.WaitForExpected();   // returns at once
    scene.Frame(0.02f);
}

}  // namespace
}  // namespace jf
