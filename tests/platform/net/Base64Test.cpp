/*
 * Checks Base64::encode on inputs of zero to four bytes, so with both paddings and none, and on
 * high bytes that need the slash.
 */
#include "platform/net/Base64.h"

#include <gtest/gtest.h>

#include <string>

using namespace dioravel;

TEST(Base64, EncodesWithPadding)
{
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "\xff\xfe\xfd", "//79" } };
    for (const Case& c : cases)
        EXPECT_EQ(Base64::encode({ reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size() }), c.text);
}
