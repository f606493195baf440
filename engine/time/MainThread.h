// The main-thread queue: how worker threads (network replies) hand work to the game.
//
//   MainThread::Post(fn)    callable from any thread; fn runs on the main thread in the next
//                           main-thread phase of the loop (after the tweens), in posting order.
//                           Returns false (and drops fn) when no engine is running.
//   MainThread::IsMainThread()   true on the thread that made the running engine
//
// Work posted while the queue runs waits for the next frame. Work still queued when the engine stops
// is dropped without running.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    void Post(std::function<void()> work);
    // Runs what was posted before this call; returns how many ran.
    std::size_t RunPending();
    std::size_t pending() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queued_;
    std::vector<std::function<void()>> running_;
};

struct MainThread {
    static bool Post(std::function<void()> work);
    static bool IsMainThread();
};

namespace detail {
// The engine installs its queue while it runs (and removes it when it stops).
void InstallMainThreadQueue(MainThreadQueue* queue, std::thread::id mainThread);
void RemoveMainThreadQueue(MainThreadQueue* queue);
}  // namespace detail

}  // namespace engine
