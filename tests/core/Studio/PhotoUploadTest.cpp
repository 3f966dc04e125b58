/*
 * Feeds base64 text and a file name to the photo reader and checks either the decoded bytes and
 * extension or the exact refusal. Text that is not whole base64 is told apart from whole base64
 * that holds no picture, and the file name opens the message.
 */
#include "core/Studio/PhotoUpload.h"

#include <gtest/gtest.h>

#include <string>

using namespace dioravel;

namespace {

TEST(PhotoUpload, TakesWholeBase64OfAPngOrJpegAndSaysWhatIsWrongOtherwise)
{
    // "\x89PNG\r\n\x1a\n" + "A" and "\xff\xd8\xff" + "AB", padded both ways.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "A";
    // The literal is split because a hex escape takes in every hex digit after it, so "\xffAB"
    // would be read as one number.
    const std::string jpeg = "\xff\xd8\xff"
                             "AB";
    struct Case {
        const char* name;
        const char* data;
        const char* extension; // none: refused with the message below
        const char* error;
    };
    // The last two cases decode without trouble but are no picture: "aGVsbG8=" is "hello", and
    // empty data is empty bytes. An empty name becomes "The photo".
    const Case cases[] = {
        { "a.png", "iVBORw0KGgpB", "png", nullptr },
        { "b.jpg", "/9j/QUI=", "jpg", nullptr },
        { "pad.png", "iVBORw0KGgpBQQ==", "png", nullptr },
        { "line.png", "iVBORw0K\nGgpB", nullptr, "line.png did not arrive whole" },
        { "mid.png", "iVBO=w0KGgpB", nullptr, "mid.png did not arrive whole" },
        { "tail.png", "iVBORw0KGgpBQQ=A", nullptr, "tail.png did not arrive whole" },
        { "url.png", "iVBORw0KGgp_", nullptr, "url.png did not arrive whole" },
        { "text.png", "aGVsbG8=", nullptr, "text.png is not a PNG or JPEG picture" },
        { "", "", nullptr, "The photo is not a PNG or JPEG picture" },
    };
    for (const Case& c : cases) {
        Result<PhotoUpload> read = PhotoUpload::read(c.name, c.data);
        if (!c.extension) {
            ASSERT_FALSE(read) << c.name;
            EXPECT_EQ(read.error().message, c.error);
            continue;
        }
        ASSERT_TRUE(read) << c.name << ": " << read.error().message;
        EXPECT_EQ(read->extension, c.extension);
        EXPECT_TRUE(read->bytes == png || read->bytes == jpeg || read->bytes == png + "A") << c.name;
    }
}

TEST(PhotoUpload, ALongNameIsCutWholeInTheMessage)
{
    // Keeping 120 bytes would leave half of the first accented letter, so the name ends after its
    // 119 plain ones.
    std::string name(119, 'x');
    name += "\u00e9\u00e9.png"; // the cut falls inside the first two-byte letter
    Result<PhotoUpload> read = PhotoUpload::read(name, "aGVsbG8=");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, std::string(119, 'x') + "\u2026 is not a PNG or JPEG picture");
}

}
