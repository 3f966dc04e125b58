/*
 * Draws one name as each of six icon kinds at two scales and checks that the pictures have the
 * right size and all differ, and that selection changes the folder's picture.
 */
#include "platform/desktop/IconArt.h"

#include <gtest/gtest.h>

using namespace dioravel;

TEST(IconArt, EachKindDrawsItsOwnPictureAtEveryScale)
{
    const IconKind kinds[] = { IconKind::folder, IconKind::document, IconKind::image, IconKind::audio, IconKind::archive,
        IconKind::other };
    for (double scale : { 1.0, 2.0 }) {
        // Started afresh for each scale, as pictures of different sizes would differ anyway.
        std::vector<Image> pictures;
        for (IconKind kind : kinds) {
            Image picture = IconArt::draw({ "same name", kind, nullptr, false }, scale);
            EXPECT_EQ(picture.width, int(96 * scale));
            EXPECT_EQ(picture.height, int(96 * scale));
            for (const Image& other : pictures)
                EXPECT_NE(picture, other);
            pictures.push_back(std::move(picture));
        }
        // Compared with the front picture, which is the folder because that kind is drawn first.
        Image selected = IconArt::draw({ "same name", IconKind::folder, nullptr, true }, scale);
        EXPECT_NE(selected, pictures.front());
    }
}
