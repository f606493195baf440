// Cost of the player record's save path: writing the JSON text of a new player's record (55
// inventory entries), reading it back, and one whole SaveData() to a store on disk (the backup write
// plus the record write, each one committed transaction). SaveData runs after every purchase and
// level-up, up to 20 times a second while an upgrade button is held.
#include "data/GameDataBase.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"
#include "player/UserDataManager.h"
#include "scene/Content.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

// A headless engine with the shipped tables and a new player's record.
struct Game {
    engine::Engine engine{engine::EngineOptions::Headless()};
    std::unique_ptr<engine::KeyValueStore> memory = engine::KeyValueStore::InMemory();
    bool ok = false;
    Game() {
        engine::Prefs::Use(memory.get());
        ok = LoadContent().ok();
        FillGameDataBase(engine.scenes().activeScene().CreateGameObject("GameDataBase").AddComponent<GameDataBase>());
        UserDataManager::instance().userInfo();
    }
    ~Game() { engine::Prefs::Use(nullptr); }
};

void BM_RecordToJson(benchmark::State& state) {
    Game game;
    UserInfo& info = UserDataManager::instance().userInfo();
    for (auto _ : state) benchmark::DoNotOptimize(info.ToJson());
    state.counters["bytes"] = static_cast<double>(info.ToJson().size());
}
BENCHMARK(BM_RecordToJson)->Unit(benchmark::kMicrosecond);

void BM_RecordFromJson(benchmark::State& state) {
    Game game;
    const std::string text = UserDataManager::instance().GetStringData();
    for (auto _ : state) {
        UserInfo read;
        std::string error;
        benchmark::DoNotOptimize(UserInfo::FromJson(text, read, error));
    }
}
BENCHMARK(BM_RecordFromJson)->Unit(benchmark::kMicrosecond);

void BM_SaveDataToDisk(benchmark::State& state) {
    Game game;
    const auto dir = std::filesystem::temp_directory_path() / ("myriad-bench-record-" + std::to_string(std::random_device{}()));
    auto opened = engine::KeyValueStore::Open((dir / "prefs.sqlite3").string());
    if (!game.ok || !opened) {
        state.SkipWithError("no content or no store");
        return;
    }
    engine::Prefs::Use(opened.store.get());
    UserDataManager& user = UserDataManager::instance();
    for (auto _ : state) {
        user.AddMonsterKill();   // a new text every time, as in play
        if (!user.SaveData()) state.SkipWithError("save failed");
    }
    engine::Prefs::Use(game.memory.get());
    opened.store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveDataToDisk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
