/*
 * Replaces the global allocation operators for the whole program and tallies calls per thread
 * while counting is switched on. Counters on one thread share the tally and the switch: each
 * remembers where the tally stood when it began, and the outermost one turns counting off again.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::uint64_t t_allocations = 0;
thread_local bool t_counting = false;

// The tally rises before malloc, so a failed request counts too. Zero bytes become one because
// malloc(0) may return null, which would be thrown as bad_alloc.
void* Allocate(std::size_t size) {
    if (t_counting) ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace enginetest {

// A nested counter finds counting already on, so its end leaves the outer one running.
AllocationCounter::AllocationCounter() : start_(t_allocations), outer_(!t_counting) { t_counting = true; }

AllocationCounter::~AllocationCounter() {
    if (outer_) t_counting = false;
}

std::uint64_t AllocationCounter::count() const { return t_allocations - start_; }

}  // namespace enginetest
