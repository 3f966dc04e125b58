/*
 * One list of field descriptions drives both writing a struct to JSON and reading it back. The
 * tests send a full and a bare sample through text and back, then check which message each faulty
 * input gives.
 */
#include "core/HalfWorld/Foundation/JsonFields.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// Its members cover the four shapes a field can have: required value, optional value, required
// list and optional list.
struct Sample {
    int count = 0;
    std::optional<std::string> note;
    std::vector<int> steps;
    std::optional<std::vector<bool>> flags;

    bool operator==(const Sample&) const = default;
};

// Order matters, since reading stops at the first field in this list that fails, whatever the
// order of keys in the JSON.
const auto sampleFields = std::tuple {
    JsonFields::field("count", &Sample::count, JsonValue::integer),
    JsonFields::field("note", &Sample::note, JsonValue::string),
    JsonFields::field("steps", &Sample::steps, JsonValue::integer),
    JsonFields::field("flags", &Sample::flags, JsonValue::boolean),
};

TEST(JsonFields, EachShapeReadsAndWritesTheSameWay)
{
    const Sample full { 3, "hi", { 1, 2 }, std::vector<bool> { true } };
    const Sample bare { 0, std::nullopt, {}, std::nullopt };
    for (const Sample& sample : { full, bare }) {
        const nlohmann::json json = JsonFields::write(sample, sampleFields);
        // Going through dump and parse compares what a file would hold, not just the value in
        // memory.
        Result<Sample> read = JsonFields::read<Sample>(nlohmann::json::parse(json.dump()), sampleFields);
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(*read, sample);
    }
    // Absent optionals are left out; an empty required list is written as [].
    EXPECT_EQ(JsonFields::write(bare, sampleFields).dump(), R"({"count":0,"steps":[]})");

    struct Case {
        const char* json;
        const char* failure; // empty: reads
    };
    // For an optional field null reads like a missing key, while a required list must be present
    // even when empty.
    const Case cases[] = {
        { R"({"count":1,"steps":[],"note":null,"flags":null})", "" },
        { R"({"steps":[]})", "missing key \"count\"" },
        { R"({"count":1})", "missing key \"steps\"" },
        { R"({"count":1,"steps":[],"flags":[1]})", "expected true or false at \"flags\"" },
        // Several faults: the first field of the list is the one named.
        { R"({"count":"x","steps":"y","note":2})", "expected an integer at \"count\"" },
    };
    for (const Case& c : cases) {
        Result<Sample> read = JsonFields::read<Sample>(nlohmann::json::parse(c.json), sampleFields);
        EXPECT_EQ(read.ok() ? "" : read.error().message, c.failure) << c.json;
    }
}

}
}
