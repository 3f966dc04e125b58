#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dioravel;

namespace {

struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder()
    {
        char name[] = "/tmp/dioravel-image-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
};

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
    TemporaryFolder folder;
    std::filesystem::path png = folder.path / "made" / "on" / "demand.png";
    ASSERT_TRUE(ImageIO::writePng(png, sample()).ok());
    ASSERT_TRUE(ImageIO::writePng(png, sample()).ok());
    EXPECT_EQ(*ImageIO::read(png), sample());

    std::filesystem::path jpeg = folder.path / "photo.jpg";
    ASSERT_TRUE(ImageIO::writeJpeg(jpeg, sample(), 90).ok());
    Result<Image> photo = ImageIO::read(jpeg);
    ASSERT_TRUE(photo.ok()) << photo.error().message;
    EXPECT_EQ(photo->width, 3);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "demand.png", "made", "on", "photo.jpg" }));
}

TEST(ImageFiles, FailuresNameTheFile)
{
    TemporaryFolder folder;
    std::filesystem::path text = folder.path / "notes.png";
    std::ofstream(text) << "not an image";
    EXPECT_EQ(ImageIO::read(text).error().message, text.string() + ": not a PNG or JPEG image");
    EXPECT_EQ(ImageIO::read(folder.path / "missing.png").error().message,
        "cannot open " + (folder.path / "missing.png").string() + ": No such file or directory");
    EXPECT_EQ(ImageIO::writePng(folder.path / "empty.png", Image {}).error().message,
        (folder.path / "empty.png").string() + ": image has no pixels (0x0)");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "empty.png"));
}
