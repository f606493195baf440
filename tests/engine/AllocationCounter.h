// Counts heap allocations (operator new) on the calling thread while a counter lives, for tests
// that a steady frame allocates nothing. The global operator new of the engine tests is replaced
// in AllocationCounter.cpp; it forwards to malloc.
//
//   enginetest::AllocationCounter counter;
//   engine.RunFrames(60);
//   EXPECT_EQ(counter.count(), 0);
#pragma once

#include <cstdint>

namespace enginetest {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::uint64_t count() const;

private:
    std::uint64_t start_;
    bool outer_;
};

}  // namespace enginetest
