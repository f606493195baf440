// The shipped pictures: every icon the tables and the buff badges name and every stage thumbnail is
// a real PNG of the size the interface lays out, and all of them are exactly what tools/gen_pictures
// draws.
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path kAssets = MYRIAD_SOURCE_DIR "/assets";

// The icon paths of a shipped table (the "icon" of every row).
std::vector<std::string> TableIcons(const std::string& table) {
    const auto rows = nlohmann::json::parse(ReadFile(kAssets / "tables" / (table + ".json")));
    std::vector<std::string> icons;
    for (const auto& row : rows) icons.push_back(row.at("icon").get<std::string>());
    return icons;
}

// Every picture path the game asks for, with the size it is drawn at.
std::vector<std::pair<std::string, std::pair<int, int>>> ExpectedPictures() {
    std::vector<std::pair<std::string, std::pair<int, int>>> all;
    for (const char* table : {"itemDB", "artifactDB"})
        for (const std::string& icon : TableIcons(table)) all.push_back({icon, {128, 128}});
    for (const char* buff : {"Icons/buff_fever", "Icons/buff_atk", "Icons/buff_speed", "Icons/buff_gold"}) all.push_back({buff, {128, 128}});
    for (int stage = 0; stage < 80; ++stage)
        all.push_back({"stage_thumb/" + std::to_string(stage / 10 + 1) + "-" + std::to_string(stage % 10 + 1), {256, 144}});
    return all;
}

// The PNG files under the picture folders of an assets tree, relative to it.
std::set<std::string> PngFiles(const fs::path& root) {
    std::set<std::string> files;
    for (const char* folder : {"Icons", "stage_thumb"}) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && entry.path().extension() == ".png") files.insert(fs::relative(entry.path(), root).generic_string());
    }
    return files;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "myriad-pictures-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class ShippedPictures : public ::testing::Test {
protected:
    ShippedPictures() { engine::Resources::SetRoot(kAssets); }
    ~ShippedPictures() override { engine::Resources::Reset(); }
};

}  // namespace

TEST_F(ShippedPictures, EveryNamedPictureLoadsAsAPngOfItsSize) {
    const auto expected = ExpectedPictures();
    ASSERT_EQ(expected.size(), 60u + 8u + 4u + 80u);
    for (const auto& [path, size] : expected) {
        SCOPED_TRACE(path);
        const engine::Sprite* sprite = engine::Resources::Load<engine::Sprite>(path);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->width, size.first);
        EXPECT_EQ(sprite->height, size.second);
        EXPECT_EQ(engine::ReadPngSize(sprite->file), std::optional(size));
    }
}

TEST_F(ShippedPictures, StageThumbnailsRunFromOneOneToEightTen) {
    EXPECT_NE(engine::Resources::Load<engine::Sprite>("stage_thumb/1-1"), nullptr);
    EXPECT_NE(engine::Resources::Load<engine::Sprite>("stage_thumb/8-10"), nullptr);
    EXPECT_FALSE(engine::Resources::FindFile("stage_thumb/9-1", {".png"}).has_value());
    EXPECT_FALSE(engine::Resources::FindFile("stage_thumb/1-0", {".png"}).has_value());
}

TEST(GeneratedPictures, ShippedFilesAreExactlyWhatTheGeneratorDraws) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    const std::string command = std::string("'") + MYRIAD_BINARY_DIR "/tools/gen_pictures' '" + tmp.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::set<std::string> made = PngFiles(tmp.path());
    const std::set<std::string> shipped = PngFiles(kAssets);
    // Nothing stale is shipped and nothing drawn is left out.
    EXPECT_EQ(made, shipped) << "run gen_pictures assets";
    for (const auto& [path, size] : ExpectedPictures()) EXPECT_TRUE(made.count(path + ".png")) << path;
    for (const std::string& f : made) {
        const std::string drawn = ReadFile(tmp.path() / f);
        ASSERT_FALSE(drawn.empty()) << f;
        EXPECT_TRUE(drawn == ReadFile(kAssets / f)) << f << " differs from the generator's output: run gen_pictures assets";
    }
}

TEST(GeneratedPictures, TheGeneratorRefusesAMissingFolderArgument) {
    const std::string command = std::string("'") + MYRIAD_BINARY_DIR "/tools/gen_pictures' 2> /dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}

// The icons sit on the interface's own panels: what the generator does not paint around an icon is
// transparent, so none of them is stored without an alpha channel (a fully opaque picture is written
// as RGB). The stage thumbnails fill their whole frame and are opaque.
TEST(GeneratedPictures, IconsHaveTransparentSurroundings) {
    int icons = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(kAssets) / "Icons")) {
        if (entry.path().extension() != ".png") continue;
        const std::string png = ReadFile(entry.path());
        ASSERT_GT(png.size(), 26u) << entry.path();
        EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(png[25])), 6) << entry.path() << " is stored without alpha";
        ++icons;
    }
    EXPECT_GE(icons, 72);
    const std::string thumb = ReadFile(fs::path(kAssets) / "stage_thumb" / "1-1.png");
    ASSERT_GT(thumb.size(), 26u);
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(thumb[25])), 2);
}
