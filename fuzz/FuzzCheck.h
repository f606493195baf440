// What every fuzz target shares: the check that stops the run on a broken promise, and a quiet log.
//
// A target is a function `LLVMFuzzerTestOneInput(data, size)` that hands one input to one reader
// of outside input and checks what the reader promises about it (no crash, and the round trips and
// agreements its header states). It is built twice: with libFuzzer (`make fuzz`, clang) and with
// Replay.cpp as an ordinary program that `make test` runs over the committed corpus.
#pragma once

#include "engine/log/Log.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Stops the run, naming the broken promise; libFuzzer then keeps the input that broke it.
#define FUZZ_CHECK(condition, ...)                                                               \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            fmt::print(stderr, "" __VA_ARGS__);                                                   \
            std::fputc('\n', stderr);                                                             \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace fuzz {

// The readers log every refusal; thousands of inputs a second would drown the console.
inline void QuietLog() {
    static const bool once = [] {
        engine::Log::SetConsole(false);
        return true;
    }();
    (void)once;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
