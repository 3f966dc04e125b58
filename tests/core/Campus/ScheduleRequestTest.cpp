/*
 * Tests how a class schedule request is built: a picture is loaded from disk, then joined with a
 * prompt and a JSON schema into one request body. The ScheduleRequest tests work on strings and
 * parsed JSON alone. The SchedulePicture tests write real files into a temporary folder, because
 * the loader takes a path and goes by the name's extension as well as the bytes. pngBytes makes
 * the real pictures, small for the conversion cases and large for the size limit.
 */
#include "core/Campus/ScheduleRequest.h"
#include "core/Campus/SchedulePicture.h"
#include "platform/image/Image.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

using namespace dioravel;

namespace {

std::filesystem::path writtenPicture(const test::TempFolder& folder, const std::string& name, const std::string& bytes)
{
    dioravel::testing::writeFile(folder / name, bytes);
    return folder / name;
}

std::string pngBytes(int side)
{
    Image image = Image::blank(side, side);
    // Noise that does not compress, so the file's size follows the picture's.
    std::mt19937 noise(7);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            std::uint32_t v = noise();
            p[0] = std::uint8_t(v), p[1] = std::uint8_t(v >> 8), p[2] = std::uint8_t(v >> 16), p[3] = 255;
        }
    }
    auto png = ImageIO::encodePng(image);
    return std::string(png->begin(), png->end());
}

}

TEST(ScheduleRequestTest, ThePromptEndsWithTheBuildingNames)
{
    const std::string names[] = { "Harlow Hall", "Ashcombe Library" };
    std::string prompt = ScheduleRequest::prompt(names);
    EXPECT_TRUE(prompt.starts_with("This image is a Kestrow University student's class schedule."));
    EXPECT_TRUE(prompt.ends_with("\n\nBuildings on the map:\nHarlow Hall\nAshcombe Library")) << prompt;
    // Four of the twelve line feeds belong to the list: two before the heading, one after it and
    // one between the names. The other eight are in the fixed text, so a line added or dropped
    // there shows up here.
    EXPECT_EQ(std::count(prompt.begin(), prompt.end(), '\n'), 12);
    EXPECT_TRUE(ScheduleRequest::prompt({}).ends_with("- guessed: true only if the building is not on the schedule.\n\nBuildings on the map:\n"));
}

TEST(ScheduleRequestTest, TheBodyCarriesThePictureThenThePromptAndTheSchema)
{
    const std::string names[] = { "Harlow Hall" };
    SchedulePicture picture { { 'f', 'o', 'o' }, "image/gif" };
    std::string text = ScheduleRequest::body(picture, names);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "compact: the prompt's line feeds are escaped";
    nlohmann::json body = nlohmann::json::parse(text);
    EXPECT_EQ(body["model"], ScheduleRequest::model());
    EXPECT_EQ(body["max_tokens"], 16000);
    EXPECT_EQ(body["fallbacks"], "default");
    EXPECT_EQ(body["output_config"]["format"]["type"], "json_schema");
    EXPECT_EQ(body["output_config"]["format"]["schema"], ScheduleRequest::schema());
    const nlohmann::json& content = body["messages"][0]["content"];
    ASSERT_EQ(content.size(), 2u);
    // Three bytes make exactly four base64 characters, so foo becomes Zm9v with no padding. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(content[0], (nlohmann::json { { "type", "image" }, { "source", { { "type", "base64" }, { "media_type", "image/gif" }, { "data", "Zm9v" } } } }));
    EXPECT_EQ(content[1]["text"], ScheduleRequest::prompt(names));
    const nlohmann::json& course = ScheduleRequest::schema()["properties"]["courses"]["items"];
    EXPECT_EQ(course["required"], (nlohmann::json { "code", "title", "building", "room", "aliases", "guessed" }));
    EXPECT_EQ(course["additionalProperties"], false);
}

TEST(SchedulePictureTest, KnownKindsGoAsTheyAreOthersAsPng)
{
    test::TempFolder folder;
    std::string png = pngBytes(4);
    struct Case {
        std::string name;
        std::string bytes;
        const char* mediaType; // none: noImage
        bool sentAsIs;
    };
    // Known extensions are taken at their word, in any letter case: week.png holds text and still
    // goes out unchanged as image/png. Under other names the bytes must decode, so PNG data named
    // week.tiff or week passes and text fails.
    const Case cases[] = {
        { "week.PNG", png, "image/png", true },
        { "week.png", "not a picture", "image/png", true },
        { "week.Jpeg", "jpeg bytes", "image/jpeg", true },
        { "week.jpg", "jpeg bytes", "image/jpeg", true },
        { "week.gif", "gif bytes", "image/gif", true },
        { "week.webp", "webp bytes", "image/webp", true },
        { "week.tiff", png, "image/png", false },
        { "week", png, "image/png", false },
        { "week.txt", "Monday: Biology", nullptr, false },
    };
    for (const Case& c : cases) {
        auto picture = SchedulePicture::fromFile(writtenPicture(folder, c.name, c.bytes));
        if (!c.mediaType) {
            ASSERT_FALSE(picture) << c.name;
            EXPECT_EQ(picture.error().description(), "Couldn't read that image.");
            continue;
        }
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->mediaType, c.mediaType) << c.name;
        if (c.sentAsIs)
            EXPECT_EQ(std::string(picture->bytes.begin(), picture->bytes.end()), c.bytes) << c.name;
        else
            EXPECT_TRUE(ImageIO::decode(picture->bytes)) << c.name;
    }
    // A known extension spares the decoding, not the reading, so a path with no file still ends as
    // noImage.
    auto missing = SchedulePicture::fromFile(folder / "none.png");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ScheduleFailure::Kind::noImage);
}

TEST(SchedulePictureTest, PicturesOverTheServicesLimitAreRefusedBeforeSending)
{
    test::TempFolder folder;
    // One byte over the limit is refused and, below, exactly the limit is accepted. Both sizes
    // round to the same 5.0 MB in the message. The bytes are no real JPEG, which doesn't matter
    // because a .jpg isn't decoded.
    std::string big(SchedulePicture::maxBytes + 1, 'x');
    auto asIs = SchedulePicture::fromFile(writtenPicture(folder, "big.jpg", big));
    ASSERT_FALSE(asIs);
    EXPECT_EQ(asIs.error().kind, ScheduleFailure::Kind::tooLarge);
    EXPECT_EQ(asIs.error().description(), "That image is 5.0 MB; Claude reads images of at most 5.0 MB. Try a smaller screenshot.");
    EXPECT_TRUE(SchedulePicture::fromFile(writtenPicture(folder, "edge.jpg", std::string(SchedulePicture::maxBytes, 'x'))));

    // A picture converted to PNG is measured as sent.
    auto converted = SchedulePicture::fromFile(writtenPicture(folder, "big.bmp", pngBytes(1400)));
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error().kind, ScheduleFailure::Kind::tooLarge);
    EXPECT_GT(converted.error().bytes, SchedulePicture::maxBytes);
}
