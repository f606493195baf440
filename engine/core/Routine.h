// Routines: C++20 coroutines that the player loop resumes after timed waits.
//
//   engine::Routine Popup::AutoClose(float seconds) {
//       co_await engine::WaitForSeconds(seconds);
//       OnOK();
//   }
//   handle = StartCoroutine(AutoClose(1.5f));   // on a Behaviour
//
// Awaitables (only inside a Routine):
//   WaitForSeconds(s)          scaled game time; paused by timeScale 0
//   WaitForSecondsRealtime(s)  the clock's own time, ignoring timeScale
//   NextFrame()                the next frame
//   WaitUntil(pred), WaitWhile(pred)   checked once per frame
//   co_await Child()           runs another Routine as a nested step (started at once) and goes on
//                              when it finishes; an exception in the child comes out of the co_await
//
// Timing rule: every wait ends in the routines phase of a later frame than the one it began in (after
// LateUpdate). A wait of s seconds begun at time t ends on the first frame whose time reaches t + s
// (within 10 microseconds, so with 1/60 s frames a 0.05 s wait ends exactly 3 frames later).
//
// Behaviour::StartCoroutine(routine) -> RoutineHandle runs the routine at once up to its first wait,
// then the loop resumes it. It stops for good (its frame is destroyed, never resumed) on
// StopCoroutine(handle), StopAllCoroutines(), or when its owner is disabled, deactivated or destroyed.
// Stopping from inside the routine itself (or from something it called) takes effect at its next
// co_await: it runs on to that point and ends there. Stopping twice, after completion, or with an empty
// handle does nothing. A routine that throws is ended and the error is logged.
//
// The scheduler reuses its storage: a frame resuming routines allocates nothing beyond the coroutine
// frames that the routines themselves create.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Behaviour;
class RoutineScheduler;
struct TimeState;

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
        std::coroutine_handle<> continuation;  // the routine that awaits this one
        std::exception_ptr exception;

        Routine get_return_object() noexcept {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) const noexcept {
                std::coroutine_handle<> next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() noexcept = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const noexcept { return static_cast<bool>(handle_); }

    // co_await Child(): runs the child as a nested step of this routine.
    struct NestedAwaiter;
    NestedAwaiter operator co_await() && noexcept;

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) noexcept : handle_(h) {}
    Handle handle_ = nullptr;
};

struct Routine::NestedAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.handle_ || child.handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        promise_type& p = child.handle_.promise();
        p.scheduler = parent.promise().scheduler;
        p.slot = parent.promise().slot;
        p.continuation = parent;
        return child.handle_;
    }
    void await_resume() const {
        if (child.handle_ && child.handle_.promise().exception)
            std::rethrow_exception(child.handle_.promise().exception);
    }
};

inline Routine::NestedAwaiter Routine::operator co_await() && noexcept { return NestedAwaiter{std::move(*this)}; }

// Names one started routine. Empty when default-made or when StartCoroutine refused.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint64_t id = 0;

    explicit operator bool() const noexcept { return id != 0; }
    // Still waiting or running in the current engine.
    bool IsRunning() const;
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

enum class WaitKind : std::uint8_t { None, Seconds, Realtime, Frame, Until, While };

struct WaitForSeconds {
    explicit WaitForSeconds(float s) noexcept : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) noexcept : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Owned by the Engine; behaviours reach it through StartCoroutine and friends.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs `routine` up to its first wait; `owner` may be null (the routine then ends only by Stop).
    RoutineHandle Start(Routine routine, Behaviour* owner);
    void Stop(RoutineHandle handle);
    void StopAll(const Behaviour* owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    // The routines phase of the loop: resumes every routine whose wait is over.
    void Tick();
    std::size_t count() const { return live_; }
    const Behaviour* OwnerOf(RoutineHandle handle) const;

    // Called by the awaitables.
    void Suspend(std::uint32_t slot, std::coroutine_handle<> resumePoint, WaitKind kind, double seconds,
                 const std::function<bool()>* predicate) noexcept;

private:
    struct Task {
        std::uint64_t id = 0;  // 0: free slot
        Routine::Handle top;
        std::coroutine_handle<> resumePoint;
        Behaviour* owner = nullptr;
        const std::function<bool()>* predicate = nullptr;
        double wakeAt = 0.0;
        std::uint64_t waitFrame = 0;
        WaitKind kind = WaitKind::None;
        bool running = false;
        bool stopRequested = false;
    };

    Task* Find(RoutineHandle handle);
    const Task* Find(RoutineHandle handle) const;
    void Run(std::uint32_t slot, std::coroutine_handle<> point);
    void AfterRun(std::uint32_t slot);
    void Finish(std::uint32_t slot);
    void StopSlot(std::uint32_t slot);

    const TimeState& time_;
    std::vector<Task> tasks_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace engine
