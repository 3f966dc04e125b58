#include "platform/desktop/IconLabel.h"
#include "platform/stage/Font.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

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
