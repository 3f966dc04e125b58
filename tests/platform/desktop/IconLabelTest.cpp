#include "platform/desktop/IconLabel.h"
#include "platform/stage/Font.h"
#include "platform/text/Text.h"
#include "platform/text/VisibleText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

using namespace dioravel;

namespace {

constexpr int labelSize = 11;
constexpr int labelWidth = 88;
const std::string ellipsis = "\u2026";

// The name's characters the lines show, the ellipsis and the extension after it left out.
std::string shownStart(const std::vector<std::string>& lines, std::string_view extension)
{
    std::string shown;
    for (const std::string& line : lines)
        shown += line;
    if (auto cut = shown.rfind(ellipsis); cut != std::string::npos) {
        EXPECT_EQ(shown.substr(cut + ellipsis.size()), extension) << shown;
        shown.resize(cut);
    }
    return shown;
}

}

TEST(IconLabel, NamesTakeAtMostTwoLinesKeepingTheExtensionAndWholeCharacters)
{
    struct Case {
        std::string name;
        std::size_t lines;
        bool cut;
        // What stays after the ellipsis.
        std::string extension;
    };
    const std::string twoHundred = std::string(190, 'x') + "-long.jpeg";
    const std::string accents(40, 'e');
    const Case cases[] = {
        { "notes.txt", 1, false, "" },
        { "", 1, false, "" },
        { "Quarterly report.pdf", 2, false, "" },
        { "A very long name for a quarterly report.pdf", 2, true, ".pdf" },
        { "holiday-photos-from-the-summer-by-the-lake-2024.jpg", 2, true, ".jpg" },
        { twoHundred, 2, true, ".jpeg" },
        { "Ünïcödé ñämé wïth äccénts évérywhéré ïn ëvëry wörd öf ït.txt", 2, true, ".txt" },
        // No extension to keep: a dot with too much after it is part of the name.
        { "archive.from-the-old-machine-that-was-in-the-cellar-for-years", 2, true, "" },
        { "日本語のとても長いファイル名前がここに続いてまだまだ続きます.txt", 2, true, ".txt" },
        // Combining accents and joined emoji never split from their base.
        { [&] { std::string s; for (int k = 0; k < 40; ++k) s += "e\u0301"; return s + ".md"; }(), 2, true, ".md" },
        { [&] { std::string s; for (int k = 0; k < 20; ++k) s += "\U0001F468\u200D\U0001F469\u200D\U0001F467"; return s; }(), 2,
            true, "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> lines = IconLabel::layOut(test.name, labelSize, labelWidth).lines;
        ASSERT_EQ(lines.size(), test.lines);
        for (const std::string& line : lines) {
            EXPECT_LE(Font::width(line, labelSize, Font::Style::sans), labelWidth) << line;
            EXPECT_FALSE(Text::isNewline(Text::firstScalar(line)));
            // A line never starts with a mark or joiner that belongs to the character before it.
            if (!line.empty()) {
                EXPECT_EQ(Text::graphemes(line).front(), Text::graphemes(std::string("a") + line).at(1)) << line;
            }
        }
        std::string start = shownStart(lines, test.extension);
        EXPECT_EQ(lines.back().find(ellipsis) != std::string::npos, test.cut);
        EXPECT_TRUE(test.name.starts_with(start)) << start;
        if (test.cut) {
            // Every character the lines show is whole.
            std::vector<std::string_view> whole = Text::graphemes(test.name);
            std::size_t bytes = 0;
            std::size_t k = 0;
            while (bytes < start.size())
                bytes += whole.at(k++).size();
            EXPECT_EQ(bytes, start.size());
        }
    }
}

TEST(IconLabel, TheFirstLineBreaksAfterAWordWhereOneIsNear)
{
    struct Case {
        std::string name;
        std::string first;
    };
    const Case cases[] = {
        { "Meeting notes for all.txt", "Meeting notes " },
        // Never before the extension alone.
        { "Русский отчёт.odt", "Русский " },
        { "quarterly-summary.xlsx", "quarterly-" },
    };
    for (const Case& test : cases) {
        std::vector<std::string> lines = IconLabel::layOut(test.name, labelSize, labelWidth).lines;
        ASSERT_EQ(lines.size(), 2u) << test.name;
        EXPECT_EQ(lines[0], test.first);
        EXPECT_EQ(lines[0] + lines[1], test.name);
    }
}

namespace {

// The characters of a line in the order they are drawn from left to right.
std::string drawnOrder(std::string_view line, Text::Direction direction)
{
    std::string drawn;
    for (const Text::BidiRun& run : Text::bidiRuns(line, direction)) {
        std::vector<std::string_view> characters = Text::graphemes(line.substr(run.begin, run.end - run.begin));
        if (run.rightToLeft)
            std::reverse(characters.begin(), characters.end());
        for (std::string_view character : characters)
            drawn += character;
    }
    return drawn;
}

// A right-to-left text's characters last to first, as they stand from left to right.
std::string backwards(std::string_view text)
{
    std::vector<std::string_view> characters = Text::graphemes(text);
    std::string out;
    for (auto k = characters.rbegin(); k != characters.rend(); ++k)
        out += *k;
    return out;
}

}

TEST(IconLabel, NamesCannotPoseAsOthersAndBreakWhereAReaderExpects)
{
    struct Case {
        std::string name;
        // The Desktop's label at 1x (11, 88) and 2x (22, 176), or as wide as a text where the case
        // needs a name to break at one place whatever the font's version.
        int pixelSize;
        std::variant<int, std::string> maxWidth;
        Text::Direction direction;
        // Each line's characters from left to right.
        std::vector<std::string> drawn;
    };
    using enum Text::Direction;
    const std::string mark(Text::hiddenMarker);
    const Case cases[] = {
        // Hostile names: the override, the isolates and the invisible characters show where they are.
        { "photo\u202Egnp.exe", 11, 88, leftToRight, { "photo" + mark + "gnp.exe" } },
        { "invoice\u202Efdp.sh", 22, 176, leftToRight, { "invoice" + mark + "fdp.sh" } },
        { "report\u200B.txt", 11, 88, leftToRight, { "report" + mark + ".txt" } },
        { "\u202Ephoto.txt", 11, 88, leftToRight, { mark + "photo.txt" } },
        { "a\u2067b\u2069c\u200Fd.txt", 11, 88, leftToRight, { "a" + mark + "b" + mark + "c" + mark + "d.txt" } },
        { "\uFEFFnotes\u2060.md", 22, 176, leftToRight, { mark + "notes" + mark + ".md" } },
        // Names that draw nothing show what they hold, never split inside an escape.
        { "\u200B", 11, 88, leftToRight, { "\\u200B" } },
        { "\u202E\u2066", 22, 176, leftToRight, { "\\u202E\\u2066" } },
        { "   ", 11, 88, leftToRight, { "\\u0020\\u0020", "\\u0020" } },
        // Words stay whole: after the hyphen, after the underscore; the extension with its word.
        { "r\u00E9sum\u00E9-\u00C5ngstr\u00F6m.pdf", 22, 176, leftToRight, { "r\u00E9sum\u00E9-", "\u00C5ngstr\u00F6m.pdf" } },
        { "r\u00E9sum\u00E9-\u00C5ngstr\u00F6m.pdf", 11, 88, leftToRight, { "r\u00E9sum\u00E9-", "\u00C5ngstr\u00F6m.pdf" } },
        { "\u062A\u0642\u0631\u064A\u0631_\u0627\u0644\u0645\u0628\u064A\u0639\u0627\u062A.pdf", 22,
            "\u0627\u0644\u0645\u0628\u064A\u0639\u0627\u062A.pdf", rightToLeft,
            { backwards("\u062A\u0642\u0631\u064A\u0631_"), "pdf" + backwards("\u0627\u0644\u0645\u0628\u064A\u0639\u0627\u062A.") } },
        // A word too long for the line breaks before the extension, not inside it.
        { "abcdefghijklmnopqrstu.pdf", 11, "abcdefghijklmnopqrstu.p", leftToRight, { "abcdefghijklmnopqrstu", ".pdf" } },
        // A name that starts left to right keeps that direction on its second line, whose own first
        // strong character is Hebrew.
        { "\u6DF7\u5408 mixed \u05E2\u05D1\u05E8\u05D9\u05EA 123.txt", 22, "\u05E2\u05D1\u05E8\u05D9\u05EA 123.txt",
            leftToRight,
            { "\u6DF7\u5408 mixed ", "123" + backwards("\u05E2\u05D1\u05E8\u05D9\u05EA ") + ".txt" } },
        { "\U0001F468\u200D\U0001F469\u200D\U0001F467 family \U0001F389 \U0001F382.png", 22, 176, leftToRight,
            { "\U0001F468\u200D\U0001F469\u200D\U0001F467 family \U0001F389 ", "\U0001F382.png" } },
    };
    std::vector<std::string> skipped;
    for (const Case& test : cases) {
        SCOPED_TRACE(Text::escaped(test.name));
        // Which fonts are installed is the system's choice: a name none of them draws is skipped.
        auto whole = Font::draw(test.name, test.pixelSize, Font::Style::sans);
        ASSERT_TRUE(whole);
        if (whole->missingGlyphs > 0) {
            skipped.push_back(Text::escaped(test.name));
            continue;
        }
        int maxWidth = std::holds_alternative<int>(test.maxWidth)
            ? std::get<int>(test.maxWidth)
            : Font::width(std::get<std::string>(test.maxWidth), test.pixelSize, Font::Style::sans, test.direction);
        IconLabel::Label label = IconLabel::layOut(test.name, test.pixelSize, maxWidth);
        EXPECT_EQ(label.direction, test.direction);
        std::vector<std::string> drawn;
        for (const std::string& line : label.lines) {
            drawn.push_back(drawnOrder(line, label.direction));
            EXPECT_LE(Font::width(line, test.pixelSize, Font::Style::sans, label.direction), maxWidth) << line;
        }
        EXPECT_EQ(drawn, test.drawn);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "no installed font draws " << ::testing::PrintToString(skipped);
}
