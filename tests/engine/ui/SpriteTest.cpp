#include "UiFixture.h"

#include "../TestSupport.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"

using uitest::UiTest;

namespace {

std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((v >> shift) & 0xff));
    bytes += std::string("\x08\x06\0\0\0", 5);
    return bytes;
}

TEST_F(UiTest, PicturesLoadByPathWithTheirSizeAndMissingOnesAreReported) {
    enginetest::TempDir dir;
    dir.Write("stage_thumb/1-1.png", PngHeader(320, 180));
    dir.Write("icons/broken.png", "not a picture");
    engine::Resources::SetRoot(dir.path());

    auto& image = engine::ui::MakeImage(root(), "Thumb", {.size = {320, 180}});
    EXPECT_TRUE(image.SetSprite("stage_thumb/1-1"));
    ASSERT_NE(image.sprite(), nullptr);
    EXPECT_EQ(image.sprite()->width, 320);
    EXPECT_EQ(image.sprite()->height, 180);
    EXPECT_EQ(image.sprite()->name, "1-1");

    // Held by the image, the picture survives an unload of unused assets (sleep mode).
    EXPECT_EQ(engine::Resources::UnloadUnusedAssets(), 0);
    EXPECT_EQ(image.sprite()->width, 320);

    engine::LogCapture log;
    EXPECT_FALSE(image.SetSprite("icons/broken"));
    EXPECT_FALSE(image.SetSprite("icons/missing"));
    EXPECT_FALSE(image.SetSprite("../outside"));
    EXPECT_EQ(image.sprite(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "icons/broken"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "icons/missing"));
    engine::Resources::Reset();
}

}  // namespace
