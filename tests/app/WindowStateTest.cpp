// The window kept between runs of `myriad play`: what is written reads back, and a file the game
// cannot use is named and left for the default window, never taken half-way.
#include "app/WindowState.h"

#include "engine/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Binary mode keeps the line ends exactly as given, and the temporary stream closes at the end of
// the statement, so the text is on disk before the next read. An existing file is replaced whole,
// which lets the cases below reuse one path.
void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(WindowState, WhatIsWrittenReadsBack) {
    enginetest::TempDir dir;
    const auto file = WindowStateFile(dir.path());
    std::string problem;
    EXPECT_EQ(ReadWindowState(file, problem), std::nullopt) << "no file yet: the default window";
    EXPECT_EQ(problem, "");

    // Both values of the flag take part, and all three states go to the same path, so each write
    // after the first must also replace an existing file.
    for (const WindowState state : {WindowState{1600, 900, false}, WindowState{640, 360, true}, WindowState{16384, 16384, false}}) {
        ASSERT_TRUE(WriteWindowState(file, state, problem)) << problem;
        const auto read = ReadWindowState(file, problem);
        ASSERT_TRUE(read) << problem;
        EXPECT_EQ(read->width, state.width);
        EXPECT_EQ(read->height, state.height);
        EXPECT_EQ(read->fullscreen, state.fullscreen);
    }
    // A finished write leaves no sibling with the ".new" suffix beside the real file.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
}

TEST(WindowState, AFileThatCannotBeUsedIsNamedAndNotUsed) {
    enginetest::TempDir dir;
    const auto file = WindowStateFile(dir.path());
    // The second field is only a fragment of the message, enough to show that it names the line,
    // the key or the size at fault.
    struct Case {
        const char* text;
        const char* problem;
    };
    // The first text has no value on its second line, the next two give a value of the wrong type,
    // and the last two parse but lie out of range, one too small and one too large.
    const Case cases[] = {
        {"width = 800\nheight = \n", "line 2"},
        {"width = \"wide\"\nheight = 720\n", "'width'"},
        {"width = 800\nheight = 720\nfullscreen = 1\n", "'fullscreen'"},
        {"width = 100\nheight = 720\n", "100x720 is outside"},
        {"width = 1280\nheight = 99999\n", "1280x99999 is outside"},
    };
    for (const Case& c : cases) {
        Write(file, c.text);
        // Declared inside the loop, so a message left by the previous case cannot satisfy the
        // search.
        std::string problem;
        EXPECT_EQ(ReadWindowState(file, problem), std::nullopt) << c.text;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << " -> " << problem;
    }
    // Keys left out keep the default window's.
    Write(file, "fullscreen = true\n");
    std::string problem;
    const auto read = ReadWindowState(file, problem);
    ASSERT_TRUE(read) << problem;
    EXPECT_EQ(read->width, 1280);
    EXPECT_EQ(read->height, 720);
    EXPECT_TRUE(read->fullscreen);
}

TEST(WindowState, AFolderThatCannotBeWrittenIsNamed) {
    std::string problem;
    EXPECT_FALSE(WriteWindowState("/nonexistent-folder-of-myriad/window.toml", WindowState{}, problem));
    EXPECT_NE(problem.find("/nonexistent-folder-of-myriad/window.toml"), std::string::npos) << problem;
}

}  // namespace
