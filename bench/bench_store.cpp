// Cost of one committed write of a player-record-sized text (about 4 KB of JSON) to the key-value
// store on disk: the price of every SaveData() the game does after a purchase or a level-up.
// median_write_us is the median of the single writes of a run.
#include "engine/store/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

std::string RecordText(int serial) {
    std::string text = "{\"userID\":\"u1\",\"userName\":\"플레이어\",\"ruby\":" + std::to_string(serial) +
                       ",\"gold\":\"123456789012345678901234567890\",\"invenItemList\":[";
    for (int i = 1; text.size() < 4000; ++i) {
        text += "{\"category\":\"sword\",\"itemIndex\":" + std::to_string(i) +
                ",\"enchatCount\":1,\"stockCount\":0,\"isVisible\":false},";
    }
    text.back() = ']';
    text += '}';
    return text;
}

void BM_SetStringRecord(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("myriad-bench-store-" + std::to_string(std::random_device{}()));
    auto opened = engine::KeyValueStore::Open((dir / "prefs.sqlite3").string());
    if (!opened) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    const std::string records[2] = {RecordText(1), RecordText(2)};
    std::vector<double> micros;
    micros.reserve(1 << 16);
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!opened.store->SetString("UserInfoKey", records[i++ & 1])) state.SkipWithError("write failed");
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // The median of the single writes, beside the mean that the benchmark reports.
    std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2), micros.end());
    state.counters["median_write_us"] = micros[micros.size() / 2];
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(records[0].size()));
    opened.store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SetStringRecord)->Unit(benchmark::kMicrosecond);

void BM_GetStringRecord(benchmark::State& state) {
    auto store = engine::KeyValueStore::InMemory();
    store->SetString("UserInfoKey", RecordText(1));
    for (auto _ : state) benchmark::DoNotOptimize(store->GetString("UserInfoKey"));
}
BENCHMARK(BM_GetStringRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
