/*
 * Checks that JSON files are read within a byte limit and a nesting limit, and that errors tell
 * the file and the fault. Each row of one table is written to a file, read back with a limit of
 * 1024 bytes, and compared either with the parsed value or with the parts of the error.
 */
#include "platform/files/JsonFile.h"
#include "platform/files/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace dioravel;

TEST(JsonFile, ReadsWithinItsBoundsAndNamesTheFileAndTheFault)
{
    test::TempFolder folder;
    // The 400 bytes stay below the size limit, so only the depth can be at fault. Bracket 129 is
    // the first one past 128 levels, hence column 129.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    struct Case {
        const char* name;
        std::string bytes; // no file when empty
        bool object;
        const char* reason; // a part of it; none when the file reads
        // True where no content reached the parser, because the file is missing or too large;
        // false where the content itself is wrong.
        bool unreadable;
    };
    // The text in cut.json is 7 characters long, so the fault is reported at column 8, just past
    // its end.
    const Case cases[] = {
        { "object.json", R"({ "a": [1, 2] })", true, nullptr, false },
        { "array.json", "[1, 2]", false, nullptr, false },
        { "array-as-object.json", "[1, 2]", true, "not a JSON object", false },
        { "missing.json", "", false, "cannot open ", true },
        { "large.json", "[" + std::string(2000, ' ') + "]", false, "larger than 1024 bytes", true },
        { "cut.json", "{ \"a\": ", false, "not valid JSON at line 1, column 8", false },
        { "deep.json", deep, false, "nested deeper than 128 levels at line 1, column 129", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = folder.path() / c.name;
        if (!c.bytes.empty()) {
            ASSERT_TRUE(Files::writeAtomically(file, c.bytes));
        }
        auto read = c.object ? JsonFile::readObject(file, 1024) : JsonFile::read(file, 1024);
        if (!c.reason) {
            ASSERT_TRUE(read) << read.error().message();
            EXPECT_EQ(*read, nlohmann::json::parse(c.bytes));
            continue;
        }
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().reason.find(c.reason), std::string::npos) << read.error().reason;
        EXPECT_EQ(read.error().unreadable, c.unreadable);
        EXPECT_EQ(read.error().message(), file.string() + ": " + read.error().reason);
    }
}
