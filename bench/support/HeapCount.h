// Counts the heap allocations made through operator new, for the benchmarks' allocs-per-frame
// counters: a benchmark that calls HeapAllocations() links the replaced global operators of
// HeapCount.cpp, which count every call (on any thread) and forward to malloc and free.
//
//   const std::size_t before = bench::HeapAllocations();
//   engine.RunFrames(1);
//   const std::size_t made = bench::HeapAllocations() - before;
#pragma once

#include <cstddef>

namespace bench {

std::size_t HeapAllocations();

}  // namespace bench
