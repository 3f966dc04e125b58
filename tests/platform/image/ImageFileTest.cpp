/*
 * Checks that images survive the way to a file and back, and that failures name the file. PNG must
 * return the very same pixels, while JPEG, being lossy, is checked only for being readable and for
 * its width.
 */
#include "platform/image/Image.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dioravel;
using dioravel::test::TempFolder;

namespace {

// Red rises by 36 a pixel, from 0 to 180, so swapped pixels would show. All are opaque, so
// premultiplying changes nothing and the PNG comparison can be exact.
Image sample()
{
    Image image = Image::blank(3, 2);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = std::uint8_t(i * 9);
        image.pixels[i + 3] = 255;
    }
    return image;
}

}

TEST(ImageFiles, WritesWholeFilesAndReadsThemBack)
{
    TempFolder folder;
    std::filesystem::path png = folder.path() / "made" / "on" / "demand.png";
    ASSERT_TRUE(ImageIO::writePng(png, sample()).ok());
    // The second write meets an existing file and must replace it; the count of 1 at the end shows
    // that nothing else was left beside it.
    ASSERT_TRUE(ImageIO::writePng(png, sample()).ok());
    EXPECT_EQ(*ImageIO::read(png), sample());

    std::filesystem::path jpeg = folder.path() / "photo.jpg";
    ASSERT_TRUE(ImageIO::writeJpeg(jpeg, sample(), 90).ok());
    Result<Image> photo = ImageIO::read(jpeg);
    ASSERT_TRUE(photo.ok()) << photo.error().message;
    EXPECT_EQ(photo->width, 3);

    EXPECT_EQ(folder.names(), (std::vector<std::string> { "made", "photo.jpg" }));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(png.parent_path()), {}), 1);
}

TEST(ImageFiles, FailuresNameTheFile)
{
    TempFolder folder;
    std::filesystem::path text = folder.path() / "notes.png";
    std::ofstream(text) << "not an image";
    EXPECT_EQ(ImageIO::read(text).error().message, text.string() + ": not a PNG or JPEG image");
    EXPECT_EQ(ImageIO::read(folder.path() / "missing.png").error().message,
        "cannot open " + (folder.path() / "missing.png").string() + ": No such file or directory");
    EXPECT_EQ(ImageIO::writePng(folder.path() / "empty.png", Image {}).error().message,
        (folder.path() / "empty.png").string() + ": image has no pixels (0x0)");
    // The empty image must be refused without leaving a file under the target name.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "empty.png"));
}
