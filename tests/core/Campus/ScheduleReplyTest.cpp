/*
 * Feeds ScheduleReply::decode a status, a body and a map, and checks the courses or the failure
 * that comes out. No network is involved: course builds one entry, reply wraps texts in the shape
 * of the service's answer, and replyMap supplies the building names. A course list therefore
 * passes through two layers of JSON, the reply itself and the text inside it, and the failure
 * cases break one layer at a time.
 */
#include "core/Campus/ScheduleReply.h"
#include "core/Campus/KestrowMap.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dioravel;

namespace {

// A campus of two buildings whose names differ only in case, and one other.
KestrowMap replyMap()
{
    // The map outlives this folder object, so decoding must get by with what load has already
    // read.
    test::TempFolder folder;
    dioravel::testing::writeFile(folder / KestrowMap::buildingsName, R"({"image": [400, 300], "buildings": [
        {"name": "Harlow Hall", "x": 100, "y": 100, "w": 40, "h": 30},
        {"name": "HARLOW HALL", "x": 10, "y": 20, "w": 4, "h": 3},
        {"name": "Ashcombe Library", "x": 300, "y": 200, "w": 50, "h": 20}]})");
    return KestrowMap::load(folder.path());
}

std::string course(const char* code, const char* building, bool guessed = false)
{
    return nlohmann::json { { "code", code }, { "title", "T" }, { "building", building }, { "room", "1" },
        { "aliases", nlohmann::json::array() }, { "guessed", guessed } }
        .dump();
}

// A whole reply whose text blocks are these texts.
std::string reply(std::initializer_list<std::string> texts, const char* stop = "end_turn")
{
    nlohmann::json content = nlohmann::json::array();
    // A block of another type comes first, so decoding has to pick out the text blocks rather than
    // take the first one.
    content.push_back({ { "type", "thinking" }, { "thinking", "hmm" } });
    for (const std::string& text : texts)
        content.push_back({ { "type", "text" }, { "text", text } });
    return nlohmann::json { { "content", content }, { "stop_reason", stop } }.dump();
}

}

// The status is checked before the body: 201 fails even with a good answer. A refusal comes before
// the courses are read, since that row also carries a good answer.
TEST(ScheduleReplyTest, FailuresComeInTheOrderOfTheChecks)
{
    using Kind = ScheduleFailure::Kind;
    std::string answer = "{\"courses\": [" + course("CS 201", "Harlow Hall") + "]}";
    std::string missingKey = R"({"courses": [{"code": "CS 201", "title": "T", "building": "", "room": "", "aliases": []}]})";
    std::string longPage(400, 'x');
    struct Case {
        int status;
        std::string body;
        ScheduleFailure failure;
        std::string description;
    };
    // An error body is quoted up to 300 characters, so 100 of the 400 are dropped, and one that is
    // not valid UTF-8 is left out. Unreadable answers are quoted up to 120 characters; the one
    // without "guessed" is shorter and appears whole.
    const Case cases[] = {
        { 201, answer, { Kind::http, 201, 0, answer }, "Claude returned HTTP 201: " + answer },
        { 529, longPage, { Kind::http, 529, 0, longPage.substr(0, 300) }, "Claude returned HTTP 529: " + longPage.substr(0, 300) },
        { 500, "bad \xff byte", { Kind::http, 500, 0, "" }, "Claude returned HTTP 500: " },
        { 200, "[1, 2]", { Kind::unreadable, 0, 0, "not JSON" }, "Couldn't understand Claude's answer (not JSON)." },
        { 200, reply({ answer }, "refusal"), { Kind::refused }, "Claude declined to read this image." },
        { 200, R"({"content": "none"})", { Kind::unreadable }, "Couldn't understand Claude's answer ()." },
        { 200, reply({ missingKey }), { Kind::unreadable, 0, 0, missingKey.substr(0, 120) },
            "Couldn't understand Claude's answer (" + missingKey.substr(0, 120) + ")." },
        { 200, reply({ "{\"courses\": {}}" }), { Kind::unreadable, 0, 0, "{\"courses\": {}}" },
            "Couldn't understand Claude's answer ({\"courses\": {}})." },
    };
    KestrowMap map = replyMap();
    for (const Case& c : cases) {
        auto decoded = ScheduleReply::decode(c.status, c.body, map);
        ASSERT_FALSE(decoded) << c.body;
        EXPECT_EQ(decoded.error(), c.failure) << c.body;
        EXPECT_EQ(decoded.error().description(), c.description);
    }

    // A body that is not JSON at all passes on the parser's own sentence.
    auto garbled = ScheduleReply::decode(200, "<html>", map);
    ASSERT_FALSE(garbled);
    // This is filed under transport, while "[1, 2]" above, which parses but is not an object, is
    // filed under unreadable.
    EXPECT_EQ(garbled.error().kind, Kind::transport);
    EXPECT_TRUE(garbled.error().description().starts_with("not valid JSON at line 1")) << garbled.error().description();
}

TEST(ScheduleReplyTest, TextBlocksAreJoinedAndBuildingsTakeTheMapsName)
{
    std::string answer = "{\"courses\": [" + course("CS 201", "harlow hall") + ", " + course("ART 100", "North Farm", true)
        + ", " + course("MATH 212", "ASHCOMBE library") + ", " + course("HIST 300", "") + "]}";
    // Cutting the answer in the middle leaves two pieces that are not JSON by themselves, so they
    // must be joined before parsing.
    std::size_t half = answer.size() / 2;
    auto decoded = ScheduleReply::decode(200, reply({ answer.substr(0, half), answer.substr(half) }), replyMap());
    ASSERT_TRUE(decoded) << decoded.error().description();
    ASSERT_EQ(decoded->size(), 4u);
    EXPECT_EQ((*decoded)[0].building, "Harlow Hall") << "the first of two names that differ only in case";
    // A building that is not on the map is emptied, but the course stays in the list.
    EXPECT_EQ((*decoded)[1].building, "");
    EXPECT_TRUE((*decoded)[1].guessed) << "kept as the model gave it";
    EXPECT_EQ((*decoded)[2].building, "Ashcombe Library");
    EXPECT_EQ((*decoded)[3].code, "HIST 300");
}

// With no folder the map has no names to match, so even a building that the model named is emptied
// and decoding still succeeds.
TEST(ScheduleReplyTest, WithoutBuildingsEveryCourseHasNone)
{
    std::string answer = "{\"courses\": [" + course("CS 201", "Harlow Hall") + "]}";
    auto decoded = ScheduleReply::decode(200, reply({ answer }), KestrowMap::load(std::nullopt));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->front().building, "");
}
