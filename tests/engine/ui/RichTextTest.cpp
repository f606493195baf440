#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct ExpectedRun {
    std::string text;
    std::optional<engine::Color> color;  // nothing: the label's colour
    bool bold = false;
    bool italic = false;
    float size = 0.0f;
};

struct Case {
    const char* markup;
    const char* plain;
    std::vector<ExpectedRun> runs;
};

constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kYellow{1, 1, 0, 1};

TEST(RichText, TagsBecomeStyledRunsAndEverythingElseStaysLiteral) {
    const Case cases[] = {
        {"", "", {}},
        {"plain text", "plain text", {{"plain text"}}},
        // The kill counter: the count in red.
        {"<color=red>9</color> / 10", "9 / 10", {{"9", kRed}, {" / 10"}}},
        {"Monsters <color=white>[250/100]</color>", "Monsters [250/100]", {{"Monsters "}, {"[250/100]", kWhite}}},
        {"<color=yellow>gold</color>", "gold", {{"gold", kYellow}}},
        {"<color=RED>x</color>", "x", {{"x", kRed}}},
        {"<color=\"red\">q</color>", "q", {{"q", kRed}}},
        {"<color=#00ff0080>half</color>", "half", {{"half", engine::Color::FromBytes(0, 255, 0, 128)}}},
        {"<color=#336699>hex</color>", "hex", {{"hex", engine::Color::FromBytes(0x33, 0x66, 0x99)}}},
        // Nesting: the inner colour wins inside, the outer one comes back after it.
        {"<color=red>a<color=white>b</color>c</color>", "abc", {{"a", kRed}, {"b", kWhite}, {"c", kRed}}},
        {"<b>bold <i>both</i></b> <size=40>big</size>",
         "bold both big",
         {{"bold ", std::nullopt, true}, {"both", std::nullopt, true, true}, {" "}, {"big", std::nullopt, false, false, 40}}},
        // An opening tag without its closing tag is shown as typed.
        {"<color=red>no end", "<color=red>no end", {{"<color=red>no end"}}},
        // A closing tag without its opening tag too.
        {"end</color> only", "end</color> only", {{"end</color> only"}}},
        // Unknown tags and bad values stay literal (and inner matched tags still work).
        {"<blink>x</blink>", "<blink>x</blink>", {{"<blink>x</blink>"}}},
        {"<color=nocolour>x</color>", "<color=nocolour>x</color>", {{"<color=nocolour>x</color>"}}},
        {"<color=#12345>x</color>", "<color=#12345>x</color>", {{"<color=#12345>x</color>"}}},
        {"<size=-3>x</size>", "<size=-3>x</size>", {{"<size=-3>x</size>"}}},
        // Closing the outer tag inside the inner one: the stray closing tag is literal text.
        {"<b><color=red>x</b></color>", "<b>x</b>", {{"<b>"}, {"x</b>", kRed}}},
        // An outer tag left open around a matched pair: only the pair works.
        {"<color=red>a<color=white>b</color>", "<color=red>ab", {{"<color=red>a"}, {"b", kWhite}}},
        {"a < b > c", "a < b > c", {{"a < b > c"}}},
        {"<>", "<>", {{"<>"}}},
        {"한글 <color=red>빨강</color>", "한글 빨강", {{"한글 "}, {"빨강", kRed}}},
    };
    std::string plain;
    std::vector<engine::TextRun> runs;
    for (const Case& c : cases) {
        engine::ParseRichText(c.markup, plain, runs);
        EXPECT_EQ(plain, c.plain) << c.markup;
        ASSERT_EQ(runs.size(), c.runs.size()) << c.markup;
        std::uint32_t at = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const engine::TextRun& got = runs[i];
            const ExpectedRun& want = c.runs[i];
            EXPECT_EQ(got.begin, at) << c.markup << " run " << i;
            EXPECT_EQ(plain.substr(got.begin, got.length), want.text) << c.markup << " run " << i;
            EXPECT_EQ(got.hasColor, want.color.has_value()) << c.markup << " run " << i;
            if (want.color && got.hasColor) {
                EXPECT_EQ(got.color, *want.color) << c.markup << " run " << i;
            }
            EXPECT_EQ(got.bold, want.bold) << c.markup << " run " << i;
            EXPECT_EQ(got.italic, want.italic) << c.markup << " run " << i;
            EXPECT_EQ(got.size, want.size) << c.markup << " run " << i;
            at += got.length;
        }
        EXPECT_EQ(at, plain.size()) << c.markup;
    }
}

}  // namespace
