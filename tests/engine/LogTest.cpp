#include "engine/log/Log.h"

#include <gtest/gtest.h>

TEST(Log, CaptureSeesTheLinesOfItsLifetime) {
    engine::Log::Info("before");
    engine::LogCapture capture;
    engine::Log::Error("Not found ItemIndex'{}'", 7);
    engine::Log::Warning("careful");
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "Not found ItemIndex'7'"), 1);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "careful"));
    EXPECT_FALSE(capture.Contains(engine::LogLevel::Info, "before"));
}
