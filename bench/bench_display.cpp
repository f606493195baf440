// The big-number display against the floor of a whole conversion, GMP writing the same value's digits into a
// ready buffer (the display itself computes only the leading digits of a long value).
// Counters: allocs_per_call counts operator new per call (the result string's own buffer included),
// extra_allocs_per_call leaves that buffer out, gmp_allocs_per_call counts GMP's allocator.
#include "core/NumberUtils.h"

#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
size_t g_gmpAllocs = 0;

void* GmpAlloc(size_t n) { ++g_gmpAllocs; return std::malloc(n); }
void* GmpRealloc(void* p, size_t, size_t n) { ++g_gmpAllocs; return std::realloc(p, n); }
void GmpFree(void* p, size_t) { std::free(p); }
}  // namespace

namespace {

// A value of `digits` digits with no zero groups: 98765432109876...
BigInteger ValueOf(int digits) {
    std::string text;
    for (int i = 0; i < digits; ++i) text.push_back(static_cast<char>('0' + (9 - i % 10)));
    return *BigInteger::TryParse(text);
}

// Characters a std::string keeps inside itself, without a buffer of its own.
const size_t kSmallString = std::string().capacity();

void BM_GetDisplayString(benchmark::State& state) {
    const BigInteger value = ValueOf(static_cast<int>(state.range(0)));
    const int displayCount = static_cast<int>(state.range(1));
    size_t resultOnHeap = NumberUtils::GetDisplayString(value, 4, displayCount).capacity() > kSmallString ? 1 : 0;
    const size_t news = bench::HeapAllocations(), gmp = g_gmpAllocs;
    for (auto _ : state) {
        std::string s = NumberUtils::GetDisplayString(value, 4, displayCount);
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
    const double calls = static_cast<double>(state.iterations());
    const double perCall = static_cast<double>(bench::HeapAllocations() - news) / calls;
    const double gmpPerCall = static_cast<double>(g_gmpAllocs - gmp) / calls;
    state.counters["allocs_per_call"] = perCall;
    state.counters["extra_allocs_per_call"] = perCall - static_cast<double>(resultOnHeap);
    state.counters["gmp_allocs_per_call"] = gmpPerCall;
}

void BM_MpzGetStrFloor(benchmark::State& state) {
    const BigInteger value = ValueOf(static_cast<int>(state.range(0)));
    std::vector<char> buffer(mpz_sizeinbase(value.raw().get_mpz_t(), 10) + 2);
    const size_t gmp = g_gmpAllocs;
    for (auto _ : state) {
        mpz_get_str(buffer.data(), 10, value.raw().get_mpz_t());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["gmp_allocs_per_call"] = static_cast<double>(g_gmpAllocs - gmp) / static_cast<double>(state.iterations());
}

}  // namespace

// Side by side per size: the floor, then the display with 2 and 4 groups.
BENCHMARK(BM_MpzGetStrFloor)->ArgName("digits")->Arg(4)->Arg(20)->Arg(100)->Arg(180)->Arg(400);
BENCHMARK(BM_GetDisplayString)->ArgNames({"digits", "groups"})->ArgsProduct({{4, 20, 100, 180, 400}, {2, 4}});

int main(int argc, char** argv) {
    mp_set_memory_functions(GmpAlloc, GmpRealloc, GmpFree);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
