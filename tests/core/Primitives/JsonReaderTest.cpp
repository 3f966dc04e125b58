/*
 * Checks a reader that notes failures while values are taken out of a JSON document, and the
 * parser for a whole object. A helper reads a nested object through a child reader without testing
 * for errors in between; the first failure is kept and comes out when the outer reader finishes.
 * Each bad document is read twice, since a failure names either the last key or the dotted path to
 * it.
 */
#include "core/Primitives/JsonReader.h"

#include <gtest/gtest.h>

#include <limits>

using namespace dioravel;
using nlohmann::json;

namespace {

struct Shape {
    std::string name;
    std::int64_t size = 0;
};

// Reads {"shape": {"name": ..., "size": ...}} with the given reader wording.
Result<Shape> readShape(const json& document, bool byPath)
{
    JsonReader reader = byPath ? JsonReader::withPath(document, "") : JsonReader(document);
    JsonReader shape = reader.object("shape");
    // Values in braces are evaluated from left to right, so the name is read before the size. The
    // case with both wrong depends on that order.
    Shape read { shape.read("name", JsonValue::string), shape.read("size", JsonValue::integer64) };
    // Finishing the outer reader also reports what failed in the child, so a failure must reach
    // the outer reader.
    return reader.finish(read);
}

}

TEST(JsonReader, NestedReadersReportTheFirstFailureWordedByKeyOrPath)
{
    struct Case {
        const char* name;
        json document;
        const char* byKey;
        const char* byPath;
    } cases[] = {
        { "no shape", json::object(), "missing key \"shape\"", "\"shape\" is missing" },
        { "shape not an object", { { "shape", 3 } }, "expected an object at \"shape\"", "\"shape\" is not an object" },
        { "name missing", { { "shape", { { "size", 2 } } } }, "missing key \"name\"", "\"shape.name\" is missing" },
        { "name and size wrong: the first counts", { { "shape", { { "name", 1 }, { "size", "big" } } } },
            "expected a string at \"name\"", "\"shape.name\" is not a string" },
        { "size beyond int64", { { "shape", { { "name", "a" }, { "size", std::numeric_limits<std::uint64_t>::max() } } } },
            "expected an integer in range at \"size\"", "\"shape.size\" is not an integer in range" },
    };
    // Without a shape the reads of name and size still run, yet the message must stay the one
    // about the shape.
    for (const Case& c : cases) {
        EXPECT_EQ(readShape(c.document, false).error().message, c.byKey) << c.name;
        EXPECT_EQ(readShape(c.document, true).error().message, c.byPath) << c.name;
    }
    Result<Shape> good = readShape({ { "shape", { { "name", "a" }, { "size", -5 } } } }, true);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good->size, -5);
}

TEST(JsonReader, ParsingAWholeObject)
{
    EXPECT_TRUE(parseJsonObject(R"({"a": 1})").ok());
    // An array is valid JSON, so it is refused for its type, with a fixed message; the text below
    // does not parse at all.
    EXPECT_EQ(parseJsonObject("[1]").error().message, "the top level is not an object");
    EXPECT_FALSE(parseJsonObject("{").ok());
}
