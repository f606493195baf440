#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(Log, CaptureSeesTheLinesOfItsLifetime) {
    engine::Log::Info("before");
    engine::LogCapture capture;
    engine::Log::Error("Not found ItemIndex'{}'", 7);
    engine::Log::Warning("careful");
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "Not found ItemIndex'7'"), 1);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "careful"));
    EXPECT_FALSE(capture.Contains(engine::LogLevel::Info, "before"));
}

// A game that runs for days (or a sim that buys thousands of levels, each logging its new stats)
// never fills the disk with its log: the file moves aside at its limit and a new one starts.
TEST(Log, TheFileNeverGrowsPastTwiceItsLimit) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(MYRIAD_BINARY_DIR) / "log-rotation";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "myriad.log";
    ASSERT_TRUE(engine::Log::OpenFile(file.string()));
    const std::string line(200, 'x');
    for (int i = 0; i < 2000; ++i) engine::Log::Info("UpdatePlayerProperty atkDmg {} {}", i, line);
    ASSERT_TRUE(fs::exists(file));
    ASSERT_TRUE(fs::exists(dir / "myriad.1.log") || fs::exists(dir / "myriad.log.1"));
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_LE(entry.file_size(), engine::Log::FILE_BYTES + 512) << entry.path();
        total += entry.file_size();
    }
    EXPECT_LE(total, 2 * engine::Log::FILE_BYTES + 1024);
}
