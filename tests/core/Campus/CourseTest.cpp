/*
 * Checks how a Course is decoded, compared and hashed, and how ScheduleFile keeps a list of
 * courses in a folder. The biology course is the known good value: some tests alter copies of it,
 * and the file test saves it and expects an equal course back. Each file test has its own
 * TempFolder and runs its calls in a fixed order, because later checks depend on what earlier
 * calls left on disk. CapturedLog shows which of those calls report something and which stay
 * quiet.
 */
#include "core/Campus/Course.h"
#include "core/Campus/ScheduleFile.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

using namespace dioravel;

namespace {

// Two aliases with different texts are needed: the equality test swaps them and joins them, and
// with equal ones the swap would change nothing.
const Course biology { "BIOLOGY 120", "Cells and Life", "Harlow Hall", "B035", { "BIO 120", "BIO120" }, false };

}

// The first row is the good one and also shows that an unknown key and an empty room are accepted.
// Six rows then drop one key each, six more give one key a wrong type (a 2 inside the aliases
// counts), and the last is not an object.
TEST(CourseTest, DecodingNeedsEverySixKeysWithTheirTypes)
{
    struct Case {
        const char* text;
        bool decodes;
    };
    const Case cases[] = {
        { R"({"code": "A", "title": "B", "building": "C", "room": "", "aliases": [], "guessed": true, "extra": 1})", true },
        { R"({"title": "B", "building": "C", "room": "", "aliases": [], "guessed": true})", false },
        { R"({"code": "A", "building": "C", "room": "", "aliases": [], "guessed": true})", false },
        { R"({"code": "A", "title": "B", "room": "", "aliases": [], "guessed": true})", false },
        { R"({"code": "A", "title": "B", "building": "C", "aliases": [], "guessed": true})", false },
        { R"({"code": "A", "title": "B", "building": "C", "room": "", "guessed": true})", false },
        { R"({"code": "A", "title": "B", "building": "C", "room": "", "aliases": []})", false },
        { R"({"code": 201, "title": "B", "building": "C", "room": "", "aliases": [], "guessed": true})", false },
        { R"({"code": "A", "title": "B", "building": null, "room": "", "aliases": [], "guessed": true})", false },
        { R"({"code": "A", "title": "B", "building": "C", "room": "", "aliases": ["x", 2], "guessed": true})", false },
        { R"({"code": "A", "title": "B", "building": "C", "room": "", "aliases": "x", "guessed": true})", false },
        { R"({"code": "A", "title": "B", "building": "C", "room": "", "aliases": [], "guessed": 1})", false },
        { R"({"code": "A", "title": "B", "building": "C", "room": "", "aliases": [], "guessed": "true"})", false },
        { R"(["A", "B"])", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Course::fromJson(nlohmann::json::parse(c.text)).ok(), c.decodes) << c.text;
}

TEST(CourseTest, OneBadCourseFailsTheWholeList)
{
    // The second entry has a code and nothing else. The error gives its index counted from 0,
    // hence "course 1", and names the title as the first key found missing.
    nlohmann::json list = nlohmann::json::array({ biology.toJson(), { { "code", "CHEM 110L" } } });
    auto courses = coursesFromJson(list);
    ASSERT_FALSE(courses);
    EXPECT_EQ(courses.error().message, "course 1: \"title\" is missing or not a string");
}

TEST(CourseTest, EqualityAndHashingSeeEveryFieldAndTheAliasOrder)
{
    Course reordered = biology;
    std::swap(reordered.aliases[0], reordered.aliases[1]);
    Course guessed = biology;
    guessed.guessed = true;
    // The same texts split differently between the aliases.
    Course regrouped = biology;
    // Joined end to end, both alias lists give "BIO 120BIO120", so a comparison of the joined text
    // would take regrouped for biology.
    regrouped.aliases = { "BIO 120BIO120" };
    EXPECT_NE(biology, reordered);
    EXPECT_NE(biology, guessed);
    // Five courses go in and biology goes in twice, so four remain. The repeat is dropped only if
    // equal courses also hash alike, which the last check asks of a fresh copy.
    std::unordered_set<Course> set { biology, reordered, guessed, regrouped, biology };
    EXPECT_EQ(set.size(), 4u);
    EXPECT_EQ(std::hash<Course> {}(biology), std::hash<Course> {}(Course(biology)));
}

TEST(ScheduleFileTest, SavesSortedKeysAtomicallyAndReadsItBack)
{
    test::TempFolder folder;
    // The "support" folder does not exist yet, so save has to create it.
    ASSERT_TRUE(ScheduleFile::save(folder / "support", { biology }));
    std::string text = dioravel::testing::readFile(folder / "support" / ScheduleFile::fileName);
    EXPECT_LT(text.find("\"aliases\""), text.find("\"building\""));
    EXPECT_LT(text.find("\"guessed\""), text.find("\"room\""));
    EXPECT_LT(text.find("\"room\""), text.find("\"title\""));
    EXPECT_NE(text.find("\n  {"), std::string::npos) << "pretty-printed";
    EXPECT_EQ(ScheduleFile::load(folder / "support"), std::vector<Course> { biology });

    // Saving again replaces the whole file; nothing else is left beside it.
    ASSERT_TRUE(ScheduleFile::save(folder / "support", {}));
    EXPECT_EQ(nlohmann::json::parse(dioravel::testing::readFile(folder / "support" / ScheduleFile::fileName)), nlohmann::json::array());
    EXPECT_EQ(folder.names(), std::vector<std::string> { "support" });
    EXPECT_TRUE(ScheduleFile::load(folder / "support").empty());
}

TEST(ScheduleFileTest, ABrokenFileIsMovedAsideNotLost)
{
    test::TempFolder folder;
    // One list with an incomplete course, one object where a list is expected, and one text that
    // breaks off.
    const char* broken[] = { "[{\"code\": \"CS 201\"}]", "{\"courses\": []}", "[1, 2" };
    for (const char* text : broken) {
        dioravel::testing::writeFile(folder / ScheduleFile::fileName, text);
        // A new log for each round, so that the count of one line belongs to this file alone.
        test::CapturedLog log;
        EXPECT_TRUE(ScheduleFile::load(folder.path()).empty()) << text;
        ASSERT_EQ(log.lines.size(), 1u) << text;
        EXPECT_TRUE(log.lines[0].starts_with("organize: " + (folder / ScheduleFile::fileName).string() + ": ")) << log.lines[0];
        EXPECT_FALSE(std::filesystem::exists(folder / ScheduleFile::fileName));
    }
    EXPECT_EQ(dioravel::testing::readFile(folder / "schedule.json.corrupt"), broken[0]);
    // The third broken file gets a numbered name and the first still holds its own text, so a
    // later failure does not overwrite an earlier copy.
    EXPECT_EQ(dioravel::testing::readFile(folder / "schedule.json.corrupt-3"), broken[2]);

    // No file is no schedule, and says nothing.
    test::CapturedLog log;
    EXPECT_TRUE(ScheduleFile::load(folder / "none").empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST(ScheduleFileTest, TheMarkerComesAndGoes)
{
    test::TempFolder folder;
    EXPECT_FALSE(ScheduleFile::foldersPlaced(folder / "support"));
    ScheduleFile::setFoldersPlaced(folder / "support", true);
    EXPECT_TRUE(ScheduleFile::foldersPlaced(folder / "support"));
    EXPECT_EQ(std::filesystem::file_size(folder / "support" / ScheduleFile::placedMarkerName), 0u);
    // Setting the marker twice and clearing it once leaves it cleared: it is a flag, not a count.
    ScheduleFile::setFoldersPlaced(folder / "support", true);
    ScheduleFile::setFoldersPlaced(folder / "support", false);
    EXPECT_FALSE(ScheduleFile::foldersPlaced(folder / "support"));
    test::CapturedLog log;
    ScheduleFile::setFoldersPlaced(folder / "support", false);
    EXPECT_TRUE(log.lines.empty()) << "clearing a cleared marker is quiet";
}
