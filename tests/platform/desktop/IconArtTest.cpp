#include "platform/desktop/IconArt.h"
#include "platform/stage/Font.h"

#include <gtest/gtest.h>

using namespace dioravel;

TEST(IconArt, LongNamesAreCutWithAnEllipsisAtWholeCharacters)
{
    const int size = 11;
    const int maxWidth = 88;
    struct Case {
        std::string name;
        bool cut;
    };
    const Case cases[] = {
        { "notes.txt", false },
        { "A very long name for a quarterly report.pdf", true },
        { "Ünïcödé ñämé wïth äccénts évérywhéré.txt", true },
        { "", false },
    };
    for (const Case& test : cases) {
        std::string shown = IconArt::fitted(test.name, size, maxWidth);
        EXPECT_LE(Font::draw(shown, size)->width, maxWidth) << test.name;
        if (!test.cut) {
            EXPECT_EQ(shown, test.name);
            continue;
        }
        ASSERT_TRUE(shown.ends_with("\u2026")) << shown;
        std::string start = shown.substr(0, shown.size() - 3);
        EXPECT_TRUE(test.name.starts_with(start)) << shown;
        // One more character would not fit.
        std::size_t next = start.size() + 1;
        while (next < test.name.size() && (static_cast<unsigned char>(test.name[next]) & 0xC0) == 0x80)
            ++next;
        EXPECT_GT(Font::draw(test.name.substr(0, next) + "\u2026", size)->width, maxWidth) << shown;
    }
}

TEST(IconArt, EachKindDrawsItsOwnPictureAtEveryScale)
{
    const IconKind kinds[] = { IconKind::folder, IconKind::document, IconKind::image, IconKind::audio, IconKind::archive,
        IconKind::other };
    for (double scale : { 1.0, 2.0 }) {
        std::vector<Image> pictures;
        for (IconKind kind : kinds) {
            Image picture = IconArt::draw({ "same name", kind, nullptr, false }, scale);
            EXPECT_EQ(picture.width, int(96 * scale));
            EXPECT_EQ(picture.height, int(88 * scale));
            for (const Image& other : pictures)
                EXPECT_NE(picture, other);
            pictures.push_back(std::move(picture));
        }
        Image selected = IconArt::draw({ "same name", IconKind::folder, nullptr, true }, scale);
        EXPECT_NE(selected, pictures.front());
    }
}
