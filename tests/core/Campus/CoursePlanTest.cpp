/*
 * Checks the three calculations behind moving course folders, without a Desktop or a clock.
 * CourseMatch decides which course a folder name belongs to, CoursePlan turns the matched folders
 * into points on the screen, and SideSlots finds free places near the right edge. All three work
 * on plain values, so the tests compare exact results. Points here count y from the top of the
 * screen.
 */
#include "core/Campus/CoursePlan.h"
#include "core/Campus/CourseMatch.h"
#include "core/Campus/SideSlots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

Course named(std::string code, std::string building = "Harlow Hall", std::vector<std::string> aliases = {})
{
    return { std::move(code), "T", std::move(building), "", std::move(aliases), false };
}

// A 4120 x 2436 campus: on a 1440 x 900 screen a map pixel is 0.3695 points, the picture cut at
// the sides.
KestrowMap planMap()
{
    test::TempFolder folder;
    dioravel::testing::writeFile(folder / KestrowMap::buildingsName, R"({"image": [4120, 2436], "buildings": [
        {"name": "Harlow Hall", "x": 2060, "y": 1218, "w": 40, "h": 30},
        {"name": "Ashcombe Library", "x": 60, "y": 30, "w": 40, "h": 30},
        {"name": "Pellham Arts Centre", "x": 4100, "y": 2430, "w": 40, "h": 30}]})");
    return KestrowMap::load(folder.path());
}

const Screen laptop { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 1, "laptop" };

}

TEST(CourseMatchTest, FoldersMatchTheLongestCodeOrAlias)
{
    const std::vector<Course> courses { named("CS 201"), named("MATH 21"), named("MATH 212"), named("A 1", "", { "ART1" }),
        named("BIOLOGY 120", "", { "BIO 120", "BIO-120" }) };
    struct Case {
        const char* folder;
        const char* code; // none: no match
    };
    // Names are compared without case, spaces or punctuation. A letter may follow the code but a
    // digit may not: "CS 201L" matches, "CS 2010" does not. "A 1" shrinks to two characters and
    // does not match even its own name, so that course is reached through its alias ART1.
    const Case cases[] = {
        { "CS 201", "CS 201" },
        { "cs201 notes", "CS 201" },
        { "CS 201L", "CS 201" },
        { "cs-201 (lab)", "CS 201" },
        { "CS 2010", nullptr },
        { "Math 212 homework", "MATH 212" },
        { "math 21", "MATH 21" },
        { "A 1", nullptr },
        { "A1 sketches", nullptr },
        { "art 1", "A 1" },
        { "bio 120", "BIOLOGY 120" },
        { "Biology120 labs", "BIOLOGY 120" },
        { "Photos", nullptr },
    };
    for (const Case& c : cases) {
        const Course* found = CourseMatch::courseFor(c.folder, courses);
        // No match on either side becomes an empty string, so a wrong hit prints the code that was
        // found.
        EXPECT_EQ(found ? found->code : std::string(), c.code ? c.code : "") << c.folder;
    }
    EXPECT_EQ(CourseMatch::normalized("cs-201 (lab)"), "CS201LAB");
    EXPECT_EQ(CourseMatch::normalized("straße 1"), "STRASSE1");
}

TEST(CourseMatchTest, TiesGoToTheEarlierCourse)
{
    const std::vector<Course> courses { named("CHEM 110", "Harlow Hall"), named("CHEM 110", "Ashcombe Library") };
    // Both courses have the same code, so only the address tells them apart. The result points
    // into the list passed in, which has to outlive it.
    EXPECT_EQ(CourseMatch::courseFor("chem110", courses), &courses[0]);
}

TEST(CoursePlanTest, ABuildingsFoldersStandInARowHeldInsideTheScreen)
{
    KestrowMap map = planMap();
    const std::vector<Course> courses { named("CS 201"), named("MATH 212"), named("HIST 300"),
        named("CHEM 110", "Ashcombe Library"), named("ART 100", "Pellham Arts Centre"), named("PHIL 101", "North Farm"),
        named("ECON 101", "") };
    // Deliberately out of order. Photos belongs to no course, so it turns up neither among the
    // moves nor among the unmatched.
    std::vector<std::string> folders { "math 212", "CS 201", "HIST 300", "CHEM 110", "ART 100", "PHIL 101", "ECON 101", "Photos" };
    CoursePlan plan = CoursePlan::make(folders, courses, map, laptop, 900);

    Point hall = map.screenPoint(2060, 1218, laptop, 900);
    ASSERT_EQ(plan.moves.size(), 5u);
    // Groups in building-name order, each group's folders by name (capitals before small letters).
    EXPECT_EQ(plan.moves[0].folder, "CHEM 110");
    // The library's x of 60 is 22 points at 0.3695, less the 41 cut off at the left, so -19; its y
    // of 30 is 11. Both are outside the margins and are moved to 48 and 60.
    EXPECT_EQ(plan.moves[0].point, (Point { 48, 60 })) << "held 48 points inside the left edge and 60 below the top";
    // Folders in a row stand 86 apart around the building, so three get -86, 0 and +86.
    EXPECT_EQ(plan.moves[1], (CoursePlan::Move { "CS 201", courses[0], { hall.x - 86, hall.y } }));
    EXPECT_EQ(plan.moves[2], (CoursePlan::Move { "HIST 300", courses[2], { hall.x, hall.y } }));
    EXPECT_EQ(plan.moves[3], (CoursePlan::Move { "math 212", courses[1], { hall.x + 86, hall.y } }));
    EXPECT_EQ(plan.moves[4], (CoursePlan::Move { "ART 100", courses[4], { 1440 - 48, 900 - 60 } }));
    // PHIL 101 names a building the map lacks and ECON 101 names none. They come sorted by name,
    // not in the order given.
    EXPECT_EQ(plan.unmatched, (std::vector<std::string> { "ECON 101", "PHIL 101" }));

    // Two folders stand half a step either side; a spelling of another case is a row of its own.
    std::vector<Course> cased { named("CS 201"), named("MATH 212", "harlow hall"), named("HIST 300") };
    CoursePlan two = CoursePlan::make({ "CS 201", "HIST 300", "MATH 212" }, cased, map, laptop, 900);
    ASSERT_EQ(two.moves.size(), 3u);
    EXPECT_EQ(two.moves[0].point.x, hall.x - 43);
    EXPECT_EQ(two.moves[1].point.x, hall.x + 43);
    EXPECT_EQ(two.moves[2].point.x, hall.x);
}

TEST(SideSlotsTest, ColumnsNearTheRightEdge)
{
    const Rect frame { 0, 0, 1440, 900 };
    // No other icons: a column at maxX - 79 from top + 65, seven slots, then the next column.
    std::vector<Point> slots = SideSlots::find({}, 8, frame, 0);
    std::vector<Point> expected;
    for (double y : { 65, 183, 301, 419, 537, 655, 773 })
        expected.push_back({ 1361, y });
    for (double y : { 65, 183, 301, 419, 537, 655, 773 })
        expected.push_back({ 1251, y });
    EXPECT_EQ(slots, expected) << "a column once begun is filled to its bottom";

    // Icons in a right-edge column from y = 40: their places are taken, the search goes on 110 further left.
    const std::vector<Point> column { { 1400, 40 }, { 1400, 158 }, { 1410, 300 }, { 1290, 400 } };
    slots = SideSlots::find(column, 3, frame, 0);
    ASSERT_GE(slots.size(), 3u);
    EXPECT_EQ(slots[0], (Point { 1410, 394 })) << "40 and 158 and 276 are taken by icons within 50 points";
    EXPECT_EQ(slots[1], (Point { 1410, 512 }));
    EXPECT_EQ(slots[2], (Point { 1410, 630 }));
    std::vector<Point> more = SideSlots::find(column, 6, frame, 0);
    // The first column gives 394, 512, 630 and 748, so the fifth slot is (1300, 40) and the sixth,
    // index 5, is this one.
    EXPECT_EQ(more[5], (Point { 1300, 158 })) << "the next column starts at the same y; 40 is free there, 394 is not";

    // Icons only in the left half: a column of its own.
    const std::vector<Point> left { { 100, 100 } };
    EXPECT_EQ(SideSlots::find(left, 1, frame, 0).front(), (Point { 1361, 65 }));
    // No room at all: nothing.
    EXPECT_TRUE(SideSlots::find({}, 1, { 0, 0, 130, 900 }, 0).empty());
}
