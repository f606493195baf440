/*
 * Hands work from other threads to the thread that drains the queue. MainThread::Post finds the
 * newest installed queue in a process-wide registry and appends to it; RunPending later takes the
 * whole batch and runs it in order. The registry and each queue have their own mutex, and posting
 * takes the registry's first.
 */
#include "engine/time/MainThread.h"

#include "engine/log/Log.h"

#include <algorithm>

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<MainThreadQueue*, std::thread::id>> stack;  // the newest engine is current
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(work));
}

std::size_t MainThreadQueue::RunPending() {
    {
        std::lock_guard lock(mutex_);
        if (queued_.empty()) return 0;
        // The batch is swapped out under the lock but run without it, so work may post more; that
        // lands in queued_ and waits for the next call.
        running_.swap(queued_);
    }
    // Empty and failed entries are counted too.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        try {
            if (running_[i]) running_[i]();
        } catch (const std::exception& e) {
            Log::Error("Work posted to the main thread failed: {}", e.what());
        } catch (...) {
            Log::Error("Work posted to the main thread failed");
        }
    }
    running_.clear();
    return count;
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return queued_.size();
}

void MainThreadQueue::Clear() {
    // Declared outside the locked block, so the closures are destroyed after the mutex is released
    // and their destructors may post again.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queued_);
    }
}

bool MainThread::Post(std::function<void()> work) {
    Registry& r = TheRegistry();
    // Held during the post, so the queue cannot be removed between being chosen and receiving the
    // work.
    std::lock_guard lock(r.mutex);
    if (r.stack.empty()) return false;
    r.stack.back().first->Post(std::move(work));
    return true;
}

bool MainThread::IsMainThread() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return !r.stack.empty() && r.stack.back().second == std::this_thread::get_id();
}

namespace detail {

void InstallMainThreadQueue(MainThreadQueue* queue, std::thread::id mainThread) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.stack.emplace_back(queue, mainThread);
}

void RemoveMainThreadQueue(MainThreadQueue* queue) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Removes by pointer rather than popping the top, so queues may leave in any order.
    r.stack.erase(std::remove_if(r.stack.begin(), r.stack.end(), [queue](const auto& e) { return e.first == queue; }),
                  r.stack.end());
}

}  // namespace detail
}  // namespace engine
