/*
 * Checks the two sources of interface pictures: image files looked up by path under a resource
 * root, and shapes computed in code. The path test writes small files to a temporary directory,
 * points engine::Resources at it and gives the paths to an Image, so the root is shared state that
 * must be reset afterwards. The shape tests read the RGBA bytes directly and compare the returned
 * pointers to tell a shared picture from one that merely looks equal.
 */
#include "UiFixture.h"

#include "../TestSupport.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Shapes.h"

using uitest::UiTest;

namespace {

// Holds just the signature and the start of the header chunk, without checksum or pixels: enough
// where the size is read from the header, too little for a full decode.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The explicit length keeps the zero bytes; from the bare literal the string would end at
    // once.
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Big-endian, as PNG wants it: 320 becomes 00 00 01 40.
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
    // A failed lookup leaves the image empty instead of keeping the earlier picture.
    EXPECT_EQ(image.sprite(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "icons/broken"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "icons/missing"));
    engine::Resources::Reset();
}

}  // namespace

// Shapes made in code: rounded rectangles and discs, shared by size.
TEST(ShapeSprites, RoundedCornersAreClearTheInsideIsSolidAndEqualShapesAreShared) {
    const auto chip = engine::ui::RoundedRect({40, 20}, 8, 0.5f);
    ASSERT_EQ(chip->rgba.size(), 40u * 20u * 4u);
    auto alpha = [&](int x, int y) { return chip->rgba[(static_cast<std::size_t>(y) * 40 + x) * 4 + 3]; };
    auto grey = [&](int x, int y) { return chip->rgba[(static_cast<std::size_t>(y) * 40 + x) * 4]; };
    EXPECT_EQ(alpha(0, 0), 0) << "a corner";
    EXPECT_EQ(alpha(20, 0), 255) << "the top edge";
    EXPECT_EQ(alpha(0, 10), 255) << "the left edge";
    EXPECT_EQ(alpha(20, 10), 255);
    // The centre of pixel (2, 2) is about 7.8 from the corner circle's centre at (8, 8), just
    // within the radius of 8, so it falls on the blended rim; pixel (0, 0) is about 10.6 away and
    // stays clear.
    EXPECT_GT(alpha(2, 2), 0);
    EXPECT_LT(alpha(2, 2), 255) << "the corner's edge is smooth";
    EXPECT_GT(grey(20, 0), grey(20, 19)) << "shaded towards the bottom";
    EXPECT_EQ(engine::ui::RoundedRect({40, 20}, 8, 0.5f), chip);
    EXPECT_NE(engine::ui::RoundedRect({40, 20}, 4, 0.5f), chip);

    const auto square = engine::ui::RoundedRect({10, 10}, 0);
    for (std::size_t i = 3; i < square->rgba.size(); i += 4) EXPECT_EQ(square->rgba[i], 255);
    const auto disc = engine::ui::Disc(16);
    EXPECT_EQ(disc->rgba[3], 0);
    EXPECT_EQ(disc->rgba[(8 * 16 + 8) * 4 + 3], 255);
}

// A shape asked for again after its images are gone comes back from the kept quarter exactly as it
// was first drawn: odd and even sizes, shaded, feathered, a disc, a square.
TEST(ShapeSprites, AShapeMadeAgainAfterItsImagesAreGoneIsTheSamePicture) {
    struct Case {
        glm::ivec2 size;
        float radius, shade, feather;
    };
    // The 64x9 case asks for a radius far beyond half its height.
    const Case cases[] = {{{40, 20}, 8, 0.5f, 1}, {{41, 23}, 9.5f, 0, 1}, {{301, 77}, 20, 0.15f, 6}, {{17, 17}, 8.5f, 0, 1},
                          {{1, 1}, 0, 0, 1},      {{64, 9}, 30, 1, 1},     {{500, 300}, 0, 0.3f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << " r" << c.radius);
        // Copies the bytes, since holding the pointer would keep the picture alive and the second
        // call would return it without rebuilding anything.
        std::vector<std::uint8_t> first;
        {
            auto made = engine::ui::RoundedRect(c.size, c.radius, c.shade, c.feather);
            first = made->rgba;
        }
        auto again = engine::ui::RoundedRect(c.size, c.radius, c.shade, c.feather);
        ASSERT_EQ(again->width, c.size.x);
        ASSERT_EQ(again->height, c.size.y);
        EXPECT_TRUE(again->rgba == first);
        EXPECT_EQ(engine::ui::RoundedRect(c.size, c.radius, c.shade, c.feather), again) << "shared while in use";
    }
}
