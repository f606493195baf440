/*
 * Runs coroutines from one wait to the next, each in a slot of a table. Start puts a routine in a
 * slot and runs it; an awaitable then calls Suspend, which records in that slot what to wait for
 * and where to resume. Tick tests these records once a frame and resumes the routines that are
 * ready. When a resumed routine gives control back, AfterRun decides whether it stays for its new
 * wait or goes to Finish, which frees the slot before it destroys the coroutine frame.
 */
#include "engine/core/Routine.h"

#include "engine/core/Behaviour.h"
#include "engine/core/EngineContext.h"
#include "engine/log/Log.h"

#include <atomic>

namespace engine {
namespace {

// Frame times are sums of doubles; a wait that should end exactly on a frame must not miss it by a
// rounding error.
constexpr double kTimeEpsilon = 1e-5;

// Shared by all schedulers and never reset, so a handle from an earlier engine, or from an earlier
// user of the same slot, matches no later routine. Starts at 1 because id 0 means a free slot or
// an empty handle.
std::atomic<std::uint64_t> g_nextRoutineId{1};

// A nested child takes scheduler and slot from its parent's promise, so a wait deep in a chain is
// recorded in the slot of the outermost routine, with the innermost handle as resume point.
void SuspendOn(Routine::Handle h, WaitKind kind, double seconds, const std::function<bool()>* predicate) {
    Routine::promise_type& p = h.promise();
    p.scheduler->Suspend(p.slot, h, kind, seconds, predicate);
}

std::string OwnerName(const Behaviour* owner) { return owner ? owner->name() : std::string("(no owner)"); }

void LogFailure(const Behaviour* owner, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error("A routine of \"{}\" failed: {}", OwnerName(owner), e.what());
    } catch (...) {
        Log::Error("A routine of \"{}\" failed", OwnerName(owner));
    }
}

}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept { SuspendOn(h, WaitKind::Seconds, seconds, nullptr); }

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    SuspendOn(h, WaitKind::Realtime, seconds, nullptr);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept { SuspendOn(h, WaitKind::Frame, 0.0, nullptr); }

// Hands over the address of the awaitable's own predicate, not a copy. The awaitable must outlive
// the wait, as a temporary in a co_await expression does inside the coroutine frame.
void WaitUntil::await_suspend(Routine::Handle h) const noexcept { SuspendOn(h, WaitKind::Until, 0.0, &predicate); }

void WaitWhile::await_suspend(Routine::Handle h) const noexcept { SuspendOn(h, WaitKind::While, 0.0, &predicate); }

bool RoutineHandle::IsRunning() const {
    EngineContext* engine = EngineContext::current();
    return engine && engine->routines->IsRunning(*this);
}

RoutineScheduler::RoutineScheduler(const TimeState& time) : time_(time) {}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
    if (!routine.handle_) return {};
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(tasks_.size());
        tasks_.emplace_back();
    }
    Task& t = tasks_[slot];
    t = Task{};
    t.id = g_nextRoutineId.fetch_add(1, std::memory_order_relaxed);
    // The slot takes over the frame; the exchange leaves the parameter empty, so its destructor
    // does not destroy the frame as well.
    t.top = std::exchange(routine.handle_, nullptr);
    t.owner = owner;
    t.top.promise().scheduler = this;
    t.top.promise().slot = slot;
    ++live_;
    if (owner) ++owner->routineCount_;
    // Made before Run, since the routine may finish at once and its slot be cleared; the returned
    // handle then matches nothing.
    const RoutineHandle handle{slot, t.id};
    Run(slot, t.top);
    return handle;
}

void RoutineScheduler::Suspend(std::uint32_t slot, std::coroutine_handle<> resumePoint, WaitKind kind,
                               double seconds, const std::function<bool()>* predicate) noexcept {
    Task& t = tasks_[slot];
    t.resumePoint = resumePoint;
    t.waitFrame = time_.frameCount;
    t.predicate = predicate;
    if (t.stopRequested) {
        t.kind = WaitKind::None;  // ends when control comes back to the scheduler
        return;
    }
    t.kind = kind;
    if (kind == WaitKind::Seconds) t.wakeAt = time_.time + seconds;
    if (kind == WaitKind::Realtime) t.wakeAt = time_.realtime() + seconds;
}

void RoutineScheduler::Run(std::uint32_t slot, std::coroutine_handle<> point) {
    Task& t = tasks_[slot];
    // Cleared before the resume, so that AfterRun can tell whether the routine reached a new wait.
    t.kind = WaitKind::None;
    t.running = true;
    point.resume();
    AfterRun(slot);
}

void RoutineScheduler::AfterRun(std::uint32_t slot) {
    Task& t = tasks_[slot];
    t.running = false;
    // A kind still None means that control came back without a wait that Tick could end, so the
    // routine is finished instead of holding its slot forever.
    if (t.top.done() || t.stopRequested || t.kind == WaitKind::None) Finish(slot);
}

void RoutineScheduler::Finish(std::uint32_t slot) {
    Task& t = tasks_[slot];
    const Routine::Handle top = t.top;
    Behaviour* owner = t.owner;
    // Taken out of the promise now, because destroying the frame destroys the promise too.
    const std::exception_ptr error = top.done() ? top.promise().exception : nullptr;
    t = Task{};
    free_.push_back(slot);
    --live_;
    if (owner) --owner->routineCount_;
    if (error) LogFailure(owner, error);
    top.destroy();  // may run destructors that start or stop other routines; the slot is free already
}

void RoutineScheduler::Tick() {
    const std::uint64_t frame = time_.frameCount;
    // Slots added during the pass lie past n, and a reused slot below n has this frame as its
    // waitFrame, so a routine started here is not resumed before the next frame.
    const std::size_t n = tasks_.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        Task& t = tasks_[i];
        if (t.id == 0 || t.running || t.kind == WaitKind::None || t.waitFrame >= frame) continue;
        bool ready = false;
        switch (t.kind) {
            // For example, WaitForSeconds(0.05f) begun at time 0 stores about 0.0500000007, while
            // three frames of 1/60 s sum to about 0.05; only the epsilon lets it end on the third
            // frame.
            case WaitKind::Seconds: ready = time_.time + kTimeEpsilon >= t.wakeAt; break;
            case WaitKind::Realtime: ready = time_.realtime() + kTimeEpsilon >= t.wakeAt; break;
            case WaitKind::Frame: ready = true; break;
            case WaitKind::Until:
            case WaitKind::While: {
                const WaitKind kind = t.kind;
                const std::function<bool()>* predicate = t.predicate;
                t.running = true;  // the predicate lives in the routine's frame: no destroying it meanwhile
                bool value = false;
                bool failed = false;
                try {
                    value = (*predicate)();
                } catch (const std::exception& e) {
                    Log::Error("A wait condition of a routine of \"{}\" failed: {}", OwnerName(tasks_[i].owner), e.what());
                    failed = true;
                } catch (...) {
                    failed = true;
                }
                // The condition may have started routines and moved the table, so t may dangle and
                // the slot is looked up again. A stop asked for by the condition was only noted,
                // and is carried out here.
                Task& again = tasks_[i];
                again.running = false;
                if (failed || again.stopRequested) {
                    Finish(i);
                    continue;
                }
                ready = kind == WaitKind::Until ? value : !value;
                break;
            }
            case WaitKind::None: break;
        }
        if (ready) Run(i, tasks_[i].resumePoint);
    }
}

RoutineScheduler::Task* RoutineScheduler::Find(RoutineHandle handle) {
    if (handle.id == 0 || handle.slot >= tasks_.size()) return nullptr;
    Task& t = tasks_[handle.slot];
    return t.id == handle.id ? &t : nullptr;
}

const RoutineScheduler::Task* RoutineScheduler::Find(RoutineHandle handle) const {
    return const_cast<RoutineScheduler*>(this)->Find(handle);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Task* t = Find(handle);
    return t && !t->stopRequested;
}

const Behaviour* RoutineScheduler::OwnerOf(RoutineHandle handle) const {
    const Task* t = Find(handle);
    return t ? t->owner : nullptr;
}

void RoutineScheduler::StopSlot(std::uint32_t slot) {
    Task& t = tasks_[slot];
    // A coroutine that is executing must not be destroyed, so the request is only noted; Suspend,
    // AfterRun or Tick acts on it later.
    if (t.running)
        t.stopRequested = true;
    else
        Finish(slot);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (Find(handle)) StopSlot(handle.slot);
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
    // The owner's count saves the scan. A null owner has no count and selects the routines started
    // without an owner.
    if (owner && owner->routineCount_ == 0) return;
    for (std::uint32_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].id != 0 && tasks_[i].owner == owner) StopSlot(i);
}

void RoutineScheduler::StopEverything() {
    for (std::uint32_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].id != 0) StopSlot(i);
}

}  // namespace engine
